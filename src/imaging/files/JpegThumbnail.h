#pragma once

#include "imaging/core/Bitmap32.h"

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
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
// A set `cancel` stops the decode between rows: the result then has an empty bitmap.
TScaledJpeg DecodeJpegScaled(std::span<const std::uint8_t> bytes, int boxWidth, int boxHeight,
                             const std::atomic<bool>* cancel = nullptr);

// A quick first look at a JPEG file for a view of viewWidth x viewHeight: the smallest
// scaled decode that still covers the picture fitted into the view, turned upright by
// the file's EXIF orientation when pictures are loaded upright
// (TFormatDispatcher::DefaultApplyOrientation); SourceWidth and SourceHeight are the
// upright full size. Errors and cancelling as DecodeJpegScaled; a file that cannot be
// read raises EImageError.
TScaledJpeg DecodeJpegForView(const std::string& fileName, int viewWidth, int viewHeight,
                              const std::atomic<bool>* cancel = nullptr);

} // namespace vz
