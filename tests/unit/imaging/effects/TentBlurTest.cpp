/*
 * Checks BuildTentKernel's weights for sample radii and TentBlur's output on hand-worked, uniform,
 * single-pixel, 1x1 and empty bitmaps. The main check compares TentBlur with Reference, a
 * separable blur: a row pass over the whole image into floats, then a column pass, with one
 * rounding at the end. SameBitmap requires an exact match, so the threaded blur must give
 * identical bytes on every pixel. Radii of 99 and above behave like 99, and zero or negative radii
 * behave like 1.
 */
#include "imaging/effects/TentBlur.h"

#include "imaging/core/PixelMath.h"
#include "unit/imaging/effects/EffectTestSupport.h"

#include <vector>

namespace vz {
namespace {

using test::BitmapOf;
using test::Gray;
using test::RandomBitmap;
using test::SameBitmap;

// The blur written out plainly: a whole-image row pass kept in floats, then the
// column pass, each sum in the order i = -KS..KS.
TBitmap32 Reference(const TBitmap32& src, float radius) {
    // The kernel is indexed k(i) for i in -KS..KS, so it has 2 * KS + 1 taps.
    const TTentKernel k = BuildTentKernel(radius);
    const int w = src.Width(), h = src.Height();
    // Three unrounded floats per pixel, so the column pass sums exact row results and rounding
    // happens only once per channel.
    std::vector<float> rows(static_cast<std::size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                float acc = 0.0f;
                for (int i = -k.KS; i <= k.KS; ++i)
                    acc +=
                        k(i) * float((src.Pixel(std::clamp(x + i, 0, w - 1), y) >> (8 * c)) & 0xFF);
                rows[(static_cast<std::size_t>(y) * w + x) * 3 + c] = acc;
            }
    TBitmap32 out = src;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Only the alpha byte is taken from the source; the three colour bytes are ORed in
            // below.
            TColor32 p = src.Pixel(x, y) & 0xFF000000u;
            for (int c = 0; c < 3; ++c) {
                float acc = 0.0f;
                for (int i = -k.KS; i <= k.KS; ++i)
                    acc +=
                        k(i) *
                        rows[(static_cast<std::size_t>(std::clamp(y + i, 0, h - 1)) * w + x) * 3 +
                             c];
                // Halves round to even, so 0.5 gives 0 and 1.5 gives 2, as the hand-worked row
                // test expects.
                p |= TColor32(RoundHalfEven(acc)) << (8 * c);
            }
            out.SetPixel(x, y, p);
        }
    return out;
}

TEST(TentKernel, Examples) {
    const TTentKernel tiny = BuildTentKernel(0.01f);
    EXPECT_EQ(tiny.KS, 1);
    // The three weights sum to 1: 0.0097 + 0.9806 + 0.0097.
    EXPECT_NEAR(tiny(-1), 0.0097f, 5e-5);
    EXPECT_NEAR(tiny(0), 0.9806f, 5e-5);
    EXPECT_NEAR(tiny(1), 0.0097f, 5e-5);

    const TTentKernel one = BuildTentKernel(1.0f);
    EXPECT_EQ(one.KS, 1);
    // Radius 1 gives exactly 1/4, 1/2, 1/4, so exact float equality is used.
    EXPECT_EQ(one.Weights, (std::vector<float>{0.25f, 0.5f, 0.25f}));

    const TTentKernel two = BuildTentKernel(2.0f);
    EXPECT_EQ(two.KS, 2);
    // Radius 2 gives the tent 1 2 3 2 1 over its sum, 9.
    const float ninths[] = {1, 2, 3, 2, 1};
    for (int i = -2; i <= 2; ++i)
        EXPECT_NEAR(two(i), ninths[i + 2] / 9.0f, 1e-7);

    const TTentKernel half = BuildTentKernel(1.5f); // r = 2.5: KS 2, weights .5 1.5 2.5 1.5 .5
    EXPECT_EQ(half.KS, 2);
    EXPECT_NEAR(half(0), 2.5f / 6.5f, 1e-7);

    // Radius 99 gives a tent from 1 up to 100 and back, summing to 100 * 100 = 10000, so the
    // centre is 100/10000 = 0.01 and each end 1/10000; larger radii must give the same weights.
    for (float r : {99.0f, 100.0f, 1e6f}) {
        const TTentKernel big = BuildTentKernel(r);
        EXPECT_EQ(big.KS, 99) << r;
        EXPECT_NEAR(big(0), 0.01f, 1e-7) << r;
        EXPECT_NEAR(big(-99), 0.0001f, 1e-8) << r;
        EXPECT_EQ(big.Weights, BuildTentKernel(99.0f).Weights) << r;
    }
    // Zero and negative radii fall back to the radius 1 kernel.
    for (float r : {0.0f, -3.0f})
        EXPECT_EQ(BuildTentKernel(r).Weights, one.Weights) << r;
}

TEST(TentBlur, HandWorkedRowRoundsHalfToEven) {
    // Radius 1 (1/4, 1/2, 1/4) on one row 0 2 0 6 0; the column pass of a single row
    // gives the row sums back: 0.5 -> 0, 1, 2, 3, 1.5 -> 2.
    TBitmap32 b = BitmapOf({{Gray(0, 9), Gray(2, 8), Gray(0, 7), Gray(6, 6), Gray(0, 5)}});
    TentBlur(b, 1.0f);
    EXPECT_TRUE(
        SameBitmap(b, BitmapOf({{Gray(0, 9), Gray(1, 8), Gray(2, 7), Gray(3, 6), Gray(2, 5)}})));
}

TEST(TentBlur, SmallestRadiusOnASingleWhitePixel) {
    TBitmap32 b(5, 5, Color32(0, 0, 0, 0));
    b.SetPixel(2, 2, Color32(255, 255, 255, 0));
    TentBlur(b, 0.01f);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            // d is the Manhattan distance from the centre. The centre gets 255 * 0.9806^2 ≈ 245.2,
            // giving 245. Direct neighbours get 255 * 0.9806 * 0.0097 ≈ 2.43, giving 2. Diagonals
            // get 255 * 0.0097^2 ≈ 0.02, giving 0.
            const int d = std::abs(x - 2) + std::abs(y - 2);
            const bool diagonal = std::abs(x - 2) == 1 && std::abs(y - 2) == 1;
            const unsigned v = d == 0 ? 245 : (d == 1 ? 2 : 0);
            EXPECT_EQ(b.Pixel(x, y), Color32(v, v, v, 0))
                << x << "," << y << (diagonal ? " diagonal" : "");
        }
}

