#pragma once

#include "imaging/core/ImageError.h"
#include "imaging/files/ImagePluginAbi.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vz::plugin {

// Decodes a WebP file in memory (the first frame of an animation, composed on its
// canvas) into a new 24-bit record, or 32-bit with straight alpha when the file
// has alpha. Returns a plug-in result code; the pixels are released by FreePixels. Pictures of more
// than `maxPixels` are refused as too large.
std::int32_t DecodeWebp(const std::uint8_t* data, std::size_t size, TImageContainer& image,
                        long long maxPixels = kMaxImagePixels);

// The ICC profile of a WebP file in memory (its ICCP chunk, as the container's
// flags announce it); empty when it has none, is no WebP container, or the profile is
// larger than any real one (kMaxIccProfileBytes).
std::vector<std::uint8_t> WebpIccProfile(const std::uint8_t* data, std::size_t size);

// Encodes a record (3, 5, 1 or 33) as WebP. Options: "quality=0..100" (default 90)
// and "lossless=1" (exact colours, also under transparent pixels).
std::int32_t EncodeWebp(const TImageContainer& image, std::vector<std::uint8_t>& out);

} // namespace vz::plugin
