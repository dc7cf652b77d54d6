/*
 * Colour effects that change each pixel from its own value alone. There are single-pixel functions
 * built on an HSL model and per-channel levels, and whole-bitmap drivers that run the same maths
 * row band by row band through ParallelRows. When a result depends on one channel value only, it
 * is tabulated once into three 256-entry tables (MakeLuts, then ApplyLuts). Grayscale and sepia
 * use a table indexed by the largest and smallest channel instead. The noise effects run in one
 * sequential pass, so Random is drawn in a fixed pixel order.
 */
#include "imaging/effects/PixelEffects.h"

#include "imaging/core/PixelMath.h"
#include "imaging/core/Random.h"
#include "imaging/effects/HslRow.h"
#include "imaging/effects/ParallelRows.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace vz {

namespace {

constexpr double kAutoEnhanceGamma = 1.544;
constexpr int kGrayLightness = 3700;
constexpr int kSepiaHue = 5000;
constexpr int kSepiaSaturation = 5000;

// Each channel is clamped before packing, so 250 + 10 ends at 255 instead of spilling into the
// next byte.
inline TColor32 Pack(int r, int g, int b) {
    return Color32(Clamp255(r), Clamp255(g), Clamp255(b));
}

inline float Clamp01(float v) {
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// Maps 0..1 onto 0..255 with half-even rounding: 0.5 gives 127.5, which becomes 128.
inline int RoundToByte(float v) {
    return Clamp255(RoundHalfEven(255.0f * v));
}

// h is wrapped into [0, 1) first, so the H + 1/3 and H - 1/3 used for red and blue may fall
// outside that range. The level ramps from m1 to m2 over the first sixth, holds m2 up to one half,
// ramps back down by two thirds, and is m1 after that.
inline float HueLevel(float m1, float m2, float h) {
    h = h - std::floor(h);
    if (6.0f * h < 1.0f) return m1 + (m2 - m1) * (6.0f * h);
    if (2.0f * h < 1.0f) return m2;
    if (3.0f * h < 2.0f) return m1 + (m2 - m1) * (2.0f / 3.0f - h) * 6.0f;
    return m1;
}

// Hue moves in steps of 1/65534 of a turn and is left unclamped for HueLevel to wrap. Saturation
// and lightness move in steps of 1/32767 and are clamped, so a saturation of -32767 or less always
// ends at 0.
inline THSL ShiftHSL(THSL c, int hue, int saturation, int lightness) {
    c.H = static_cast<float>(static_cast<double>(c.H) + hue / 65534.0);
    c.S = Clamp01(static_cast<float>(static_cast<double>(c.S) + saturation / 32767.0));
    c.L = Clamp01(static_cast<float>(static_cast<double>(c.L) + lightness / 32767.0));
    return c;
}

// ---- whole-bitmap drivers ------------------------------------------------------

// Visits every row band in parallel with `op(row, width)`; for order-free effects.
template <class Op> void ForEachRow(TBitmap32& bitmap, Op op) {
    // The work per row is its width, so a 100 x 1000 bitmap (100,000 units) stays on one thread.
    // Rows are taken to lie exactly `width` pixels apart.
    if (bitmap.Empty()) return;
    const int width = bitmap.Width();
    TColor32* bits = bitmap.Bits();
    ParallelRows(bitmap.Height(), width, [&](int first, int last) {
        for (int y = first; y < last; ++y)
            op(bits + static_cast<std::size_t>(y) * width, width);
    });
}

// Per-pixel function of the colour (alpha comes back from the source pixel).
template <class F> void ForEachPixel(TBitmap32& bitmap, F f) {
    ForEachRow(bitmap, [&](TColor32* row, int width) {
        for (int x = 0; x < width; ++x) {
            const TColor32 p = row[x];
            row[x] = (f(p) & 0x00FFFFFFu) | (p & 0xFF000000u);
        }
    });
}

struct TChannelLuts {
    std::array<std::uint8_t, 256> R{}, G{}, B{};
};

// level(channel, value) is called with channel 0 for red, 1 for green and 2 for blue. Its result
// is cast to a byte, so it has to lie within 0..255.
template <class F> TChannelLuts MakeLuts(F level) {
    TChannelLuts luts;
    for (int c = 0; c < 256; ++c) {
        luts.R[c] = static_cast<std::uint8_t>(level(0, c));
        luts.G[c] = static_cast<std::uint8_t>(level(1, c));
        luts.B[c] = static_cast<std::uint8_t>(level(2, c));
    }
    return luts;
}

void ApplyLuts(TBitmap32& bitmap, const TChannelLuts& luts) {
    ForEachRow(bitmap, [&](TColor32* row, int width) {
        const std::uint8_t* lr = luts.R.data();
        const std::uint8_t* lg = luts.G.data();
        const std::uint8_t* lb = luts.B.data();
        for (int x = 0; x < width; ++x) {
            const TColor32 p = row[x];
            // Alpha passes through; each colour byte is replaced through its own channel's table.
            row[x] = (p & 0xFF000000u) | (TColor32(lr[(p >> 16) & 0xFF]) << 16) |
                     (TColor32(lg[(p >> 8) & 0xFF]) << 8) | TColor32(lb[p & 0xFF]);
        }
    });
}

// Builds one table from level(value, arg) and uses it for all three channels, as GammaLevel needs.
void ApplySameLut(TBitmap32& bitmap, int (*level)(int, double), double arg) {
    TChannelLuts luts = MakeLuts([&](int, int c) { return level(c, arg); });
    ApplyLuts(bitmap, luts);
}

// Gray result of a pixel whose saturation drops to 0: it depends only on the
// largest and smallest channel, so it is tabulated over (Max, Min) for one shift.
class TGrayTable {
public:
    // With saturation forced to 0, hue drops out and lightness is (max + min) / 2, so (mx, mn, mn)
    // stands for every pixel sharing that max and min. Only entries with mn <= mx are filled, and
    // lookups only ever use such entries. Blue is read because all three channels come out equal.
    explicit TGrayTable(int lightness) : table_(256 * 256) {
        for (int mx = 0; mx < 256; ++mx)
            for (int mn = 0; mn <= mx; ++mn)
                table_[mx * 256 + mn] = static_cast<std::uint8_t>(
                    BlueOf(PixelHSL(Color32(mx, mn, mn), 0, -32768, lightness)));
    }
    std::uint8_t operator()(TColor32 p) const {
        const unsigned r = RedOf(p), g = GreenOf(p), b = BlueOf(p);
        const unsigned mx = std::max({r, g, b}), mn = std::min({r, g, b});
        return table_[mx * 256 + mn];
    }

private:
    std::vector<std::uint8_t> table_;
};

// When tone is given, it maps the gray value v to a colour (sepia); otherwise the pixel becomes
// (v, v, v). Alpha is kept either way.
void ApplyGray(TBitmap32& bitmap, int lightness, const std::array<TColor32, 256>* tone) {
    const TGrayTable gray(lightness);
    ForEachRow(bitmap, [&](TColor32* row, int width) {
        for (int x = 0; x < width; ++x) {
            const TColor32 p = row[x];
            const unsigned v = gray(p);
            const TColor32 c = tone ? (*tone)[v] : Color32(v, v, v);
            row[x] = (c & 0x00FFFFFFu) | (p & 0xFF000000u);
        }
    });
}

void ApplySepia(TBitmap32& bitmap) {
    std::array<TColor32, 256> tone{};
    for (int v = 0; v < 256; ++v)
        tone[v] = PixelHSL(Color32(v, v, v), kSepiaHue, kSepiaSaturation, 0);
    ApplyGray(bitmap, kGrayLightness, &tone);
}

void ApplySolarize(TBitmap32& bitmap, int threshold) {
    // (R + G + B) div 3 > T  <=>  R + G + B >= 3 * (T + 1)
    const int limit = 3 * (threshold + 1);
    // Example: a threshold of 127 gives a limit of 384. A sum of 384 (mean 128) is inverted; a sum
    // of 383 (mean 127) is not. XOR with 0x00FFFFFF inverts the colour and leaves alpha as it was.
    ForEachRow(bitmap, [&](TColor32* row, int width) {
        for (int x = 0; x < width; ++x) {
            const TColor32 p = row[x];
            const int sum = static_cast<int>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF));
            row[x] = p ^ (sum >= limit ? 0x00FFFFFFu : 0u);
        }
    });
}

