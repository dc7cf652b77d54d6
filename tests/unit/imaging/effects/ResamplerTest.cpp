#include "imaging/effects/Resampler.h"

#include "imaging/core/ImageError.h"
#include "unit/imaging/effects/EffectTestSupport.h"

namespace vz {
namespace {

using test::BitmapOf;
using test::Gray;
using test::RandomBitmap;
using test::SameBitmap;

constexpr TResizeFilter kAllFilters[] = {TResizeFilter::Nearest, TResizeFilter::Linear,
                                         TResizeFilter::Spline, TResizeFilter::Lanczos,
                                         TResizeFilter::Mitchell};

TEST(Resampler, FilterListPositions) {
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ResizeFilterAt(i), kAllFilters[i]);
    EXPECT_THROW(ResizeFilterAt(5), EImageError);
    EXPECT_THROW(ResizeFilterAt(-1), EImageError);
}

TEST(Resampler, NearestCopiesWholePixels) {
    const TBitmap32 src = BitmapOf(
        {{Color32(1, 0, 0, 0), Color32(2, 0, 0, 9)}, {Color32(3, 0, 0), Color32(4, 0, 0, 1)}});
    const TBitmap32 up = Resample(src, 4, 4, TResizeFilter::Nearest);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(up.Pixel(x, y), src.Pixel(x / 2, y / 2)) << x << "," << y;
    // Reducing 4 -> 2 takes the pixels whose area holds the centre: columns 1 and 3.
    TBitmap32 four(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            four.SetPixel(x, y, Color32(x, y, 0, x * 60));
    const TBitmap32 down = Resample(four, 2, 2, TResizeFilter::Nearest);
    EXPECT_EQ(down.Pixel(0, 0), four.Pixel(1, 1));
    EXPECT_EQ(down.Pixel(1, 1), four.Pixel(3, 3));
}

TEST(Resampler, LinearHalvingByHand) {
    // Halving widens the triangle to 2 source pixels: the first output (centre 0.5)
    // weighs pixels 0, 1, 2 by 3/4, 3/4, 1/4 (the tap at -1 is left out and the rest
    // renormalised): (52.5 + 35) / 1.75 = 50; the second (centre 2.5) weighs 1, 2, 3 by
    // 1/4, 3/4, 3/4: (17.5 + 105 + 157.5) / 1.75 = 160.
    const TBitmap32 src = BitmapOf({{Gray(0), Gray(70), Gray(140), Gray(210)}});
    const TBitmap32 half = Resample(src, 2, 1, TResizeFilter::Linear);
    EXPECT_NEAR(RedOf(half.Pixel(0, 0)), 50, 1);
    EXPECT_NEAR(RedOf(half.Pixel(1, 0)), 160, 1);
    EXPECT_EQ(AlphaOf(half.Pixel(0, 0)), 255u);
}

TEST(Resampler, SameSizeIsACopyForInterpolatingFilters) {
    const TBitmap32 src = RandomBitmap(31, 17, 1);
    for (TResizeFilter f : {TResizeFilter::Nearest, TResizeFilter::Linear, TResizeFilter::Lanczos})
        EXPECT_TRUE(SameBitmap(Resample(src, 31, 17, f), src)) << int(f);
}

TEST(Resampler, UniformStaysUniformInEveryChannel) {
    const TBitmap32 src(23, 19, Color32(200, 7, 255, 0));
    for (TResizeFilter f : kAllFilters)
        for (auto [w, h] :
             {std::pair{5, 4}, std::pair{23, 19}, std::pair{60, 41}, std::pair{1, 1}}) {
            const TBitmap32 r = Resample(src, w, h, f);
            EXPECT_TRUE(SameBitmap(r, TBitmap32(w, h, Color32(200, 7, 255, 0))))
                << int(f) << " " << w << "x" << h;
        }
}

TEST(Resampler, RampsStayRamps) {
    // Symmetric filters that sum to one keep a linear ramp linear away from the edges:
    // halving puts output x at source centre 2x + 0.5.
    TBitmap32 ramp(200, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 200; ++x)
            ramp.SetPixel(x, y, Color32(x, x, x, 255 - x));
    for (TResizeFilter f : {TResizeFilter::Linear, TResizeFilter::Spline, TResizeFilter::Lanczos,
                            TResizeFilter::Mitchell}) {
        const TBitmap32 half = Resample(ramp, 100, 3, f);
        for (int x = 4; x < 96; ++x) {
            EXPECT_NEAR(RedOf(half.Pixel(x, 1)), 2 * x + 0.5, 1.0) << int(f) << " at " << x;
            EXPECT_NEAR(AlphaOf(half.Pixel(x, 1)), 255 - (2 * x + 0.5), 1.0)
                << int(f) << " at " << x;
        }
    }
}

TEST(Resampler, LanczosRingsAndClamps) {
    // A hard edge upscaled with Lanczos overshoots on both sides; values stay in range.
    TBitmap32 edge(8, 1, Gray(0));
    for (int x = 4; x < 8; ++x)
        edge.SetPixel(x, 0, Gray(200));
    const TBitmap32 up = Resample(edge, 32, 1, TResizeFilter::Lanczos);
    unsigned lowest = 255, highest = 0;
    for (int x = 0; x < 32; ++x) {
        lowest = std::min(lowest, RedOf(up.Pixel(x, 0)));
        highest = std::max(highest, RedOf(up.Pixel(x, 0)));
    }
    EXPECT_EQ(lowest, 0u);    // undershoot clamped
    EXPECT_GT(highest, 200u); // overshoot
    const TBitmap32 linear = Resample(edge, 32, 1, TResizeFilter::Linear);
    for (int x = 0; x < 32; ++x)
        EXPECT_LE(RedOf(linear.Pixel(x, 0)), 200u);
}

TEST(Resampler, RectDrawsTheVisiblePartOnly) {
    // The part of a zoomed image that falls into a small view equals the same part of
    // the whole zoomed image, and pixels outside the drawn area stay as they were.
    const TBitmap32 src = RandomBitmap(37, 29, 5);
    for (TResizeFilter f : kAllFilters) {
        const TBitmap32 whole = Resample(src, 90, 70, f);
        TBitmap32 view(30, 30, 0xDEADBEEF);
        ResampleRect(src, TRectD{0, 0, 37, 29}, view, TRect{-70, -50, 20, 20}, f);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x) {
                const TColor32 expected =
                    x < 20 && y < 20 ? whole.Pixel(x + 70, y + 50) : 0xDEADBEEF;
                ASSERT_EQ(view.Pixel(x, y), expected) << int(f) << " at " << x << "," << y;
            }
    }
    // A source area: the right half drawn into a bitmap of its own size is a copy.
    TBitmap32 right(18, 29);
    ResampleRect(src, TRectD{19, 0, 37, 29}, right, TRect{0, 0, 18, 29}, TResizeFilter::Lanczos);
    for (int y = 0; y < 29; ++y)
        for (int x = 0; x < 18; ++x)
            ASSERT_EQ(right.Pixel(x, y), src.Pixel(x + 19, y));
}

TEST(Resampler, LargeReductionMatchesPieces) {
    // Threads split the work; the result must not depend on where the bands meet.
    const TBitmap32 src = RandomBitmap(900, 700, 8);
    const TBitmap32 whole = Resample(src, 301, 233, TResizeFilter::Lanczos);
    TBitmap32 top(301, 100);
    ResampleRect(src, TRectD{0, 0, 900, 700}, top, TRect{0, 0, 301, 233}, TResizeFilter::Lanczos);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 301; ++x)
            ASSERT_EQ(top.Pixel(x, y), whole.Pixel(x, y)) << x << "," << y;
}

TEST(Resampler, SizesAndEmptyImages) {
    TBitmap32 b = RandomBitmap(10, 10, 1);
    ResizeWorking(b, 0, 5, TResizeFilter::Lanczos);
    EXPECT_TRUE(b.Empty());
    TBitmap32 c = RandomBitmap(10, 10, 1);
    ResizeWorking(c, 20, -1, TResizeFilter::Linear);
    EXPECT_TRUE(c.Empty());
    TBitmap32 d = RandomBitmap(10, 10, 1);
    ResizeWorking(d, 25, 4, TResizeFilter::Mitchell);
    EXPECT_EQ(d.Width(), 25);
    EXPECT_EQ(d.Height(), 4);
    TBitmap32 e = RandomBitmap(10, 10, 1);
    EXPECT_THROW(ResizeWorking(e, 40000, 10, TResizeFilter::Linear), EImageError);
    const TBitmap32 fromEmpty = Resample(TBitmap32(), 3, 2, TResizeFilter::Lanczos);
    EXPECT_TRUE(SameBitmap(fromEmpty, TBitmap32(3, 2, 0)));
}

} // namespace
} // namespace vz
