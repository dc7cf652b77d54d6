/*
 * Tests that OrientBitmap and OrientPicture turn a stored image upright for each orientation value
 * from 1 to 8. The expected result is test::UprightByTurns, which is built from quarter turns and
 * mirrors, and it is checked on 32-bit bitmaps and on 32-bit and 24-bit pictures. Numbered gives
 * nearby pixels different colours and alphas, so a misplaced pixel shows up in FirstDifference,
 * from which the tests expect an empty string. Further tests pin where two corners land, check
 * that values outside 1..8 change nothing, and check that 8-bit pictures are refused.
 */
#include "imaging/effects/Orientation.h"

#include "imaging/core/ImageError.h"
#include "imaging/effects/Rotate.h"
#include "support/BitmapCompare.h"
#include "support/UprightReference.h"

#include <gtest/gtest.h>

#include <functional>

namespace vz {
namespace {

using test::FirstDifference;

// Every pixel different, alpha too, so any misplaced pixel shows.
TBitmap32 Numbered(int width, int height) {
    // Red comes from x and green from y, so pixels differ while both sides stay under 256, as
    // every entry of kSizes does. Alpha, the row-major index mod 251, varies as well.
    TBitmap32 bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.SetPixel(
                x, y, Color32(x & 0xFF, y & 0xFF, (x * 7 + y * 13) & 0xFF, (x + y * width) % 251));
    return bitmap;
}

// The 24-bit branch writes blue, green, red per pixel and drops alpha. That is why the 24-bit
// result is compared with Opaque(expected).
TPicture AsPicture(const TBitmap32& bitmap, TPixelFormat format) {
    if (format == TPixelFormat::Bit32) return Bitmap32ToPicture(bitmap);
    TPicture picture;
    picture.SetSize(TPixelFormat::Bit24, bitmap.Width(), bitmap.Height());
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) {
            const TColor32 c = bitmap.Pixel(x, y);
            std::uint8_t* pixel = picture.ScanLine(y) + x * 3;
            pixel[0] = std::uint8_t(BlueOf(c));
            pixel[1] = std::uint8_t(GreenOf(c));
            pixel[2] = std::uint8_t(RedOf(c));
        }
    return picture;
}

// Sets alpha to 255 everywhere, which is what a 24-bit picture reads back as.
TBitmap32 Opaque(TBitmap32 bitmap) {
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            bitmap.SetPixel(x, y, WithAlpha(bitmap.Pixel(x, y), 255));
    return bitmap;
}

// Sizes below, at and across the block size of the quarter turns, odd on purpose.
const int kSizes[][2] = {{1, 1}, {3, 2}, {2, 5}, {64, 64}, {131, 70}, {67, 203}};

TEST(Orientation, EveryValueMatchesTheQuarterTurnsAndMirrors) {
    for (const auto& size : kSizes) {
        const TBitmap32 stored = Numbered(size[0], size[1]);
        for (int orientation = 1; orientation <= 8; ++orientation) {
            // Adds the size and orientation to the message of any failure in this scope.
            SCOPED_TRACE(testing::Message()
                         << size[0] << "x" << size[1] << " orientation " << orientation);
            const TBitmap32 expected = test::UprightByTurns(stored, orientation);

            TBitmap32 bitmap = stored;
            OrientBitmap(bitmap, orientation);
            EXPECT_EQ(FirstDifference(bitmap, expected), "");

            TPicture picture32 = AsPicture(stored, TPixelFormat::Bit32);
            OrientPicture(picture32, orientation);
            EXPECT_EQ(picture32.PixelFormat, TPixelFormat::Bit32);
            EXPECT_EQ(FirstDifference(PictureToBitmap32(picture32), expected), "");

            // Checks that the 24-bit path keeps its format and moves the colour bytes to the same
            // places as the 32-bit path.
            TPicture picture24 = AsPicture(stored, TPixelFormat::Bit24);
            OrientPicture(picture24, orientation);
            EXPECT_EQ(picture24.PixelFormat, TPixelFormat::Bit24);
            EXPECT_EQ(FirstDifference(PictureToBitmap32(picture24), Opaque(expected)), "");
        }
    }
}

// A 4 x 2 gray bitmap with two marked pixels. For example, in case 6 stored (0, 0) lands at (1, 0)
// and (3, 0) at (1, 3): the first stored row becomes the right-hand column, read downward, in a 2
// x 4 result.
TEST(Orientation, WhereTheStoredCornersEndUp) {
    // The tag's definition: where the first stored row and column are shown.
    struct TCase {
        int Orientation;
        int FirstX, FirstY;   // of stored (0, 0) in a 4 x 2 upright result
        int RowEndX, RowEndY; // of stored (W-1, 0)
    };
    const TCase cases[] = {
        {1, 0, 0, 3, 0}, {2, 3, 0, 0, 0}, {3, 3, 1, 0, 1}, {4, 0, 1, 3, 1},
        {5, 0, 0, 0, 3}, {6, 1, 0, 1, 3}, {7, 1, 3, 1, 0}, {8, 0, 3, 0, 0},
    };
    const TColor32 first = 0xFF0000FF, rowEnd = 0xFFFF0000;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Orientation);
        TBitmap32 bitmap(4, 2, 0xFF808080);
        bitmap.SetPixel(0, 0, first);
        bitmap.SetPixel(3, 0, rowEnd);
        OrientBitmap(bitmap, c.Orientation);
        // The sides swap only for the values where OrientationSwapsSides says so, and the expected
        // width and height follow that.
        const bool swapped = OrientationSwapsSides(c.Orientation);
        EXPECT_EQ(bitmap.Width(), swapped ? 2 : 4);
        EXPECT_EQ(bitmap.Height(), swapped ? 4 : 2);
        EXPECT_EQ(bitmap.Pixel(c.FirstX, c.FirstY), first);
        EXPECT_EQ(bitmap.Pixel(c.RowEndX, c.RowEndY), rowEnd);
    }
}

// Zero, 9, -1 and 65535 must fail IsValidOrientation and leave both the bitmap and the picture's
// width unchanged.
TEST(Orientation, ValuesOutsideOneToEightLeaveThePictureAlone) {
    const TBitmap32 stored = Numbered(5, 3);
    for (int orientation : {0, 9, -1, 65535}) {
        SCOPED_TRACE(orientation);
        EXPECT_FALSE(IsValidOrientation(orientation));
        TBitmap32 bitmap = stored;
        OrientBitmap(bitmap, orientation);
        EXPECT_EQ(FirstDifference(bitmap, stored), "");
        TPicture picture = Bitmap32ToPicture(stored);
        OrientPicture(picture, orientation);
        EXPECT_EQ(picture.Width, 5);
    }
}

// An 8-bit picture throws even with a valid value. An empty bitmap has nothing to turn, so it
// stays empty.
TEST(Orientation, PalettePicturesAreRefused) {
    TPicture picture;
    picture.SetSize(TPixelFormat::Bit8, 4, 4);
    EXPECT_THROW(OrientPicture(picture, 6), EImageError);
    TBitmap32 empty;
    OrientBitmap(empty, 6); // nothing to turn
    EXPECT_TRUE(empty.Empty());
}

} // namespace
} // namespace vz