// The grain effects keep the row order of the one shared generator.
template <class F> void ForEachPixelInOrder(TBitmap32& bitmap, F f) {
    // Runs on one thread in row-major order over Width x Height contiguous pixels, so calls to
    // Random happen in the same sequence every time.
    if (bitmap.Empty()) return;
    TColor32* p = bitmap.Bits();
    const std::size_t count = static_cast<std::size_t>(bitmap.Width()) * bitmap.Height();
    for (std::size_t i = 0; i < count; ++i)
        p[i] = (f(p[i]) & 0x00FFFFFFu) | (p[i] & 0xFF000000u);
}

// Applies the gamma to the inverted value and then again to the re-inverted result; both ends stay
// fixed (0 gives 0, 255 gives 255).
int AutoEnhanceLevel(int c) {
    return GammaLevel(255 - GammaLevel(255 - c, kAutoEnhanceGamma), kAutoEnhanceGamma);
}

// The value is clamped to the int range first, because converting an out-of-range double to int is
// undefined.
inline int ToInt(double v) {
    return static_cast<int>(std::clamp(v, -2147483648.0, 2147483647.0));
}

} // namespace

// ---- colour model ------------------------------------------------------------------

THSL RGBToHSL(TColor32 pixel) {
    // Hue is measured in turns within [0, 1). A gray pixel returns early with only L set. Example:
    // (255, 0, 0) gives L = 0.5, S = 1, H = 0; (0, 0, 255) gives H = 4/6.
    const float r = static_cast<float>(RedOf(pixel)) / 255.0f;
    const float g = static_cast<float>(GreenOf(pixel)) / 255.0f;
    const float b = static_cast<float>(BlueOf(pixel)) / 255.0f;
    const float mx = std::max({r, g, b});
    const float mn = std::min({r, g, b});
    THSL c;
    c.L = (mx + mn) / 2.0f;
    if (mx == mn) return c;
    const float d = mx - mn;
    c.S = c.L < 0.5f ? d / (mx + mn) : d / (2.0f - mx - mn);
    float h;
    if (r == mx)
        h = (g - b) / d;
    else if (g == mx)
        h = 2.0f + (b - r) / d;
    else
        h = 4.0f + (r - g) / d;
    h = h / 6.0f;
    if (h < 0.0f) h = h + 1.0f;
    c.H = h;
    return c;
}

