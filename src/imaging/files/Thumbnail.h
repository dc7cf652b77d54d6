#pragma once

#include "imaging/core/Bitmap32.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vz {

struct TThumbnailSize {
    int Width = 0;
    int Height = 0;
    bool operator==(const TThumbnailSize&) const = default;
};

// A picture reduced for the album, with the size the file holds.
struct TThumbnail {
    TBitmap32 Bitmap;
    int SourceWidth = 0;
    int SourceHeight = 0;
    // The file's colour profile (empty: sRGB); the bitmap keeps the file's colours.
    std::vector<std::uint8_t> IccProfile;
};

// Size of the thumbnail of a width x height picture in a box of boxWidth x
// boxHeight: the picture is scaled, up or down, until it touches the box, keeping
// its proportions; the other side is rounded half-to-even and is at least 1. In a
// square box the longer side becomes the box size.
TThumbnailSize ThumbnailSizeOf(int width, int height, int boxWidth, int boxHeight);

// Size of a picture scaled down to fit the box (never enlarged), proportions kept.
TThumbnailSize FitDownSizeOf(int width, int height, int boxWidth, int boxHeight);

// The bitmap stretched to width x height: a large reduction first averages whole
// blocks of pixels, then the program's resampler (Lanczos) makes the exact size.
// Channels are filtered independently, alpha included.
TBitmap32 StretchBitmap(const TBitmap32& bitmap, int width, int height);

// The album's thumbnail maker. JPEG files (".jpg", ".jpeg", ".jif", ".jfif") give
// the thumbnail a camera embedded in their EXIF block when it covers the thumbnail
// and has the picture's proportions (it is turned upright and carries the picture's
// colour profile like the picture), else they are decoded with libjpeg's scaled
// decoding at the smallest scale that still covers the thumbnail; the formats only plug-ins read go
// to their plug-in with the thumbnail's size (a camera raw file then gives its embedded preview
// when that is large enough); every other file is read with LoadImage of a TFormatDispatcher of its
// own. The picture is then stretched to ThumbnailSizeOf its size in the box. Safe to run on several
// threads at once: it touches no shared program data. A file the registry cannot read raises
// EUnsupportedFormatError; a reader error raises its EImageError.
TThumbnail MakeThumbnail(const std::string& fileName, int boxWidth, int boxHeight);

} // namespace vz
