#pragma once

#include "imaging/files/RawImage.h"

namespace vz {

// Alias ".PIX" and Vivid ".IMG" run-length pictures: width and height as 16-bit
// big-endian values, two skipped 16-bit values, 24 bits per pixel, then packets of
// a count byte and one blue, green, red pixel from offset 10.

// Accepts the header when its bits-per-pixel field reads 24.
bool ReadAliasPixHeader(const TBytes& file, TRawImage& raw);
constexpr int kAliasPixDataOffset = 10;

} // namespace vz
