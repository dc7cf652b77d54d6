#pragma once

// Pictures and comparisons shared by the tests of the effect dialogs.

#include "imaging/core/Bitmap32.h"
#include "support/BitmapCompare.h"

#include <QString>

namespace vz::test {

// An opaque picture whose neighbouring pixels all differ, so a shifted crop or a
// neighbourhood effect shows in every pixel.
inline TBitmap32 Picture(int width, int height) {
    TBitmap32 b(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            b.SetPixel(
                x, y,
                Color32((x * 7 + y * 3) & 255, (x * 2 + y * 5 + 40) & 255, (x * y + 3 * x) & 255));
    return b;
}

// The crop a preview of width x height shows with the picture's top-left corner at
// (left, top): the picture's own pixels, transparent white elsewhere.
inline TBitmap32 Crop(const TBitmap32& image, int left, int top, int width, int height) {
    TBitmap32 crop(width, height, 0x00FFFFFF);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int sx = x - left, sy = y - top;
            if (sx >= 0 && sy >= 0 && sx < image.Width() && sy < image.Height())
                crop.SetPixel(x, y, image.Pixel(sx, sy));
        }
    return crop;
}

// Empty when both are equal, else where they first differ.
inline QString Difference(const TBitmap32& actual, const TBitmap32& expected) {
    return QString::fromStdString(FirstDifference(actual, expected));
}

} // namespace vz::test

// Compares two bitmaps pixel by pixel, naming the first difference.
#define VZ_COMPARE_BITMAPS(actual, expected)                                                       \
    do {                                                                                           \
        const QString difference_ = ::vz::test::Difference((actual), (expected));                  \
        QVERIFY2(difference_.isEmpty(), qPrintable(difference_));                                  \
    } while (false)
