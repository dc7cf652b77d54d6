/*
 * These tests check QuantizeTo256Colors, which reduces a picture to 8 bits with a palette of at
 * most 256 entries. A noisy, photo-like picture must use most of the palette. Dithering must keep
 * the 8 x 8 block averages within one level even where single pixels differ. A picture with
 * exactly 256 colours must come back exact. A flat picture yields a single entry, and an empty
 * picture stays empty.
 */
#include "imaging/files/ColorQuantizer.h"

#include "unit/imaging/files/AdaTestPictures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace vz;
using namespace vz::adatest;

namespace {

// A picture with the character of a photo: smooth light, a few objects, sensor noise.
TPicture PhotoLike(int width, int height) {
    TPicture p;
    p.SetSize(TPixelFormat::Bit24, width, height);
    // A fixed seed makes the noise, and so the picture, the same on every run.
    std::uint32_t seed = 12345;
    auto noise = [&] {
        seed = seed * 1103515245u + 12345u;
        // (seed >> 16) % 9 - 4 gives noise from -4 to +4.
        return int((seed >> 16) % 9) - 4;
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double r = 90 + 120 * x / double(width), g = 60 + 150 * y / double(height),
                   b = 140 + 60 * std::sin(x * 0.05) * std::cos(y * 0.07);
            const double dx = x - width * 0.6, dy = y - height * 0.4;
            // The ball is centred at 0.6 of the width and 0.4 of the height, with a radius of a
            // quarter of the height.
            if (dx * dx + dy * dy < (height * 0.25) * (height * 0.25)) // a red ball
                r = 220 - dx, g = 40 + dy * 0.5, b = 30;
            if (x < width / 5) r *= 0.4, g *= 0.4, b *= 0.5; // a shadow
            std::uint8_t* d = p.ScanLine(y) + 3 * x;
            // Bytes are stored blue, green, red.
            d[0] = std::uint8_t(std::clamp(int(b) + noise(), 0, 255));
            d[1] = std::uint8_t(std::clamp(int(g) + noise(), 0, 255));
            d[2] = std::uint8_t(std::clamp(int(r) + noise(), 0, 255));
        }
    return p;
}

// Mean over 8 x 8 blocks of the difference of the blocks' average colours.
double BlockAverageError(const TPicture& a, const TPicture& b) {
    double sum = 0;
    int n = 0;
    // Partial blocks at the right and bottom are skipped. A 240 x 160 picture gives 30 x 20 blocks
    // and three channels each, so n = 1800.
    for (int by = 0; by + 8 <= a.Height; by += 8)
        for (int bx = 0; bx + 8 <= a.Width; bx += 8)
            for (int shift = 0; shift <= 16; shift += 8) {
                double sa = 0, sb = 0;
                for (int y = by; y < by + 8; ++y)
                    for (int x = bx; x < bx + 8; ++x) {
                        sa += (PicturePixel(a, x, y) >> shift) & 0xFF;
                        sb += (PicturePixel(b, x, y) >> shift) & 0xFF;
                    }
                // The sums are divided by 64, which makes this the difference of the block
                // averages.
                sum += std::abs(sa - sb) / 64;
                ++n;
            }
    return sum / n;
}

} // namespace

TEST(ColorQuantizer, ManyColoursBecomeAnOptimisedDitheredPalette) {
    const TPicture photo = PhotoLike(240, 160);
    const TPicture q = QuantizeTo256Colors(photo);
    ASSERT_EQ(q.PixelFormat, TPixelFormat::Bit8);
    ASSERT_EQ(q.Width, 240);
    ASSERT_EQ(q.Height, 160);
    ASSERT_LE(q.Palette.size(), 256u);
    ASSERT_GT(q.Palette.size(), 200u); // the palette is used, not a fixed handful
    for (std::uint8_t index : q.Data)
        ASSERT_LT(index, q.Palette.size());

    const TDifference d = Compare(q, photo);
    EXPECT_LT(d.Mean, 4.0);
    // Error diffusion keeps the local average: blocks are close although pixels are not.
    EXPECT_LT(BlockAverageError(q, photo), 1.0);
}

TEST(ColorQuantizer, AFewColoursStayExact) {
    TPicture p;
    p.SetSize(TPixelFormat::Bit32, 20, 20);
    for (int i = 0; i < 400; ++i) {
        // 400 pixels cycle through c = 0..255, so c alone keeps the colours distinct. c*3 wraps
        // within a byte, and every pixel has alpha 17.
        const int c = i % 256; // exactly 256 colours
        p.Data[4 * i] = std::uint8_t(c), p.Data[4 * i + 1] = std::uint8_t(c * 3);
        p.Data[4 * i + 2] = std::uint8_t(255 - c), p.Data[4 * i + 3] = 17;
    }
    const TPicture q = QuantizeTo256Colors(p);
    EXPECT_EQ(q.Palette.size(), 256u);
    EXPECT_EQ(Compare(q, p).Max, 0);

    TPicture flat;
    flat.SetSize(TPixelFormat::Bit24, 3, 3);
    const TPicture one = QuantizeTo256Colors(flat);
    // An all-zero 3 x 3 picture yields a single palette entry, 0xFF000000.
    EXPECT_EQ(one.Palette, std::vector<TColor32>{0xFF000000u});
    EXPECT_TRUE(QuantizeTo256Colors(TPicture{}).Empty());
}