// m1 and m2 are the lowest and highest channel levels. Example: H = 0, S = 1, L = 0.5 gives m2 = 1
// and m1 = 0, so red (h = 1/3) is 255, green (h = 0) is 0, and blue (h = -1/3, wrapped to 2/3) is
// 0.
TColor32 HSLToRGB(const THSL& c) {
    if (c.S == 0.0f) {
        const int v = RoundToByte(c.L);
        return Color32(v, v, v);
    }
    const float m2 = c.L <= 0.5f ? c.L * (1.0f + c.S) : c.L + c.S - c.L * c.S;
    const float m1 = 2.0f * c.L - m2;
    constexpr float kThird = 1.0f / 3.0f;
    return Color32(RoundToByte(HueLevel(m1, m2, c.H + kThird)), RoundToByte(HueLevel(m1, m2, c.H)),
                   RoundToByte(HueLevel(m1, m2, c.H - kThird)));
}

// ---- single pixels ---------------------------------------------------------------------

TColor32 PixelHSL(TColor32 pixel, int hue, int saturation, int lightness) {
    return HSLToRGB(ShiftHSL(RGBToHSL(pixel), hue, saturation, lightness));
}

// Pushes c away from 127 by |127 - c| * contrast / 255; a negative contrast pulls it towards 127
// instead. Example: contrast 51 turns 200 into 200 + 73*51/255 = 214, while 127 stays 127.
int ContrastLevel(int c, int contrast) {
    const int d = TruncDiv(std::abs(127 - c) * contrast, 255);
    return Clamp255(c > 127 ? c + d : c - d);
}

