#pragma once

#include "imaging/core/Bitmap32.h"

namespace vz {

// The per-pixel colour and tone effects. Each Pixel* function takes one pixel and
// returns the changed pixel with alpha 255; the driver ApplyPixelEffect visits a
// whole bitmap (rows top to bottom, pixels left to right) and puts every pixel's
// own alpha back, so no effect of this family changes alpha. Channel results are
// clamped to 0..255, "round" is half to even, divisions of integers truncate.

// Hue, saturation and lightness in single precision, each nominally 0..1 (hue is
// a fraction of a full turn).
struct THSL {
    float H = 0;
    float S = 0;
    float L = 0;
};

THSL RGBToHSL(TColor32 pixel);
// Wraps the hue into 0..1 itself, so any hue is accepted. Alpha of the result is 255.
TColor32 HSLToRGB(const THSL& hsl);

// Hue shift / 65534 of a turn, saturation and lightness shifts / 32767 (clamped to 0..1).
TColor32 PixelHSL(TColor32 pixel, int hue, int saturation, int lightness);
// Contrast -255..255: the distance from 127 grows (or shrinks) by |127 - C| * k div 255.
TColor32 PixelContrast(TColor32 pixel, int contrast);
TColor32 PixelRGB(TColor32 pixel, int red, int green, int blue);
TColor32 PixelNegative(TColor32 pixel);
TColor32 PixelSwapChannels(TColor32 pixel);
TColor32 PixelGrayscale(TColor32 pixel);
TColor32 PixelSepia(TColor32 pixel);
// Level 1..255; a level below 1 is taken as 1 (it would divide by zero).
TColor32 PixelPosterize(TColor32 pixel, int level);
TColor32 PixelSolarize(TColor32 pixel, int threshold);
TColor32 PixelGamma(TColor32 pixel, double gamma);
// Multiply blend with the red, green and blue of `tint` (a pixel value).
TColor32 PixelTint(TColor32 pixel, TColor32 tint);
// The grain effects draw from the process-wide generator vz::Random.
TColor32 PixelColorNoise(TColor32 pixel, int volume);
TColor32 PixelMonoNoise(TColor32 pixel, int volume);

// 255 * (c / 255)^gamma + 0.5 truncated, in extended precision; c above 255 is
// read as 255, c below 1 gives 0. Used by PixelGamma and the gamma curve drawings.
int GammaLevel(int c, double gamma);

// Single channel rules shared by the per-pixel and the whole-bitmap paths.
int ContrastLevel(int c, int contrast);
int PosterizeLevel(int c, int level);

enum class TPixelEffect {
    HSL,      // P1 hue, P2 saturation, P3 lightness shifts
    Contrast, // P1 contrast
    RGB,      // P1 red, P2 green, P3 blue shifts
    Negative,
    SwapChannels,
    Grayscale,
    Sepia,
    Posterize,  // P1 level
    Solarize,   // P1 threshold
    Gamma,      // P1 gamma (a real)
    Tint,       // P1 the tint colour as a pixel value
    ColorNoise, // P1 volume
    MonoNoise,  // P1 volume
};

// Runs `effect` with (p1, p2, p3) on every pixel of `bitmap`, in place, keeping each
// pixel's alpha. Integer parameters are passed as whole numbers. The result is
// exactly that of calling the Pixel* function on each pixel in row order; effects
// without the random generator are spread over the cores.
void ApplyPixelEffect(TBitmap32& bitmap, double p1, double p2, double p3, TPixelEffect effect);

// Per channel C -> GammaLevel(255 - GammaLevel(255 - C, 1.544), 1.544); alpha kept.
void AutoEnhance(TBitmap32& bitmap);
TColor32 PixelAutoEnhance(TColor32 pixel);

} // namespace vz
