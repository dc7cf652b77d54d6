/*
 * Tests the bitmap editing operations on small numbered bitmaps whose pixels all differ, so a
 * wrong offset shows. Cropping is checked for rects inside, overlapping and wholly outside the
 * bitmap, where uncovered pixels become transparent black. It is also checked for rects without
 * area, and for a huge rect that must fail with "Image too large" and leave the bitmap untouched.
 * Clearing and stretched pasting are compared with simple per-pixel expectations. MergeColor is
 * compared with a floating-point over rule, and a clipped MergeStretched with the whole picture
 * resampled by Lanczos.
 */
#include "imaging/effects/EditOperations.h"

#include "imaging/core/ImageError.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vz;

namespace {

// Every pixel different (alpha included), so a wrong offset shows.
TBitmap32 Numbered(int w, int h) {
    TBitmap32 b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.SetPixel(x, y, Color32(x * 9 + 1, y * 11 + 2, (x * 7 + y * 5) & 255, 100 + x + y));
    return b;
}

// The "over" rule written with real numbers, as a reference.
TColor32 OverReference(TColor32 f, TColor32 b) {
    // Result alpha is ra = fa + ba(1 - fa). Each channel is the alpha-weighted sum divided by ra;
    // for half over half (fa = ba = 128/255) this gives alpha 192 (0xC0) and red about 170 (0xAA).
    const double fa = AlphaOf(f) / 255.0, ba = AlphaOf(b) / 255.0;
    const double ra = fa + ba * (1 - fa);
    auto mix = [&](unsigned fc, unsigned bc) {
        return unsigned(std::lround((fc * fa + bc * ba * (1 - fa)) / ra));
    };
    return Color32(mix(RedOf(f), RedOf(b)), mix(GreenOf(f), GreenOf(b)), mix(BlueOf(f), BlueOf(b)),
                   unsigned(std::lround(ra * 255)));
}

} // namespace

struct CropCase {
    const char* Name;
    TRect Rect;
};

class CropBitmapTest : public testing::TestWithParam<CropCase> {};

TEST_P(CropBitmapTest, KeepsPixelsInsideAndTransparentBlackOutside) {
    const TBitmap32 source = Numbered(8, 6);
    TBitmap32 bitmap = source;
    const TRect r = GetParam().Rect;
    CropBitmap(bitmap, r);
    ASSERT_EQ(bitmap.Width(), r.Width());
    ASSERT_EQ(bitmap.Height(), r.Height());
    for (int y = 0; y < r.Height(); ++y)
        for (int x = 0; x < r.Width(); ++x) {
            // Source coordinates of this result pixel; anything outside the 8x6 source must read
            // as 0.
            const int sx = x + r.Left, sy = y + r.Top;
            const bool inside = sx >= 0 && sy >= 0 && sx < 8 && sy < 6;
            ASSERT_EQ(bitmap.Pixel(x, y), inside ? source.Pixel(sx, sy) : 0x00000000u)
                << x << "," << y;
        }
}

// The last argument names each instance after its case, so failures show which rect broke.
INSTANTIATE_TEST_SUITE_P(Rects, CropBitmapTest,
                         testing::Values(CropCase{"Inside", {2, 1, 5, 4}},
                                         CropCase{"Whole", {0, 0, 8, 6}},
                                         CropCase{"OverTopLeft", {-3, -2, 2, 3}},
                                         CropCase{"OverBottomRight", {6, 4, 11, 9}},
                                         CropCase{"AroundEverything", {-1, -1, 9, 7}},
                                         CropCase{"WhollyOutside", {20, 20, 23, 22}}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(CropBitmap, RectWithoutAreaLeavesAnEmptyBitmap) {
    // Zero width, zero height, and a rect whose right and bottom lie before its left and top.
    for (const TRect r : {TRect{3, 1, 3, 5}, TRect{1, 2, 6, 2}, TRect{5, 5, 2, 2}}) {
        TBitmap32 bitmap = Numbered(8, 6);
        CropBitmap(bitmap, r);
        EXPECT_TRUE(bitmap.Empty());
    }
}

TEST(CropBitmap, HugeRectIsRefusedBeforeAllocatingAndKeepsTheBitmap) {
    TBitmap32 bitmap = Numbered(8, 6);
    const TBitmap32 before = bitmap;
    try {
        // A rect of 2'000'000'000 pixels on each side must be refused by the size check.
        CropBitmap(bitmap, TRect{-1'000'000'000, -1'000'000'000, 1'000'000'000, 1'000'000'000});
        FAIL() << "no error";
    } catch (const EImageError& e) {
        EXPECT_STREQ(e.what(), "Image too large");
    }
    // The refusal must come before the bitmap is touched.
    EXPECT_TRUE(bitmap == before);
}

TEST(ClearBitmapRect, MakesWhiteWithAlphaZeroInsideBothAndNothingElse) {
    struct {
        TRect Rect;
        int Left, Top, Right, Bottom; // the part that must be cleared
    } cases[] = {
        {{2, 1, 5, 4}, 2, 1, 5, 4},   {{-4, -4, 2, 3}, 0, 0, 2, 3},
        {{6, 5, 40, 40}, 6, 5, 8, 6}, {{9, 0, 12, 6}, 0, 0, 0, 0}, // outside
        {{3, 3, 3, 5}, 0, 0, 0, 0},                                // no width
    };
    for (const auto& c : cases) {
        const TBitmap32 source = Numbered(8, 6);
        TBitmap32 bitmap = source;
        ClearBitmapRect(bitmap, c.Rect);
        ASSERT_EQ(bitmap.Width(), 8);
        ASSERT_EQ(bitmap.Height(), 6);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x) {
                const bool cleared = x >= c.Left && x < c.Right && y >= c.Top && y < c.Bottom;
                ASSERT_EQ(bitmap.Pixel(x, y), cleared ? 0x00FFFFFFu : source.Pixel(x, y))
                    << c.Rect.Left << "," << c.Rect.Top << " at " << x << "," << y;
            }
    }
}

TEST(MergeColor, CountsBothAlphas) {
    struct {
        TColor32 Fore, Back, Expected;
    } cases[] = {
        {0xFF102030, 0x80A0B0C0, 0xFF102030}, // opaque foreground replaces
        {0x00102030, 0x80A0B0C0, 0x80A0B0C0}, // transparent foreground leaves it
        {0x40102030, 0x00FFFFFF, 0x40102030}, // transparent background takes it as it is
        {0x80FF0000, 0x800000FF, 0xC0AA0055}, // half over half: 2/3 red, alpha 3/4
        {0x80FF0000, 0xFF0000FF, 0xFF80007F}, // half over opaque: plain blend
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MergeColor(c.Fore, c.Back), c.Expected) << std::hex << c.Fore << " " << c.Back;
        // The reference divides by the result alpha, so it is used only when both alphas are
        // nonzero.
        if (AlphaOf(c.Fore) && AlphaOf(c.Back)) {
            EXPECT_EQ(MergeColor(c.Fore, c.Back), OverReference(c.Fore, c.Back));
        }
    }
    // The whole range against the reference, in steps that cover odd alphas.
    for (unsigned fa = 1; fa < 255; fa += 7)
        for (unsigned ba = 1; ba < 256; ba += 11) {
            const TColor32 f = Color32(250, 3, 128, fa), b = Color32(7, 240, 60, ba);
            const TColor32 got = MergeColor(f, b), want = OverReference(f, b);
            for (int shift : {0, 8, 16, 24})
                ASSERT_LE(std::abs(int((got >> shift) & 255) - int((want >> shift) & 255)), 1)
                    << fa << " " << ba;
        }
}