TColor32 PixelContrast(TColor32 p, int contrast) {
    return Pack(ContrastLevel(RedOf(p), contrast), ContrastLevel(GreenOf(p), contrast),
                ContrastLevel(BlueOf(p), contrast));
}

TColor32 PixelRGB(TColor32 p, int red, int green, int blue) {
    return Pack(int(RedOf(p)) + red, int(GreenOf(p)) + green, int(BlueOf(p)) + blue);
}

TColor32 PixelNegative(TColor32 p) {
    return Color32(255 - RedOf(p), 255 - GreenOf(p), 255 - BlueOf(p));
}

TColor32 PixelSwapChannels(TColor32 p) {
    return Color32(BlueOf(p), GreenOf(p), RedOf(p));
}

TColor32 PixelGrayscale(TColor32 p) {
    return PixelHSL(p, 0, -32768, kGrayLightness);
}

TColor32 PixelSepia(TColor32 p) {
    return PixelHSL(PixelHSL(p, 0, -32768, kGrayLightness), kSepiaHue, kSepiaSaturation, 0);
}

// Rounds c to the nearest multiple of level, with half-even rounding of the quotient; a level
// below 1 acts as 1. With level 64: 100 gives 128, 96 (quotient 1.5) gives 128, and 250 gives 256,
// clamped to 255.
int PosterizeLevel(int c, int level) {
    level = std::max(level, 1);
    return Clamp255(RoundHalfEven(static_cast<double>(c) / level) * level);
}

TColor32 PixelPosterize(TColor32 p, int level) {
    return Pack(PosterizeLevel(RedOf(p), level), PosterizeLevel(GreenOf(p), level),
                PosterizeLevel(BlueOf(p), level));
}

TColor32 PixelSolarize(TColor32 p, int threshold) {
    const int mean = TruncDiv(int(RedOf(p) + GreenOf(p) + BlueOf(p)), 3);
    return mean > threshold ? PixelNegative(p) : (p | 0xFF000000u);
}

// Computes 255 * (c/255)^gamma, rounded by adding 0.5 and truncating. Values below 1 return 0
// early, which keeps log(0) out. Example: gamma 2 turns 128 into 64.25 + 0.5, which is 64.
int GammaLevel(int c, double gamma) {
    if (c > 255) c = 255;
    if (c < 1) return 0;
    const long double v = 255.0L * std::exp(static_cast<long double>(gamma) *
                                            std::log(static_cast<long double>(c) / 255.0L)) +
                          0.5L;
    if (v >= 255.0L) return 255;
    if (v < 0.0L) return 0;
    return static_cast<int>(v);
}

TColor32 PixelGamma(TColor32 p, double gamma) {
    return Color32(GammaLevel(RedOf(p), gamma), GammaLevel(GreenOf(p), gamma),
                   GammaLevel(BlueOf(p), gamma));
}

// Scales each channel by tint / 255 with integer division: 200 under a tint of 128 gives 100.
TColor32 PixelTint(TColor32 p, TColor32 tint) {
    return Color32(RedOf(p) * RedOf(tint) / 255, GreenOf(p) * GreenOf(tint) / 255,
                   BlueOf(p) * BlueOf(tint) / 255);
}

// Each channel gets its own draw, Random(n) minus n/2, in the order red, green, blue; a negative
// volume acts as 0.
TColor32 PixelColorNoise(TColor32 p, int volume) {
    const auto n = static_cast<std::uint32_t>(std::max(volume, 0));
    const int half = static_cast<int>(n >> 1);
    const int r = int(RedOf(p)) + int(Random(n)) - half;
    const int g = int(GreenOf(p)) + int(Random(n)) - half;
    const int b = int(BlueOf(p)) + int(Random(n)) - half;
    return Pack(r, g, b);
}

