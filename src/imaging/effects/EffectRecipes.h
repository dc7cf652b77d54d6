#pragma once

#include "imaging/core/Bitmap32.h"

#include <optional>

namespace vz {

// What each control of the Effect Browser and the Tuning Wizard runs, so that the
// dialogs only read their controls and call one of these on the preview crop or on
// the whole image. All of them work in place on the whole bitmap given.

// ---- Effect Browser ----

// "Brightness & Contrast": lightness shift of brightness / 32767, then contrast.
void BrightnessContrast(TBitmap32& bitmap, int brightness, int contrast);

// "Color Transform": the checked boxes in this fixed order.
struct TColorTransform {
    bool Gray = false;
    bool Invert = false;
    bool Swap = false;
    bool Posterize = false;
    int PosterizeLevel = 1;
    bool Solarize = false;
    int SolarizeThreshold = 0;
};
void ColorTransform(TBitmap32& bitmap, const TColorTransform& transform);

// "Gamma Correction" and the wizard's "Gamma" page: gamma = bar position / 1000.
double GammaOfBar(int position);
void GammaCorrection(TBitmap32& bitmap, double gamma);

// "Hue & Saturation" and the wizard's "Manual Settings".
void HueSaturation(TBitmap32& bitmap, int hue, int saturation, int lightness);

// "Red, Green, Blue".
void ColorChannels(TBitmap32& bitmap, int red, int green, int blue);

// "Old Look - Sepia".
void Sepia(TBitmap32& bitmap);

// A platform colour value (red in the low byte, then green, then blue) as an
// opaque pixel value.
TColor32 WindowsColorToColor32(unsigned windowsColor);

// "Glass Satin": the multiply tint with the chosen colour (a pixel value), or
// nothing while no colour has been chosen.
void GlassSatin(TBitmap32& bitmap, std::optional<TColor32> tint);

// "Film Grain": mono grain when `mono`, else colour grain.
void FilmGrain(TBitmap32& bitmap, bool mono, int volume);

// "Despeckle - Remove Noise": threshold (the bar when "Set Value" is checked, else
// 25); unless `horizontal`, the image is turned a quarter clockwise first and back
// at the end; `antialias` runs 3x3 entry 22 before the noise removal.
constexpr int kDefaultDespeckle = 25;
void DespeckleBrowser(TBitmap32& bitmap, int threshold, bool horizontal, bool antialias);

// ---- Tuning Wizard ----

// "Negative" page.
void WizardNegative(TBitmap32& bitmap, bool invert);

// "Enhance" page: AutoEnhance, else the manual hue, saturation and lightness.
void WizardEnhance(TBitmap32& bitmap, bool autoEnhance, int hue, int saturation, int lightness);

// "Remove Noise" page: `horizontal` turns a quarter clockwise first and back at the
// end; then the optimizer, 3x3 entry 22 and RemoveNoise(25), each when checked.
void WizardRemoveNoise(TBitmap32& bitmap, bool horizontal, bool optimize, bool antialias,
                       bool removeNoise);

// "Output" page's "Photo Style" items in their order.
enum class TPhotoStyle { Normal, GrayScale, ClassicLook };
void WizardOutput(TBitmap32& bitmap, TPhotoStyle style);

} // namespace vz