TEST(MergeStretched, SameSizeLandsPixelExactAtItsPlace) {
    TBitmap32 picture(3, 2);
    for (int i = 0; i < 6; ++i)
        picture.SetPixel(i % 3, i / 3, Color32(40 * i, 200 - 30 * i, 17 * i, 255));
    TBitmap32 target(8, 6, 0xFF000000);
    // The rect is 3x2, the picture's own size, so its pixels are copied exactly without
    // resampling.
    MergeStretched(picture, target, TRect{4, 3, 7, 5});
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 4 && x < 7 && y >= 3 && y < 5;
            ASSERT_EQ(target.Pixel(x, y), inside ? picture.Pixel(x - 4, y - 3) : 0xFF000000u);
        }
}

TEST(MergeStretched, ClippedPartMatchesTheWholeStretchedPicture) {
    const TBitmap32 picture = Numbered(10, 7);
    // A transparent target takes the stretched pixels as they are, so the clipped
    // result must equal the same window of the picture stretched in one piece.
    const TRect dst{-6, -4, 19, 13}; // 25 x 17, reaching past the top-left corner
    TBitmap32 target(12, 9, 0x00000000);
    MergeStretched(picture, target, dst);
    // The whole picture stretched to the rect's 25x17 size; the target's (0, 0) is its (6, 4).
    const TBitmap32 whole = Resample(picture, 25, 17, TResizeFilter::Lanczos);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x) {
            const TColor32 expected = whole.Pixel(x + 6, y + 4);
            // Where the stretched pixel has alpha 0, the target keeps its transparent black.
            ASSERT_EQ(target.Pixel(x, y), AlphaOf(expected) ? expected : 0x00000000u)
                << x << "," << y;
        }
}

TEST(MergeStretched, HalfTransparentPictureComposesOverTheDocument) {
    const TBitmap32 picture(4, 4, 0x80FF0000);
    TBitmap32 target(6, 6, 0xFF0000FF);
    target.SetPixel(1, 1, 0x00FFFFFF);                  // a cleared pixel takes the pasted colour
    MergeStretched(picture, target, TRect{0, 0, 2, 2}); // reduced to a quarter
    // Half-transparent red over opaque blue blends to 0xFF80007F, the same as MergeColor's
    // half-over-opaque case; pixel (2, 2) lies outside the 2x2 rect.
    EXPECT_EQ(target.Pixel(0, 0), 0xFF80007Fu);
    EXPECT_EQ(target.Pixel(1, 1), 0x80FF0000u);
    EXPECT_EQ(target.Pixel(2, 2), 0xFF0000FFu);
}

TEST(MergeStretched, NothingToDrawChangesNothing) {
    const TBitmap32 before = Numbered(8, 6);
    // No width, wholly right of the bitmap, and a rect that ends at the top-left corner.
    for (const TRect dst : {TRect{2, 2, 2, 5}, TRect{9, 0, 20, 6}, TRect{-9, -9, 0, 0}}) {
        TBitmap32 target = before;
        MergeStretched(Numbered(3, 3), target, dst);
        EXPECT_TRUE(target == before);
    }
    TBitmap32 target = before;
    // An empty picture has nothing to paste.
    MergeStretched(TBitmap32(), target, TRect{0, 0, 4, 4});
    EXPECT_TRUE(target == before);
}
