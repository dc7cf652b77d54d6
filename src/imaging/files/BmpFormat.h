#pragma once

#include "imaging/core/Picture.h"

#include <cstdint>
#include <span>
#include <string>

namespace vz {

// Windows bitmaps (".BMP", ".DIB"): core, info and V4/V5 headers, 1/4/8/16/24/32
// bits, uncompressed, bit fields, RLE8 and RLE4, bottom-up and top-down. A 32-bit
// file keeps its fourth byte, which becomes alpha.
void ReadBmp(const std::string& fileName, TPicture& picture);
TPicture DecodeBmp(std::span<const std::uint8_t> bytes);

// Writes the picture in its own depth (palette formats with their palette, 15/16 bit
// as bit fields, 32-bit with the alpha in the fourth byte).
void WriteBmp(const std::string& fileName, const TPicture& picture);

} // namespace vz
