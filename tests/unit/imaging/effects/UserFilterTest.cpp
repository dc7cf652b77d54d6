/*
 * Checks TUserFilter, which loads a numbered entry from the 3x3 or 5x5 kernel table and convolves
 * a bitmap with it. The tests cover hand-worked pixels, uniform images, bitmaps too small for the
 * kernel, and an exact comparison of every table entry with Reference. Reference is a plain
 * integer convolution of the inner pixels. Pixels within N/2 of an edge keep their values, and
 * every pixel keeps its alpha. Load3x3 and Load5x5 choose which kernel Apply uses, and kNoKernel
 * sets the filter back to none.
 */
#include "imaging/effects/UserFilter.h"

#include "imaging/core/ImageError.h"
#include "unit/imaging/effects/EffectTestSupport.h"

namespace vz {
namespace {

using test::Gray;
using test::RandomBitmap;
using test::SameBitmap;

// The bitmap is taken by value, so the caller's copy is not changed; five picks the 5x5 table.
TBitmap32 Filtered(TBitmap32 b, bool five, int number) {
    TUserFilter f;
    if (five)
        f.Load5x5(number);
    else
        f.Load3x3(number);
    f.Apply(b);
    return b;
}

// Straightforward convolution of the inner pixels, for comparison with the
// vectorised, threaded one.
template <int N> TBitmap32 Reference(const TBitmap32& src, const TKernel<N>& k) {
    TBitmap32 out = src;
    const int h = N / 2;
    // A bitmap narrower or shorter than the kernel comes back unchanged, as
    // TooSmallBitmapsUnchanged expects of the real filter.
    if (src.Width() < N || src.Height() < N) return out;
    for (int y = h; y < src.Height() - h; ++y)
        for (int x = h; x < src.Width() - h; ++x) {
            int s[3] = {0, 0, 0};
            for (int i = 0; i < N; ++i)
                for (int j = 0; j < N; ++j) {
                    // Coefficients are row-major, with i the kernel row and j the column, centred
                    // on (x, y).
                    const TColor32 p = src.Pixel(x + j - h, y + i - h);
                    const int c = k.Coefficients[i * N + j];
                    s[0] += c * int(RedOf(p));
                    s[1] += c * int(GreenOf(p));
                    s[2] += c * int(BlueOf(p));
                }
            for (int& v : s)
                v = std::clamp(v / k.Divisor, 0, 255);
            // Alpha comes from the source pixel at the centre and is never convolved.
            out.SetPixel(x, y, Color32(s[0], s[1], s[2], AlphaOf(src.Pixel(x, y))));
        }
    return out;
}

TEST(UserFilter, NewFilterAndLoading) {
    TUserFilter f;
    // A new filter is none with a 3x3 kernel, and applying it changes nothing.
    EXPECT_TRUE(f.IsNone);
    EXPECT_FALSE(f.Use5x5);
    TBitmap32 b = RandomBitmap(9, 9, 1);
    const TBitmap32 before = b;
    f.Apply(b);
    EXPECT_TRUE(SameBitmap(b, before));

    f.Load5x5(1);
    EXPECT_TRUE(f.Use5x5);
    EXPECT_FALSE(f.IsNone);
    // Index 12 is the centre of the 25 coefficients, and index 4 the centre of the 9 used below.
    EXPECT_EQ(f.Kernel5.Coefficients[12], -20);
    EXPECT_EQ(f.Kernel5.Divisor, 8);
    f.Load3x3(22);
    EXPECT_FALSE(f.Use5x5);
    EXPECT_EQ(f.Kernel3.Coefficients[4], 16);
    EXPECT_EQ(f.Kernel3.Divisor, 32);
    // Loading kNoKernel marks the filter as none, zeroes the 3x3 coefficients and sets the divisor
    // to 1, and Apply again leaves the bitmap alone.
    f.Load3x3(kNoKernel);
    EXPECT_TRUE(f.IsNone);
    EXPECT_EQ(f.Kernel3.Divisor, 1);
    for (int c : f.Kernel3.Coefficients)
        EXPECT_EQ(c, 0);
    f.Apply(b);
    EXPECT_TRUE(SameBitmap(b, before));

    // Numbers outside the tables throw EImageError rather than loading anything.
    EXPECT_THROW(f.Load3x3(23), EImageError);
    EXPECT_THROW(f.Load3x3(-1), EImageError);
    EXPECT_THROW(f.Load5x5(6), EImageError);
}

TEST(UserFilter, HandWorked3x3) {
    // red 10 20 30 / 40 52 60 / 70 80 90, green all 100, blue a lone 255 in the middle
    TBitmap32 b(3, 3);
    const int red[9] = {10, 20, 30, 40, 52, 60, 70, 80, 90};
    for (int i = 0; i < 9; ++i)
        b.SetPixel(i % 3, i / 3, Color32(red[i], 100, i == 4 ? 255 : 0, i == 4 ? 0 : 200));
    const TBitmap32 before = b;

    // Sharpen Classic: (16 * centre - neighbours) div 8
    TBitmap32 sharp = Filtered(b, false, 3);
    // Red works out as (16 * 52 - 400) / 8 = 432 / 8 = 54, and green as (1600 - 800) / 8 = 100.
    EXPECT_EQ(sharp.Pixel(1, 1), Color32(54, 100, 255, 0)); // blue 510 clamps, alpha 0 kept
    for (int i = 0; i < 9; ++i)
        if (i != 4) {
            EXPECT_EQ(sharp.Pixel(i % 3, i / 3), before.Pixel(i % 3, i / 3)) << "border " << i;
        }

    // Sobel Hor.: 10 + 40 + 30 - 70 - 160 - 90 < 0 clamps to 0
    EXPECT_EQ(Filtered(b, false, 12).Pixel(1, 1), Color32(0, 0, 0, 0));

    // Sharpen Directional: -3 (a + d + g) + (c + f + i) + 16 e, div 10, truncated
    TBitmap32 d(3, 3, Gray(10));
    for (int y = 0; y < 3; ++y)
        d.SetPixel(2, y, Gray(20));
    d.SetPixel(1, 1, Gray(21));
    // The sum is -3 * 30 + 60 + 16 * 21 = 306, which truncates to 30.
    EXPECT_EQ(Filtered(d, false, 20).Pixel(1, 1), Gray(30)); // 306 div 10
}

TEST(UserFilter, HandWorked5x5) {
    TBitmap32 b(5, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            b.SetPixel(x, y, Color32(x + 10 * y, 2 * (x + 10 * y), 7, 99));
    // Vibrate Classic: (p(x-2, y-2) + p(x+2, y-1) + p(x-2, y+2)) div 3 = (0 + 14 + 40) div 3
    const TBitmap32 v = Filtered(b, true, 3);
    // The three taps are (0,0), (4,1) and (0,4), with red 0, 14 and 40. That gives 54 / 3 = 18,
    // green 108 / 3 = 36, and blue 21 / 3 = 7.
    EXPECT_EQ(v.Pixel(2, 2), Color32(18, 36, 7, 99));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            if (x != 2 || y != 2) {
                EXPECT_EQ(v.Pixel(x, y), b.Pixel(x, y));
            }

    // Double Vision divides by -7: a sum of -700 + 5 * 7 gives 95, a positive one 0.
    TBitmap32 dv(5, 5, Gray(100));
    dv.SetPixel(2, 2, Gray(107));
    EXPECT_EQ(Filtered(dv, true, 2).Pixel(2, 2), Gray(95));
    TBitmap32 spot(5, 5, Gray(0));
    spot.SetPixel(2, 2, Gray(255));
    EXPECT_EQ(Filtered(spot, true, 2).Pixel(2, 2), Gray(0));
}

TEST(UserFilter, UniformImages) {
    const TBitmap32 uniform(7, 6, Gray(100, 33));
    struct {
        bool Five;
        int Number;
        unsigned Inner;
    } cases[] = {
        {false, 6, 100}, {false, 7, 100}, {false, 17, 100}, {false, 21, 100}, {false, 22, 100},
        {true, 0, 100},  {true, 5, 100},  {true, 2, 100},   {false, 1, 100},  {false, 0, 0},
    };
    for (const auto& c : cases) {
        const TBitmap32 r = Filtered(uniform, c.Five, c.Number);
        // edge is the kernel's half-width: pixels nearer the border than this must stay 100.
        const int edge = c.Five ? 2 : 1;
        for (int y = 0; y < r.Height(); ++y)
            for (int x = 0; x < r.Width(); ++x) {
                const bool inner =
                    x >= edge && y >= edge && x < r.Width() - edge && y < r.Height() - edge;
                EXPECT_EQ(r.Pixel(x, y), Gray(inner ? c.Inner : 100, 33))
                    << (c.Five ? "5x5 #" : "3x3 #") << c.Number << " at " << x << "," << y;
            }
    }
}

TEST(UserFilter, TooSmallBitmapsUnchanged) {
    const TBitmap32 two = RandomBitmap(2, 2, 3), four = RandomBitmap(4, 4, 4),
                    thin = RandomBitmap(9, 2, 5);
    // 2x2 and 9x2 are too small for every 3x3 kernel, and 2x2 and 4x4 for every 5x5 one.
    for (int n = 0; n < kKernel3Count; ++n) {
        EXPECT_TRUE(SameBitmap(Filtered(two, false, n), two)) << n;
        EXPECT_TRUE(SameBitmap(Filtered(thin, false, n), thin)) << n;
    }
    for (int n = 0; n < kKernel5Count; ++n) {
        EXPECT_TRUE(SameBitmap(Filtered(two, true, n), two)) << n;
        EXPECT_TRUE(SameBitmap(Filtered(four, true, n), four)) << n;
    }
    TBitmap32 empty;
    TUserFilter f;
    // Applying a loaded kernel to an empty bitmap must leave it empty.
    f.Load3x3(7);
    f.Apply(empty);
    EXPECT_TRUE(empty.Empty());
}

TEST(UserFilter, EveryEntryMatchesPlainConvolution) {
    const TBitmap32 src = RandomBitmap(333, 900, 11); // split over threads
    // Every entry of both tables must match Reference exactly.
    for (int n = 0; n < kKernel3Count; ++n)
        EXPECT_TRUE(SameBitmap(Filtered(src, false, n), Reference(src, Kernel3Entry(n))))
            << "3x3 #" << n;
    for (int n = 0; n < kKernel5Count; ++n)
        EXPECT_TRUE(SameBitmap(Filtered(src, true, n), Reference(src, Kernel5Entry(n))))
            << "5x5 #" << n;
}

} // namespace
} // namespace vz
