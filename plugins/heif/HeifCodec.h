#pragma once

#include "imaging/core/ImageError.h"
#include "imaging/files/ImagePluginAbi.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vz::plugin {

// The dialog filters of the formats libheif can decode and encode here: HEIF/HEIC
// with an HEVC decoder, AVIF with an AV1 decoder; only AVIF is written, and only
// when an AV1 encoder is present. Empty when there is none.
std::string HeifLoadFilter();
std::string HeifSaveFilter();

// Decodes the primary image of a HEIF/AVIF file in memory into a new 24-bit
// record, or 32-bit with straight alpha when it has alpha. Returns a plug-in result
// code; the pixels are released by FreePixels. Pictures of more than
// `maxPixels` are refused as too large.
std::int32_t DecodeHeif(const std::uint8_t* data, std::size_t size, TImageContainer& image,
                        long long maxPixels = kMaxImagePixels);

// Encodes a record (3, 5, 1 or 33) as AVIF. Options: "quality=0..100" (default 90)
// and "lossless=1".
std::int32_t EncodeAvif(const TImageContainer& image, std::vector<std::uint8_t>& out);

} // namespace vz::plugin
