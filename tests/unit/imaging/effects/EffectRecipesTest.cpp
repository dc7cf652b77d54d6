/*
 * Tests the effect recipes by rebuilding each one from its single effects and comparing bitmaps,
 * or by checking one pixel against a worked value. It fixes the order of steps: brightness before
 * contrast, posterize before the threshold inversion, and gray before invert. For the despeckle
 * and noise pages it fixes the sequence of a quarter turn clockwise, the filters, then the turn
 * back. FilmGrain draws from the shared random generator, so the seed is reset before each run
 * that is compared.
 */
#include "imaging/effects/EffectRecipes.h"

#include "imaging/core/Random.h"
#include "imaging/effects/EdgePreservingDenoiser.h"
#include "imaging/effects/PixelEffects.h"
#include "imaging/effects/RemoveNoise.h"
#include "imaging/effects/Rotate.h"
#include "imaging/effects/UserFilter.h"
#include "unit/imaging/effects/EffectTestSupport.h"

namespace vz {
namespace {

using test::Gray;
using test::RandomBitmap;
using test::SameBitmap;

TEST(EffectRecipes, BrightnessAndContrast) {
    // Zero brightness and contrast give every gray back.
    TBitmap32 grays(256, 1);
    for (int v = 0; v < 256; ++v)
        grays.SetPixel(v, 0, Gray(v, 255 - v));
    TBitmap32 b = grays;
    BrightnessContrast(b, 0, 0);
    EXPECT_TRUE(SameBitmap(b, grays));
    // Lightness first (gray 100 + 3277 -> 126), then contrast 255: 2 * 126 - 127.
    TBitmap32 one(1, 1, Gray(100, 5));
    BrightnessContrast(one, 3277, 255);
    EXPECT_EQ(one.Pixel(0, 0), Gray(125, 5));
}

TEST(EffectRecipes, ColorTransformOrder) {
    const struct {
        TColorTransform T;
        TColor32 In, Out;
    } cases[] = {
        {{false, true, true}, Color32(10, 20, 30), Color32(225, 235, 245)}, // invert, then swap
        // posterize 100 first: (200, 0, 0), mean 66 > 50 inverts
        {{false, false, false, true, 100, true, 50}, Color32(200, 10, 10), Color32(55, 255, 255)},
        {{true, true}, Color32(0, 0, 0), Gray(255 - 29)}, // gray, then invert
        {{false, false, false, false, 100, false, 50},
         Color32(200, 10, 10),
         Color32(200, 10, 10)}, // bars alone
    };
    for (const auto& c : cases) {
        TBitmap32 b(1, 1, c.In);
        ColorTransform(b, c.T);
        EXPECT_EQ(b.Pixel(0, 0), c.Out) << std::hex << c.In;
    }
}

TEST(EffectRecipes, GammaTintAndGrain) {
    // The bar value divided by 1000 gives the gamma: 2000 gives 2.0 and 100 gives 0.1.
    EXPECT_EQ(GammaOfBar(2000), 2.0);
    EXPECT_EQ(GammaOfBar(100), 0.1);
    TBitmap32 g(1, 1, Gray(128));
    // Gamma 2 maps gray 128 to 64, since 255 * (128/255)^2 is about 64.25.
    GammaCorrection(g, GammaOfBar(2000));
    EXPECT_EQ(g.Pixel(0, 0), Gray(64));

    // A Windows colour holds red in its lowest byte, so 0x123456 gives red 0x56 and blue 0x12.
    EXPECT_EQ(WindowsColorToColor32(0x0000FF), Color32(255, 0, 0));
    EXPECT_EQ(WindowsColorToColor32(0x123456), Color32(0x56, 0x34, 0x12));
    const TBitmap32 src = RandomBitmap(8, 8, 2);
    TBitmap32 untouched = src;
    // Without a colour, the bitmap must come back unchanged.
    GlassSatin(untouched, std::nullopt);
    EXPECT_TRUE(SameBitmap(untouched, src));
    TBitmap32 red = src;
    GlassSatin(red, WindowsColorToColor32(0x0000FF)); // "FF0000": keeps only red
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(red.Pixel(x, y), src.Pixel(x, y) & 0xFFFF0000u);

    TBitmap32 mono = src, colour = src, again = src;
    // With equal seeds the two mono runs must match exactly, while the colour run from the same
    // seed must differ.
    SetRandomSeed(5);
    FilmGrain(mono, true, 60);
    SetRandomSeed(5);
    FilmGrain(colour, false, 60);
    SetRandomSeed(5);
    FilmGrain(again, true, 60);
    EXPECT_TRUE(SameBitmap(mono, again));
    EXPECT_FALSE(mono == colour);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const TColor32 p = mono.Pixel(x, y);
            // Grain must leave every alpha as it was.
            EXPECT_EQ(AlphaOf(p), AlphaOf(src.Pixel(x, y)));
        }
}

TEST(EffectRecipes, SepiaAndPhotoStyles) {
    TBitmap32 s(1, 1, Color32(0, 0, 0, 3));
    Sepia(s);
    // Black takes on the sepia tone, while its alpha of 3 is kept.
    EXPECT_EQ(s.Pixel(0, 0), Color32(33, 29, 25, 3));

    TBitmap32 normal(1, 1, Color32(100, 150, 50));
    WizardOutput(normal, TPhotoStyle::Normal);
    EXPECT_EQ(normal.Pixel(0, 0), Color32(100, 150, 50));
    TBitmap32 gray(1, 1, Color32(100, 150, 50));
    WizardOutput(gray, TPhotoStyle::GrayScale);
    EXPECT_EQ(gray.Pixel(0, 0), Gray(129));
    // Classic Look: a warm monochrome, lightness raised twice by 3700/32767.
    TBitmap32 classic(1, 1, Color32(100, 150, 50));
    WizardOutput(classic, TPhotoStyle::ClassicLook);
    EXPECT_EQ(classic.Pixel(0, 0), Color32(165, 156, 150));
    const THSL hsl = RGBToHSL(classic.Pixel(0, 0));
    // A hue near 24.7 degrees and a saturation near 0.076 show a warm, nearly gray tone.
    EXPECT_NEAR(hsl.H * 360.0f, 24.7f, 1.0f);
    EXPECT_NEAR(hsl.S, 0.076f, 0.005f);
}

TEST(EffectRecipes, WizardPages) {
    const TBitmap32 src = RandomBitmap(30, 20, 4);
    TBitmap32 kept = src, inverted = src, expected = src;
    // false must leave the picture alone, and true must equal the plain Negative pixel effect.
    WizardNegative(kept, false);
    EXPECT_TRUE(SameBitmap(kept, src));
    WizardNegative(inverted, true);
    ApplyPixelEffect(expected, 0, 0, 0, TPixelEffect::Negative);
    EXPECT_TRUE(SameBitmap(inverted, expected));

    TBitmap32 enhanced = src, manual = src, e2 = src, m2 = src;
    // The automatic choice must ignore the three values and match AutoEnhance; the manual choice
    // must match the HSL effect with those values.
    WizardEnhance(enhanced, true, 100, 255, 0);
    AutoEnhance(e2);
    EXPECT_TRUE(SameBitmap(enhanced, e2));
    WizardEnhance(manual, false, 100, 255, 0);
    ApplyPixelEffect(m2, 100, 255, 0, TPixelEffect::HSL);
    EXPECT_TRUE(SameBitmap(manual, m2));
}

TEST(EffectRecipes, DespeckleTurnsForColumns) {
    const TBitmap32 src = RandomBitmap(13, 9, 6);
    // Not horizontal: quarter turn clockwise, antialias, noise removal, turn back.
    TBitmap32 expected = src;
    Rotate90(expected);
    TUserFilter f;
    f.Load3x3(22);
    f.Apply(expected);
    RemoveNoise(expected, 40);
    Rotate270(expected);
    TBitmap32 b = src;
    // This call must match the turn, filter, remove-noise and turn-back sequence built above.
    DespeckleBrowser(b, 40, false, true);
    EXPECT_TRUE(SameBitmap(b, expected));

    TBitmap32 rows = src, plain = src;
    // This call must equal RemoveNoise alone, with no turn and no filter.
    DespeckleBrowser(rows, 40, true, false);
    RemoveNoise(plain, 40);
    EXPECT_TRUE(SameBitmap(rows, plain));
    // The turning path must give a different result on this bitmap, so the two paths are really
    // distinct.
    EXPECT_FALSE(rows == b);
}

TEST(EffectRecipes, WizardNoisePageOrder) {
    const TBitmap32 src = RandomBitmap(16, 11, 7);
    // "Horizontal" checked turns first: optimize, antialias, remove noise 25, turn back.
    TBitmap32 expected = src;
    Rotate90(expected);
    TEdgePreservingDenoiser().Optimize(expected);
    TUserFilter f;
    f.Load3x3(22);
    f.Apply(expected);
    RemoveNoise(expected, 25);
    Rotate270(expected);
    TBitmap32 b = src;
    // All four options on; the result must match the sequence built above.
    WizardRemoveNoise(b, true, true, true, true);
    EXPECT_TRUE(SameBitmap(b, expected));

    TBitmap32 none = src;
    // All options off must leave the picture untouched.
    WizardRemoveNoise(none, false, false, false, false);
    EXPECT_TRUE(SameBitmap(none, src));
    TBitmap32 only = src, plain = src;
    // Only the last option on must equal RemoveNoise at strength 25.
    WizardRemoveNoise(only, false, false, false, true);
    RemoveNoise(plain, 25);
    EXPECT_TRUE(SameBitmap(only, plain));
}

} // namespace
} // namespace vz
