/*
 * Tests ApplyPixelEffect's per-pixel colour effects and the helpers behind them. Hand-worked
 * single pixels fix each effect's rule, including clamping, truncation and the input's alpha being
 * kept. A 640 x 480 bitmap then checks that the whole-bitmap driver gives the same bytes as the
 * matching Pixel* function applied in row order with each pixel's alpha put back. Further tests
 * cover the RGBToHSL and HSLToRGB round trip, GammaLevel, AutoEnhance's curve, the grain effects'
 * use of the shared random seed, and empty bitmaps.
 */
#include "imaging/effects/PixelEffects.h"

#include "imaging/core/Random.h"
#include "unit/imaging/effects/EffectTestSupport.h"

#include <functional>
#include <string>

namespace vz {
namespace {

using test::BitmapOf;
using test::Gray;
using test::RandomBitmap;
using test::SameBitmap;

// One hand-worked pixel. Name is printed on failure. P1 to P3 are passed straight to
// ApplyPixelEffect, and their meaning depends on Effect; Tint, for instance, passes its colour as
// a double in P1.
struct TPixelCase {
    std::string Name;
    TPixelEffect Effect;
    double P1, P2, P3;
    TColor32 In;
    TColor32 Expected; // alpha included: the driver keeps the input's
};

// Values worked out by hand from the effect rules.
const TPixelCase kPixelCases[] = {
    {"contrast 255 doubles the distance, clamped", TPixelEffect::Contrast, 255, 0, 0,
     Color32(200, 100, 127), Color32(255, 73, 127)},
    {"contrast -255 gives 127", TPixelEffect::Contrast, -255, 0, 0, Color32(0, 255, 30),
     Color32(127, 127, 127)},
    {"contrast 100", TPixelEffect::Contrast, 100, 0, 0, Color32(200, 50, 128),
     Color32(228, 20, 128)},
    {"contrast -100 truncates toward zero", TPixelEffect::Contrast, -100, 0, 0, Color32(200, 50, 0),
     Color32(172, 80, 49)},
    {"contrast 0 changes nothing", TPixelEffect::Contrast, 0, 0, 0, Color32(1, 128, 254),
     Color32(1, 128, 254)},
    {"rgb shifts clamp", TPixelEffect::RGB, 10, -20, 300, Color32(250, 10, 100),
     Color32(255, 0, 255)},
    {"negative", TPixelEffect::Negative, 0, 0, 0, Color32(1, 2, 3, 77), Color32(254, 253, 252, 77)},
    {"negative keeps alpha 0", TPixelEffect::Negative, 0, 0, 0, 0x00FF0000u, 0x0000FFFFu},
    {"swap red and blue", TPixelEffect::SwapChannels, 0, 0, 0, Color32(1, 2, 3, 9),
     Color32(3, 2, 1, 9)},
    {"posterize 2: 255 stays, 1 -> 0, 3 -> 4", TPixelEffect::Posterize, 2, 0, 0, Color32(255, 1, 3),
     Color32(255, 0, 4)},
    {"posterize 50: halves to even", TPixelEffect::Posterize, 50, 0, 0, Color32(75, 125, 24),
     Color32(100, 100, 0)},
    {"posterize 1 changes nothing", TPixelEffect::Posterize, 1, 0, 0, Color32(7, 99, 201),
     Color32(7, 99, 201)},
    {"solarize 0 keeps mean 0", TPixelEffect::Solarize, 0, 0, 0, Color32(2, 0, 0),
     Color32(2, 0, 0)},
    {"solarize 0 inverts mean 1", TPixelEffect::Solarize, 0, 0, 0, Color32(3, 0, 0),
     Color32(252, 255, 255)},
    {"solarize 255 inverts nothing", TPixelEffect::Solarize, 255, 0, 0, Color32(255, 255, 255),
     Color32(255, 255, 255)},
    {"solarize keeps alpha", TPixelEffect::Solarize, 100, 0, 0, Color32(10, 10, 10, 5),
     Color32(10, 10, 10, 5)},
    {"gamma 2 maps 128 to 64", TPixelEffect::Gamma, 2.0, 0, 0, Color32(128, 0, 255),
     Color32(64, 0, 255)},
    {"gamma 0.5 maps 64 to 128", TPixelEffect::Gamma, 0.5, 0, 0, Color32(64, 1, 255),
     Color32(128, 16, 255)},
    {"tint multiplies", TPixelEffect::Tint, double(Color32(255, 128, 0)), 0, 0,
     Color32(200, 200, 200, 3), Color32(200, 100, 0, 3)},
    {"grayscale of white stays white", TPixelEffect::Grayscale, 0, 0, 0, Color32(255, 255, 255),
     Color32(255, 255, 255)},
    {"grayscale of black is 29", TPixelEffect::Grayscale, 0, 0, 0, Color32(0, 0, 0, 0),
     Color32(29, 29, 29, 0)},
    {"grayscale lifts lightness", TPixelEffect::Grayscale, 0, 0, 0, Color32(100, 150, 50),
     Gray(129)},
    {"sepia of black", TPixelEffect::Sepia, 0, 0, 0, Color32(0, 0, 0), Color32(33, 29, 25)},
    {"hue +1/3 turn: red to green", TPixelEffect::HSL, 21845, 0, 0, Color32(255, 0, 0),
     Color32(0, 255, 0)},
    {"hue +1/2 turn: red to cyan", TPixelEffect::HSL, 32767, 0, 0, Color32(255, 0, 0),
     Color32(0, 255, 255)},
    {"lightness +3277 on gray 100", TPixelEffect::HSL, 0, 0, 3277, Gray(100), Gray(126)},
    {"saturation to 0", TPixelEffect::HSL, 0, -32768, 0, Color32(200, 100, 100), Gray(150)},
    {"all three shifts", TPixelEffect::HSL, 3000, -5000, 2000, Color32(10, 200, 60),
     Color32(30, 211, 127)},
    {"hsl round trip", TPixelEffect::HSL, 0, 0, 0, Color32(10, 200, 60, 0),
     Color32(10, 200, 60, 0)},
    {"colour noise 1 changes nothing", TPixelEffect::ColorNoise, 1, 0, 0, Color32(0, 128, 255),
     Color32(0, 128, 255)},
    {"mono noise 1 changes nothing", TPixelEffect::MonoNoise, 1, 0, 0, Color32(0, 128, 255),
     Color32(0, 128, 255)},
};

// Worked example: contrast 255 doubles each channel's distance from 127, so 200 gives 127 + 2 * 73
// = 273, which clamps to 255, and 100 gives 127 - 2 * 27 = 73.
TEST(PixelEffects, HandWorkedPixels) {
    for (const auto& c : kPixelCases) {
        TBitmap32 b(1, 1, c.In);
        ApplyPixelEffect(b, c.P1, c.P2, c.P3, c.Effect);
        EXPECT_EQ(b.Pixel(0, 0), c.Expected) << c.Name << std::hex << " got " << b.Pixel(0, 0);
    }
}

// H, S and L run from 0 to 1 with hue measured in turns, so green is 2/6 and blue 4/6. Magenta's
// hue would come out negative and must wrap to 5/6.
TEST(PixelEffects, ColourModel) {
    struct {
        TColor32 In;
        float H, S, L;
    } cases[] = {
        {Color32(255, 0, 0), 0.0f, 1.0f, 0.5f},
        {Color32(0, 255, 0), 2.0f / 6.0f, 1.0f, 0.5f},
        {Color32(0, 0, 255), 4.0f / 6.0f, 1.0f, 0.5f},
        {Color32(255, 0, 255), 5.0f / 6.0f, 1.0f, 0.5f}, // negative hue wraps
        {Gray(51), 0.0f, 0.0f, 0.2f},
    };
    for (const auto& c : cases) {
        const THSL hsl = RGBToHSL(c.In);
        EXPECT_NEAR(hsl.H, c.H, 1e-6) << std::hex << c.In;
        EXPECT_NEAR(hsl.S, c.S, 1e-6) << std::hex << c.In;
        EXPECT_NEAR(hsl.L, c.L, 1e-6) << std::hex << c.In;
        // The round trip comes back with alpha 255, hence the OR with the top byte.
        EXPECT_EQ(HSLToRGB(hsl), c.In | 0xFF000000u);
    }
    // The back conversion wraps any hue.
    EXPECT_EQ(HSLToRGB({1.0f + 1.0f / 3.0f, 1.0f, 0.5f}), Color32(0, 255, 0));
    EXPECT_EQ(HSLToRGB({-2.0f / 3.0f, 1.0f, 0.5f}), Color32(0, 255, 0));
}

// Gamma 1 leaves every level from 0 to 255 as it is. Inputs outside the byte range are held to it,
// and small results truncate: level 1 at gamma 5 gives 0.
TEST(PixelEffects, GammaLevelRules) {
    for (int c = 0; c < 256; ++c)
        EXPECT_EQ(GammaLevel(c, 1.0), c);
    EXPECT_EQ(GammaLevel(128, 2.0), 64);
    EXPECT_EQ(GammaLevel(0, 0.1), 0);
    EXPECT_EQ(GammaLevel(300, 2.0), 255); // above 255 read as 255
    EXPECT_EQ(GammaLevel(-5, 0.5), 0);
    EXPECT_EQ(GammaLevel(1, 5.0), 0);
}

TEST(PixelEffects, AutoEnhanceCurve) {
    // C -> GammaLevel(255 - GammaLevel(255 - C, 1.544), 1.544)
    const struct {
        int In, Out;
    } cases[] = {{0, 0}, {1, 0}, {64, 53}, {128, 134}, {200, 219}, {255, 255}};
    for (const auto& c : cases) {
        // Alpha 42 checks that AutoEnhance keeps alpha, and PixelAutoEnhance must map the same
        // gray to the same level.
        TBitmap32 b(1, 1, Color32(c.In, c.In, c.In, 42));
        AutoEnhance(b);
        EXPECT_EQ(b.Pixel(0, 0), Color32(c.Out, c.Out, c.Out, 42)) << c.In;
        EXPECT_EQ(PixelAutoEnhance(Gray(c.In)), Gray(c.Out)) << c.In;
    }
}

// The whole-bitmap paths (tables, shortcuts, threads) give exactly the per-pixel
// results in row order, with each pixel's own alpha.
TEST(PixelEffects, DriverMatchesPerPixelFunctions) {
    struct TCase {
        TPixelEffect Effect;
        double P1, P2, P3;
        // The per-pixel reference. The loop keeps only its colour bits and puts back the source
        // pixel's alpha.
        std::function<TColor32(TColor32)> Pixel;
    };
    const TCase cases[] = {
        {TPixelEffect::HSL, 1200, -700, 900,
         [](TColor32 p) { return PixelHSL(p, 1200, -700, 900); }},
        {TPixelEffect::HSL, -32768, 32767, -32768,
         [](TColor32 p) { return PixelHSL(p, -32768, 32767, -32768); }},
        {TPixelEffect::HSL, 500, -32767, 1000,
         [](TColor32 p) { return PixelHSL(p, 500, -32767, 1000); }},
        {TPixelEffect::HSL, 0, -32768, -4000,
         [](TColor32 p) { return PixelHSL(p, 0, -32768, -4000); }},
        {TPixelEffect::Contrast, -77, 0, 0, [](TColor32 p) { return PixelContrast(p, -77); }},
        {TPixelEffect::Contrast, 180, 0, 0, [](TColor32 p) { return PixelContrast(p, 180); }},
        {TPixelEffect::RGB, -30, 40, 255, [](TColor32 p) { return PixelRGB(p, -30, 40, 255); }},
        {TPixelEffect::Negative, 0, 0, 0, [](TColor32 p) { return PixelNegative(p); }},
        {TPixelEffect::SwapChannels, 0, 0, 0, [](TColor32 p) { return PixelSwapChannels(p); }},
        {TPixelEffect::Grayscale, 0, 0, 0, [](TColor32 p) { return PixelGrayscale(p); }},
        {TPixelEffect::Sepia, 0, 0, 0, [](TColor32 p) { return PixelSepia(p); }},
        {TPixelEffect::Posterize, 37, 0, 0, [](TColor32 p) { return PixelPosterize(p, 37); }},
        {TPixelEffect::Solarize, 0, 0, 0, [](TColor32 p) { return PixelSolarize(p, 0); }},
        {TPixelEffect::Solarize, 128, 0, 0, [](TColor32 p) { return PixelSolarize(p, 128); }},
        {TPixelEffect::Gamma, 1.544, 0, 0, [](TColor32 p) { return PixelGamma(p, 1.544); }},
        {TPixelEffect::Gamma, 0.1, 0, 0, [](TColor32 p) { return PixelGamma(p, 0.1); }},
        {TPixelEffect::Tint, double(0xFF20A0E0u), 0, 0,
         [](TColor32 p) { return PixelTint(p, 0xFF20A0E0u); }},
    };
    const TBitmap32 source = RandomBitmap(640, 480, 7); // big enough to be split over threads
    for (const auto& c : cases) {
        TBitmap32 actual = source;
        ApplyPixelEffect(actual, c.P1, c.P2, c.P3, c.Effect);
        TBitmap32 expected = source;
        for (int y = 0; y < source.Height(); ++y)
            for (int x = 0; x < source.Width(); ++x) {
                const TColor32 p = source.Pixel(x, y);
                // The driver is expected to keep each pixel's input alpha whatever the Pixel*
                // function returns, so only the low 24 bits come from the reference.
                expected.SetPixel(x, y, (c.Pixel(p) & 0x00FFFFFFu) | (p & 0xFF000000u));
            }
        EXPECT_TRUE(SameBitmap(actual, expected)) << "effect " << int(c.Effect) << " P1 " << c.P1;
    }
    // AutoEnhance: four per-pixel steps, alpha back at the end.
    TBitmap32 actual = source;
    AutoEnhance(actual);
    // Checks every 7th row and every 5th column, which keeps the loop short on 640 x 480.
    for (int y = 0; y < source.Height(); y += 7)
        for (int x = 0; x < source.Width(); x += 5) {
            const TColor32 p = source.Pixel(x, y);
            const TColor32 steps =
                PixelGamma(PixelNegative(PixelGamma(PixelNegative(p), 1.544)), 1.544);
            ASSERT_EQ(actual.Pixel(x, y), (steps & 0x00FFFFFFu) | (p & 0xFF000000u));
        }
}

// A row of all 256 grays, each with alpha equal to its level. HSL with no shifts must return them
// unchanged, and Grayscale must keep them gray, never darker, with their alpha.
TEST(PixelEffects, EveryGrayIsAGrayAfterEachGrayEffect) {
    TBitmap32 b(256, 1);
    for (int v = 0; v < 256; ++v)
        b.SetPixel(v, 0, Gray(v, v));
    const TBitmap32 grays = b;
    ApplyPixelEffect(b, 0, 0, 0, TPixelEffect::HSL);
    EXPECT_TRUE(SameBitmap(b, grays)); // no shift: grays come back unchanged
    ApplyPixelEffect(b, 0, 0, 0, TPixelEffect::Grayscale);
    for (int v = 0; v < 256; ++v) {
        const TColor32 p = b.Pixel(v, 0);
        EXPECT_TRUE(RedOf(p) == GreenOf(p) && GreenOf(p) == BlueOf(p)) << v;
        EXPECT_GE(RedOf(p), unsigned(v));
        EXPECT_EQ(AlphaOf(p), unsigned(v));
    }
}

// The grain effects draw red, green, blue (colour) or two draws (mono) per pixel,
// pixel after pixel in row order, from the shared generator.
TEST(PixelEffects, GrainFollowsTheSharedSequence) {
    std::uint32_t seed = 2024;
    // Restates the shared generator: the seed becomes seed * 134775813 + 1 mod 2^32, and draw(n)
    // is the high 32 bits of seed * n, so it falls in 0..n-1 and is 0 for n = 0.
    auto draw = [&seed](std::uint32_t n) {
        seed = seed * 134775813u + 1u;
        return int((std::uint64_t(seed) * n) >> 32);
    };
    const TBitmap32 source = BitmapOf({{Color32(0, 128, 255), Color32(10, 20, 30, 0)},
                                       {Color32(250, 5, 128, 9), Color32(128, 128, 128)}});
    // Volume 0 makes every draw and offset 0. Volume 3 shows that volume / 2 truncates to 1.
    for (int volume : {0, 2, 3, 100, 255}) {
        seed = 2024;
        TBitmap32 colour = source;
        TBitmap32 expected = source;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) {
                const TColor32 p = source.Pixel(x, y);
                // The red, green and blue draws are taken in that order, each offset by -volume /
                // 2 so the noise is centred on the pixel's value.
                const int r = std::clamp(int(RedOf(p)) + draw(volume) - volume / 2, 0, 255);
                const int g = std::clamp(int(GreenOf(p)) + draw(volume) - volume / 2, 0, 255);
                const int b = std::clamp(int(BlueOf(p)) + draw(volume) - volume / 2, 0, 255);
                expected.SetPixel(x, y, Color32(r, g, b, AlphaOf(p)));
            }
        SetRandomSeed(2024);
        ApplyPixelEffect(colour, volume, 0, 0, TPixelEffect::ColorNoise);
        EXPECT_TRUE(SameBitmap(colour, expected)) << "colour " << volume;
        // The seed left behind must match the restatement, so colour noise draws exactly three
        // times per pixel.
        EXPECT_EQ(RandomSeed(), seed) << "colour " << volume;

        seed = 2024;
        TBitmap32 mono = source;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) {
                const TColor32 p = source.Pixel(x, y);
                // The first draw gets its own statement because, inside a single expression, C++
                // would not fix which of the two draws runs first. The difference n is added to
                // all three channels.
                const int first = draw(volume);
                const int n = first - draw(volume / 2);
                expected.SetPixel(x, y,
                                  Color32(std::clamp(int(RedOf(p)) + n, 0, 255),
                                          std::clamp(int(GreenOf(p)) + n, 0, 255),
                                          std::clamp(int(BlueOf(p)) + n, 0, 255), AlphaOf(p)));
            }
        SetRandomSeed(2024);
        ApplyPixelEffect(mono, volume, 0, 0, TPixelEffect::MonoNoise);
        EXPECT_TRUE(SameBitmap(mono, expected)) << "mono " << volume;
        // Mono noise must leave the seed two draws per pixel further on.
        EXPECT_EQ(RandomSeed(), seed) << "mono " << volume;
    }
}

