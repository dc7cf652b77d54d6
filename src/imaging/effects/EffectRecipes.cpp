/*
 * Turns the dialogs' settings into calls on the pixel effects, the denoiser, the user filter and
 * the rotations, each working in place on the bitmap. Several recipes chain effects in a fixed
 * order, and the noise recipes may rotate a quarter turn before their work and back after it.
 */
#include "imaging/effects/EffectRecipes.h"

#include "imaging/effects/EdgePreservingDenoiser.h"
#include "imaging/effects/PixelEffects.h"
#include "imaging/effects/RemoveNoise.h"
#include "imaging/effects/Rotate.h"
#include "imaging/effects/UserFilter.h"

namespace vz {

namespace {

constexpr int kAntialiasKernel = 22;
constexpr int kClassicHue = 4500, kClassicSaturation = 2500, kClassicLightness = 3700;

void Antialias(TBitmap32& bitmap) {
    TUserFilter filter;
    filter.Load3x3(kAntialiasKernel);
    filter.Apply(bitmap);
}

} // namespace

void BrightnessContrast(TBitmap32& bitmap, int brightness, int contrast) {
    // Brightness goes in through the HSL effect's lightness argument. Contrast then runs on the
    // lightened result, so swapping the two calls changes the outcome.
    ApplyPixelEffect(bitmap, 0, 0, brightness, TPixelEffect::HSL);
    ApplyPixelEffect(bitmap, contrast, 0, 0, TPixelEffect::Contrast);
}

void ColorTransform(TBitmap32& bitmap, const TColorTransform& t) {
    // Each checked step works on the previous one's output, e.g. Gray followed by Invert gives an
    // inverted grey image.
    if (t.Gray) ApplyPixelEffect(bitmap, 0, 0, 0, TPixelEffect::Grayscale);
    if (t.Invert) ApplyPixelEffect(bitmap, 0, 0, 0, TPixelEffect::Negative);
    if (t.Swap) ApplyPixelEffect(bitmap, 0, 0, 0, TPixelEffect::SwapChannels);
    if (t.Posterize) ApplyPixelEffect(bitmap, t.PosterizeLevel, 0, 0, TPixelEffect::Posterize);
    if (t.Solarize) ApplyPixelEffect(bitmap, t.SolarizeThreshold, 0, 0, TPixelEffect::Solarize);
}

double GammaOfBar(int position) {
    // Example: position 1000 gives a gamma of 1.0 and 2200 gives 2.2.
    return position / 1000.0;
}

void GammaCorrection(TBitmap32& bitmap, double gamma) {
    ApplyPixelEffect(bitmap, gamma, 0, 0, TPixelEffect::Gamma);
}

void HueSaturation(TBitmap32& bitmap, int hue, int saturation, int lightness) {
    ApplyPixelEffect(bitmap, hue, saturation, lightness, TPixelEffect::HSL);
}

void ColorChannels(TBitmap32& bitmap, int red, int green, int blue) {
    ApplyPixelEffect(bitmap, red, green, blue, TPixelEffect::RGB);
}

void Sepia(TBitmap32& bitmap) {
    ApplyPixelEffect(bitmap, 0, 0, 0, TPixelEffect::Sepia);
}

TColor32 WindowsColorToColor32(unsigned windowsColor) {
    // Example: the platform value 0x00336699 gives red 0x99, green 0x66 and blue 0x33.
    return Color32(windowsColor & 0xFF, (windowsColor >> 8) & 0xFF, (windowsColor >> 16) & 0xFF);
}

void GlassSatin(TBitmap32& bitmap, std::optional<TColor32> tint) {
    // The pixel value travels through ApplyPixelEffect's double argument; any 32-bit unsigned
    // value converts to double exactly.
    if (tint) ApplyPixelEffect(bitmap, static_cast<double>(*tint), 0, 0, TPixelEffect::Tint);
}

void FilmGrain(TBitmap32& bitmap, bool mono, int volume) {
    ApplyPixelEffect(bitmap, volume, 0, 0,
                     mono ? TPixelEffect::MonoNoise : TPixelEffect::ColorNoise);
}

void DespeckleBrowser(TBitmap32& bitmap, int threshold, bool horizontal, bool antialias) {
    // Rotate270 at the end turns the bitmap back, so only the direction the later steps work in
    // changes.
    if (!horizontal) Rotate90(bitmap);
    if (antialias) Antialias(bitmap);
    RemoveNoise(bitmap, threshold);
    if (!horizontal) Rotate270(bitmap);
}

void WizardNegative(TBitmap32& bitmap, bool invert) {
    if (invert) ApplyPixelEffect(bitmap, 0, 0, 0, TPixelEffect::Negative);
}

void WizardEnhance(TBitmap32& bitmap, bool autoEnhance, int hue, int saturation, int lightness) {
    if (autoEnhance)
        AutoEnhance(bitmap);
    else
        HueSaturation(bitmap, hue, saturation, lightness);
}

void WizardRemoveNoise(TBitmap32& bitmap, bool horizontal, bool optimize, bool antialias,
                       bool removeNoise) {
    // The sense is the opposite of DespeckleBrowser: here `horizontal` being true causes the
    // rotation.
    if (horizontal) Rotate90(bitmap);
    // A fresh denoiser is made for each call, and its work pictures are released at the end of the
    // statement.
    if (optimize) TEdgePreservingDenoiser().Optimize(bitmap);
    if (antialias) Antialias(bitmap);
    if (removeNoise) RemoveNoise(bitmap, kDefaultDespeckle);
    if (horizontal) Rotate270(bitmap);
}

void WizardOutput(TBitmap32& bitmap, TPhotoStyle style) {
    switch (style) {
    case TPhotoStyle::Normal:
        return;
    case TPhotoStyle::GrayScale:
        return ApplyPixelEffect(bitmap, 0, 0, 0, TPixelEffect::Grayscale);
    case TPhotoStyle::ClassicLook:
        // ClassicLook first greys the image, then applies the fixed hue, saturation and lightness
        // to the grey result.
        ApplyPixelEffect(bitmap, 0, 0, 0, TPixelEffect::Grayscale);
        return HueSaturation(bitmap, kClassicHue, kClassicSaturation, kClassicLightness);
    }
}

} // namespace vz