TEST(TentBlur, UniformStaysUniformAndAlphaIsKept) {
    for (float r : {0.01f, 1.0f, 3.3f, 50.0f}) {
        // Colour is the same everywhere but alpha varies per pixel, so the output must equal the
        // input at every radius.
        TBitmap32 b(9, 7, Color32(13, 200, 255));
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 9; ++x)
                b.SetPixel(x, y, Color32(13, 200, 255, (x * 37 + y * 11) & 0xFF));
        const TBitmap32 before = b;
        TentBlur(b, r);
        EXPECT_TRUE(SameBitmap(b, before)) << r;
    }
    // With one pixel every clamped sample is that pixel, whatever the radius.
    TBitmap32 one(1, 1, Color32(1, 2, 3, 4));
    TentBlur(one, 10.0f);
    EXPECT_EQ(one.Pixel(0, 0), Color32(1, 2, 3, 4));
    TBitmap32 empty;
    TentBlur(empty, 2.0f);
    EXPECT_TRUE(empty.Empty());
}

TEST(TentBlur, MatchesThePlainTwoPassSums) {
    const TBitmap32 src = RandomBitmap(211, 400, 21); // split over threads
    for (float r : {0.01f, 2.0f, 3.7f}) {
        TBitmap32 b = src;
        TentBlur(b, r);
        // Exact equality with Reference means the threaded blur must sum in the same order and
        // round the same way.
        EXPECT_TRUE(SameBitmap(b, Reference(src, r))) << r;
    }
    const TBitmap32 tall = RandomBitmap(3, 300, 22); // kernel wider than the image
    TBitmap32 t = tall;
    TentBlur(t, 20.0f);
    EXPECT_TRUE(SameBitmap(t, Reference(tall, 20.0f)));
}

TEST(TentBlur, RadiusLimits) {
    const TBitmap32 src = RandomBitmap(30, 20, 23);
    auto blurred = [&](float r) {
        TBitmap32 b = src;
        TentBlur(b, r);
        return b;
    };
    // The radius clamps at 99, and radii of 0 and below act as 1.
    EXPECT_TRUE(SameBitmap(blurred(99.0f), blurred(100.0f)));
    EXPECT_TRUE(SameBitmap(blurred(0.0f), blurred(1.0f)));
    EXPECT_TRUE(SameBitmap(blurred(-4.0f), blurred(1.0f)));
}

} // namespace
} // namespace vz