TEST(PixelEffects, GrainByHand) {
    // Seed 0: the first draw comes from seed 1, the second from 134775814.
    SetRandomSeed(0);
    // Colour noise with volume 100 on gray 100 draws three times, once for each channel.
    TBitmap32 b(1, 1, Color32(100, 100, 100));
    ApplyPixelEffect(b, 100, 0, 0, TPixelEffect::ColorNoise);
    // draws 0, 3, and from seed 134775814 * 134775813 + 1 (mod 2^32) = 3698175007: 86;
    // each offset by -(100 shr 1)
    EXPECT_EQ(b.Pixel(0, 0), Color32(50, 53, 136));
}

// Every effect up to MonoNoise, and AutoEnhance, must accept an empty bitmap without failing or
// giving it pixels.
TEST(PixelEffects, EmptyBitmapAndOutOfRangeLevels) {
    TBitmap32 empty;
    for (int e = 0; e <= int(TPixelEffect::MonoNoise); ++e)
        ApplyPixelEffect(empty, 3, 3, 3, TPixelEffect(e));
    EXPECT_TRUE(empty.Empty());
    AutoEnhance(empty);
    // A posterize level below 1 would divide by zero; it acts as 1.
    TBitmap32 b(1, 1, Color32(7, 8, 9));
    ApplyPixelEffect(b, 0, 0, 0, TPixelEffect::Posterize);
    EXPECT_EQ(b.Pixel(0, 0), Color32(7, 8, 9));
}

} // namespace
} // namespace vz