// A single offset, Random(n) - Random(n/2), is added to all three channels.
TColor32 PixelMonoNoise(TColor32 p, int volume) {
    const auto n = static_cast<std::uint32_t>(std::max(volume, 0));
    const int first = static_cast<int>(Random(n));
    const int offset = first - static_cast<int>(Random(n >> 1));
    return Pack(int(RedOf(p)) + offset, int(GreenOf(p)) + offset, int(BlueOf(p)) + offset);
}

TColor32 PixelAutoEnhance(TColor32 p) {
    return Color32(AutoEnhanceLevel(RedOf(p)), AutoEnhanceLevel(GreenOf(p)),
                   AutoEnhanceLevel(BlueOf(p)));
}

// ---- whole bitmaps ------------------------------------------------------------------------

void ApplyPixelEffect(TBitmap32& bitmap, double p1, double p2, double p3, TPixelEffect effect) {
    if (bitmap.Empty()) return;
    // Effect parameters arrive as doubles and are clamped to ints here. Gamma reads p1 unchanged,
    // so fractional values survive; Tint reads it as a packed colour.
    const int i1 = ToInt(p1), i2 = ToInt(p2), i3 = ToInt(p3);
    switch (effect) {
    case TPixelEffect::HSL:
        // The hue shift i1 is dropped because the result is gray.
        if (i2 <= -32767) return ApplyGray(bitmap, i3, nullptr); // saturation always ends at 0
        return ForEachRow(bitmap,
                          [=](TColor32* row, int width) { ShiftHSLRow(row, width, i1, i2, i3); });
    case TPixelEffect::Contrast:
        return ApplyLuts(bitmap, MakeLuts([=](int, int c) { return ContrastLevel(c, i1); }));
    case TPixelEffect::RGB: {
        const int shift[3] = {i1, i2, i3};
        // Example: a shift of 20 takes 245 to 265, which is clamped to 255.
        return ApplyLuts(bitmap, MakeLuts([&](int ch, int c) { return Clamp255(c + shift[ch]); }));
    }
    case TPixelEffect::Negative:
        return ForEachRow(bitmap, [](TColor32* row, int width) {
            for (int x = 0; x < width; ++x)
                row[x] ^= 0x00FFFFFFu;
        });
    case TPixelEffect::SwapChannels:
        return ForEachRow(bitmap, [](TColor32* row, int width) {
            for (int x = 0; x < width; ++x) {
                const TColor32 p = row[x];
                // Red and blue bytes are exchanged; the 0xFF00FF00 mask keeps green and alpha.
                row[x] = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
            }
        });
    case TPixelEffect::Grayscale:
        return ApplyGray(bitmap, kGrayLightness, nullptr);
    case TPixelEffect::Sepia:
        return ApplySepia(bitmap);
    case TPixelEffect::Posterize:
        return ApplyLuts(bitmap, MakeLuts([=](int, int c) { return PosterizeLevel(c, i1); }));
    case TPixelEffect::Solarize:
        return ApplySolarize(bitmap, i1);
    case TPixelEffect::Gamma:
        return ApplySameLut(bitmap, &GammaLevel, p1);
    case TPixelEffect::Tint: {
        const auto tint =
            static_cast<TColor32>(static_cast<std::uint64_t>(std::clamp(p1, 0.0, 4294967295.0)));
        const unsigned t[3] = {RedOf(tint), GreenOf(tint), BlueOf(tint)};
        return ApplyLuts(bitmap, MakeLuts([&](int ch, int c) { return int(c * t[ch] / 255); }));
    }
    case TPixelEffect::ColorNoise:
        // Both noise effects go through the sequential driver because they draw from Random.
        return ForEachPixelInOrder(bitmap, [=](TColor32 p) { return PixelColorNoise(p, i1); });
    case TPixelEffect::MonoNoise:
        return ForEachPixelInOrder(bitmap, [=](TColor32 p) { return PixelMonoNoise(p, i1); });
    }
}

void AutoEnhance(TBitmap32& bitmap) {
    if (bitmap.Empty()) return;
    // Each channel goes through the same AutoEnhanceLevel table, and alpha is kept.
    ApplyLuts(bitmap, MakeLuts([](int, int c) { return AutoEnhanceLevel(c); }));
}

} // namespace vz
