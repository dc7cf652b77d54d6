#pragma once

#include "imaging/core/ImageError.h"
#include "imaging/files/ImagePluginAbi.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vz::plugin {

// Decodes a JPEG XL file in memory (its first frame, oriented as the file says)
// into a new 24-bit record, or 32-bit with straight alpha when it has alpha.
// `threads` lets libjxl use every core. Returns a plug-in result code; the pixels
// are released by FreePixels.
std::int32_t DecodeJxl(const std::uint8_t* data, std::size_t size, bool threads,
                       TImageContainer& image, long long maxPixels = kMaxImagePixels);

// Encodes a record (3, 5, 1 or 33) as JPEG XL. Options: "distance=0..25" (butteraugli
// distance, 0 lossless) or "quality=0..100" (100 lossless), default distance 1;
// "lossless=1" overrides both.
std::int32_t EncodeJxl(const TImageContainer& image, std::vector<std::uint8_t>& out);

// The distance a quality stands for, as the format's reference encoder maps it.
double JxlDistanceOfQuality(double quality);

} // namespace vz::plugin
