#pragma once

// Pictures and measures shared by the ADA tests.

#include "imaging/core/Picture.h"
#include "support/BitmapCompare.h"
#include "support/TempFolder.h"

#include <algorithm>

namespace vz::adatest {

// A smooth 24- or 32-bit picture (odd sizes, so pixel groups and rows end unevenly);
// the alpha runs from 0 at the left to 255 at the right.
inline TPicture Gradient(int width, int height, bool withAlpha) {
    TPicture p;
    p.SetSize(withAlpha ? TPixelFormat::Bit32 : TPixelFormat::Bit24, width, height);
    const int step = withAlpha ? 4 : 3;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* d = p.ScanLine(y);
        for (int x = 0; x < width; ++x, d += step) {
            d[0] = std::uint8_t(40 + 150 * y / std::max(1, height - 1)); // blue
            d[1] = std::uint8_t(200 - 120 * (x + y) / std::max(1, width + height - 2));
            d[2] = std::uint8_t(20 + 220 * x / std::max(1, width - 1)); // red
            if (withAlpha) d[3] = std::uint8_t(255 * x / std::max(1, width - 1));
        }
    }
    return p;
}

// The shared comparison and temporary folder, under the names the ADA tests use.
using test::Compare;
using test::TChannels;
using test::TDifference;
using test::TTempFolder;

} // namespace vz::adatest
