#pragma once

#include "imaging/core/Bitmap32.h"

#include <cstdint>
#include <span>
#include <vector>

namespace vz {

// A JPEG decoded at a reduced scale for a thumbnail.
struct TScaledJpeg {
    TBitmap32 Bitmap;    // opaque
    int SourceWidth = 0; // size stored in the file
    int SourceHeight = 0;
    int ScaleDenominator = 1; // 1, 2, 4 or 8: the bitmap is the picture at 1/denominator
    std::vector<std::uint8_t> IccProfile; // the file's colour profile, empty when none
};

// Decodes a JPEG with libjpeg's scaled decoding: of the scales 1/8, 1/4, 1/2 and 1
// the smallest whose result still covers the picture's thumbnail in a box of
// boxWidth x boxHeight (ThumbnailSizeOf), so a large photo is never decoded at full
// size for a small thumbnail. Colour, greyscale and CMYK
// files give an opaque bitmap. A damaged or truncated file, or one whose size the
// data cannot justify, raises EImageError; sizes beyond the program's limits raise
// "Image too large".
TScaledJpeg DecodeJpegScaled(std::span<const std::uint8_t> bytes, int boxWidth, int boxHeight);

} // namespace vz
