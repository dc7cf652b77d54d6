#pragma once

// Small camera raw files for tests: a DNG is a TIFF whose image holds one sample
// per pixel behind a colour filter pattern, with the tags that tell a raw
// converter the pattern, the colour matrix and the white balance.

#include "support/Bytes.h"

#include <cstdint>
#include <functional>

namespace vz::test {

struct TDngScene {
    int Width = 64;
    int Height = 48;
    // Linear camera red, green, blue at a pixel, 0..1.
    std::function<void(int x, int y, double rgb[3])> Light;
    // The white balance the camera recorded: the neutral colour in camera terms.
    double AsShotNeutral[3] = {0.5, 1.0, 0.7};
    int WhiteLevel = 4095;
    // Overrides the stored sizes (for files that claim more than they hold).
    int StoredWidth = 0;
    int StoredHeight = 0;
    // An embedded 8-bit RGB preview of this size (none when 0), one colour all over
    // (0xRRGGBB), so that a picture made from it can be told from a decoded one.
    int PreviewWidth = 0;
    int PreviewHeight = 0;
    std::uint32_t PreviewColour = 0xFF00FF;
};

// A little-endian DNG with an RGGB pattern, 16-bit samples, uncompressed; with a
// preview, the preview is the main image and the raw data its sub-image, as
// cameras write them.
TBytes MakeDng(const TDngScene& scene);

} // namespace vz::test
