#include "imaging/effects/NeighbourFilters.h"

#include "unit/imaging/effects/EffectTestSupport.h"

namespace vz {
namespace {

using test::BitmapOf;
using test::Gray;
using test::RandomBitmap;
using test::SameBitmap;

TEST(EmbossClassic, HandWorked) {
    // Row 0 reads row 1 one (red), two (green) and three (blue) columns to the right.
    const TBitmap32 src = BitmapOf({
        {Color32(100, 50, 10, 0), Color32(20, 30, 40, 7), Color32(1, 2, 3), Color32(9, 9, 9),
         Color32(5, 5, 5)},
        {Gray(0), Color32(55, 0, 0), Color32(0, 77, 0), Color32(0, 0, 199), Color32(0, 0, 255)},
    });
    TBitmap32 b = src;
    EmbossClassic(b);
    // (100 + 255 - 55) shr 1, (50 + 255 - 77) shr 1, (10 + 255 - 199) shr 1
    EXPECT_EQ(b.Pixel(0, 0), Color32(150, 114, 33, 0));
    // (20 + 255 - 0) shr 1, (30 + 255 - 0) shr 1, (40 + 255 - 255) shr 1
    EXPECT_EQ(b.Pixel(1, 0), Color32(137, 142, 20, 7));
    for (int x = 2; x < 5; ++x)
        EXPECT_EQ(b.Pixel(x, 0), src.Pixel(x, 0)) << "last three columns";
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(b.Pixel(x, 1), src.Pixel(x, 1)) << "last row";
}

TEST(EmbossClassic, ReadsOnlyUnwrittenPixelsAndNeedsTwoByFour) {
    const TBitmap32 src = RandomBitmap(40, 30, 2);
    TBitmap32 b = src;
    EmbossClassic(b);
    for (int y = 0; y + 1 < 30; ++y)
        for (int x = 0; x + 3 < 40; ++x) {
            const TColor32 p = src.Pixel(x, y);
            const unsigned r = (RedOf(p) + 255 - RedOf(src.Pixel(x + 1, y + 1))) >> 1;
            const unsigned g = (GreenOf(p) + 255 - GreenOf(src.Pixel(x + 2, y + 1))) >> 1;
            const unsigned bl = (BlueOf(p) + 255 - BlueOf(src.Pixel(x + 3, y + 1))) >> 1;
            ASSERT_EQ(b.Pixel(x, y), Color32(r, g, bl, AlphaOf(p))) << x << "," << y;
        }
    for (auto [w, h] : {std::pair{3, 5}, std::pair{8, 1}}) {
        const TBitmap32 small = RandomBitmap(w, h, 3);
        TBitmap32 s = small;
        EmbossClassic(s);
        EXPECT_TRUE(SameBitmap(s, small)) << w << "x" << h;
    }
}

TEST(Mosaic, BlocksFromTheTopLeftCorner) {
    TBitmap32 b(5, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            b.SetPixel(x, y, Color32(x, y, 0, 0));
    Mosaic(b, 3);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            const unsigned bx = x < 3 ? 0 : 3, by = y < 3 ? 0 : 3;
            EXPECT_EQ(b.Pixel(x, y), Color32(bx, by, 0, 255)) << x << "," << y;
        }
    for (int size : {0, 1}) {
        TBitmap32 t(3, 2, Color32(1, 2, 3, 0));
        t.SetPixel(2, 1, Color32(9, 8, 7, 100));
        Mosaic(t, size);
        EXPECT_EQ(t.Pixel(0, 0), Color32(1, 2, 3, 255)) << size;
        EXPECT_EQ(t.Pixel(2, 1), Color32(9, 8, 7, 255)) << size;
    }
    TBitmap32 whole(4, 3, 0);
    whole.SetPixel(0, 0, Color32(5, 6, 7, 8));
    Mosaic(whole, 100); // one block larger than the image
    EXPECT_TRUE(SameBitmap(whole, TBitmap32(4, 3, Color32(5, 6, 7))));
}

TEST(SplitBlur, HandWorkedInPlace) {
    // Amount 1 on 3 x 2. Row 0: upper 0, lower 1. Row 1: upper 0, lower H - 1 = 1.
    // Columns: x = 0 -> left 0, right 1; x = 1 -> 0, 2; x = 2 -> 1, W - 2 = 1.
    TBitmap32 b = BitmapOf({{Gray(0, 0), Gray(40, 40), Gray(80, 80)},
                            {Gray(120, 120), Gray(160, 160), Gray(200, 200)}});
    SplitBlur(b, 1);
    // (0,0): (0 + 120 + 40 + 160) shr 2 = 80
    // (1,0): left (0,0) is already 80: (80 + 120 + 80 + 200) shr 2 = 120
    // (2,0): left 1 = 120 (row 0), right 1: (120 + 160 + 120 + 160) shr 2 = 140
    // (0,1): upper row 0 rewritten: (80 + 120 + 120 + 160) shr 2 = 120
    // (1,1): left (0,1) = 120: (80 + 120 + 140 + 200) shr 2 = 135
    // (2,1): left = right = 1: (120 + 135 + 120 + 135) shr 2 = 127
    const unsigned expected[2][3] = {{80, 120, 140}, {120, 135, 127}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(b.Pixel(x, y), Gray(expected[y][x], expected[y][x])) << x << "," << y;
}

TEST(SplitBlur, LargeAmountMirrorsAndZeroDoesNothing) {
    // Amount 180 on a small image: row 0 reads rows 0 and H - 1, column 0 columns 0 and W - 1.
    TBitmap32 b = BitmapOf({{Gray(0), Gray(10), Gray(20)},
                            {Gray(30), Gray(40), Gray(50)},
                            {Gray(60), Gray(70), Gray(100)}});
    TBitmap32 c = b;
    SplitBlur(b, 180);
    EXPECT_EQ(b.Pixel(0, 0), Gray((0 + 60 + 20 + 100) / 4));
    SplitBlur(c, 1000000); // any amount beyond the image acts the same
    EXPECT_EQ(c.Pixel(0, 0), b.Pixel(0, 0));
    EXPECT_TRUE(SameBitmap(b, c));

    const TBitmap32 src = RandomBitmap(6, 4, 9);
    for (int amount : {0, -3}) {
        TBitmap32 s = src;
        SplitBlur(s, amount);
        EXPECT_TRUE(SameBitmap(s, src)) << amount;
    }
}

} // namespace
} // namespace vz
