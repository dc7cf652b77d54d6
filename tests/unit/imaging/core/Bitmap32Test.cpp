/*
 * Checks TBitmap32. Copies share one pixel buffer until one of them writes, and reading through a
 * const reference does not separate them. Equality compares size and pixels, with every empty
 * bitmap equal to every other. CheckImageSize, which the constructor also applies, accepts or
 * refuses a size with a fixed message.
 */
#include "imaging/core/Bitmap32.h"
#include "imaging/core/ImageError.h"

#include <gtest/gtest.h>

using namespace vz;

TEST(Bitmap32, CopiesSharePixelsUntilOneWrites) {
    TBitmap32 a(4, 3, Color32(1, 2, 3));
    TBitmap32 b = a;
    EXPECT_TRUE(a.SharesPixelsWith(b));

    const TBitmap32& cb = b;
    EXPECT_EQ(cb.Pixel(1, 1), Color32(1, 2, 3));
    // Reading goes through a const reference, which must leave the buffer shared.
    EXPECT_TRUE(a.SharesPixelsWith(b)) << "reading must not detach";

    // The first write gives b its own pixels, while a keeps the old colour at the same spot.
    b.SetPixel(1, 1, Color32(9, 9, 9, 0));
    EXPECT_FALSE(a.SharesPixelsWith(b));
    EXPECT_EQ(a.Pixel(1, 1), Color32(1, 2, 3));
    EXPECT_EQ(b.Pixel(1, 1), Color32(9, 9, 9, 0));
}

TEST(Bitmap32, ClearOfSharedBitmapLeavesTheOtherCopy) {
    TBitmap32 a(2, 2, 0xFF112233);
    TBitmap32 b = a;
    b.Clear(0);
    EXPECT_EQ(a.Pixel(0, 0), 0xFF112233u);
    EXPECT_EQ(b.Pixel(1, 1), 0u);
}

TEST(Bitmap32, EqualityComparesSizeAndPixels) {
    TBitmap32 a(2, 2, 5), b(2, 2, 5), c(2, 2, 6), d(4, 1, 5);
    EXPECT_EQ(a, b);
    EXPECT_FALSE(a == c);
    EXPECT_FALSE(a == d);
    // A 0x7 bitmap counts as empty and equals a default one, even though its height differs.
    EXPECT_EQ(TBitmap32(), TBitmap32(0, 7));
}

// One side may reach 30000 pixels but not 30001. 20001x20000 is refused although each side is
// within that limit, so the product of the sides is limited too. A side of zero or below is an
// invalid size rather than a too-large one.
TEST(Bitmap32, SizeLimits) {
    struct Case {
        long long w, h;
        const char* error;
    };
    const Case cases[] = {
        {30000, 1, nullptr},           {30001, 1, "Image too large"},
        {1, 30001, "Image too large"}, {20001, 20000, "Image too large"},
        {0, 5, "Invalid image size"},  {5, -1, "Invalid image size"},
    };
    for (const Case& c : cases) {
        if (c.error == nullptr) {
            EXPECT_NO_THROW(CheckImageSize(c.w, c.h));
        } else {
            try {
                CheckImageSize(c.w, c.h);
                ADD_FAILURE() << c.w << "x" << c.h << " accepted";
            } catch (const EImageError& e) {
                EXPECT_STREQ(e.what(), c.error);
            }
        }
    }
    // The constructor refuses the same sizes, yet a zero width gives an empty bitmap instead of an
    // error.
    EXPECT_THROW(TBitmap32(30001, 2), EImageError);
    EXPECT_TRUE(TBitmap32(0, 10).Empty());
}
