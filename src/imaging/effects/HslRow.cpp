/*
 * Shifts the hue, saturation and lightness of a row of 32-bit pixels in place, keeping alpha. Each
 * block of eight pixels goes through RGB to HSL, the three shifts, then HSL back to RGB, all in
 * eight-lane vectors. Leftover pixels go through PixelHSL one at a time.
 */
#include "imaging/effects/HslRow.h"

#include "imaging/effects/MultiTarget.h"
#include "imaging/effects/PixelEffects.h"

#include <cstring>

namespace vz {

namespace {

constexpr int kLanes = 8;
// Eight float lanes; the comparisons on them give masks of VI lanes, all bits set for true and
// zero for false.
typedef float VF __attribute__((vector_size(kLanes * 4)));
typedef double VD __attribute__((vector_size(kLanes * 8)));
typedef std::int32_t VI __attribute__((vector_size(kLanes * 4)));

inline VF Splat(float v) {
    return VF{} + v;
}
inline VF Select(VI mask, VF a, VF b) {
    return mask ? a : b;
}
inline VF Max(VF a, VF b) {
    return a > b ? a : b;
}
inline VF Min(VF a, VF b) {
    return a < b ? a : b;
}

// floor for the small hues met here (|h| far below 2^31).
inline VF Floor(VF h) {
    const VF t = __builtin_convertvector(__builtin_convertvector(h, VI), VF);
    // Conversion truncates toward zero, so a negative non-integer comes out one too high: h =
    // -0.25 gives t = 0 > h, hence -1.
    return Select(t > h, t - 1.0f, t);
}

// float(double(v) + add), the single value stored back from a double sum.
inline VF AddInDouble(VF v, double add) {
    return __builtin_convertvector(__builtin_convertvector(v, VD) + add, VF);
}

inline VF Clamp01(VF v) {
    return Select(v < 0.0f, Splat(0.0f), Select(v > 1.0f, Splat(1.0f), v));
}

inline VF HueLevel(VF m1, VF m2, VF h) {
    // Wraps the hue into [0, 1) before choosing the rising, flat, falling or low part of the
    // channel curve.
    h = h - Floor(h);
    const VF rising = m1 + (m2 - m1) * (6.0f * h);
    const VF falling = m1 + (m2 - m1) * (2.0f / 3.0f - h) * 6.0f;
    return Select(6.0f * h < 1.0f, rising,
                  Select(2.0f * h < 1.0f, m2, Select(3.0f * h < 2.0f, falling, m1)));
}

// round(255 * v) half to even, clamped: adding 2^23 leaves no fraction bits, so the
// float addition itself rounds (to nearest, halves to even).
inline VI ToByte(VF v) {
    VI i = __builtin_convertvector((255.0f * v + 8388608.0f) - 8388608.0f, VI);
    i = i < 0 ? VI{} : i;
    return i > 255 ? VI{} + 255 : i;
}

VZ_MULTI_TARGET void ShiftBlock(TColor32* row, int blocks, int hue, int saturation, int lightness) {
    const double hueShift = hue / 65534.0, satShift = saturation / 32767.0,
                 lightShift = lightness / 32767.0;
    for (int block = 0; block < blocks; ++block) {
        TColor32* at = row + block * kLanes;
        VI p;
        // The eight pixels are read as eight 32-bit lanes, so the shifts and masks below pick
        // channels per pixel.
        std::memcpy(&p, at, sizeof p);
        const VF r = __builtin_convertvector((p >> 16) & 0xFF, VF) / 255.0f;
        const VF g = __builtin_convertvector((p >> 8) & 0xFF, VF) / 255.0f;
        const VF b = __builtin_convertvector(p & 0xFF, VF) / 255.0f;

        // pixel to H, S, L
        const VF mx = Max(Max(r, g), b), mn = Min(Min(r, g), b);
        VF l = (mx + mn) / 2.0f;
        const VF d = mx - mn;
        const VI gray = mx == mn;
        // For a gray pixel d is zero and these quotients are not meaningful, but the gray mask
        // below replaces both hue and saturation with 0.
        VF s = Select(l < 0.5f, d / (mx + mn), d / (2.0f - mx - mn));
        VF h =
            Select(r == mx, (g - b) / d, Select(g == mx, 2.0f + (b - r) / d, 4.0f + (r - g) / d));
        h = h / 6.0f;
        h = Select(h < 0.0f, h + 1.0f, h);
        h = Select(gray, Splat(0.0f), h);
        s = Select(gray, Splat(0.0f), s);

        // the shifts
        h = AddInDouble(h, hueShift);
        // Only saturation and lightness are limited to [0, 1]; HueLevel wraps the hue itself.
        s = Clamp01(AddInDouble(s, satShift));
        l = Clamp01(AddInDouble(l, lightShift));

        // H, S, L to pixel
        const VF m2 = Select(l <= 0.5f, l * (1.0f + s), l + s - l * s);
        const VF m1 = 2.0f * l - m2;
        constexpr float kThird = 1.0f / 3.0f;
        // Zero saturation gives all three channels the rounded lightness instead of the hue
        // curves.
        const VI noSaturation = s == 0.0f;
        const VI grayByte = ToByte(l);
        const VI rr = noSaturation ? grayByte : ToByte(HueLevel(m1, m2, h + kThird));
        const VI gg = noSaturation ? grayByte : ToByte(HueLevel(m1, m2, h));
        const VI bb = noSaturation ? grayByte : ToByte(HueLevel(m1, m2, h - kThird));
        // The top byte of each source lane, its alpha, is kept and the three new channels are put
        // below it.
        const VI out = (p & static_cast<std::int32_t>(0xFF000000u)) | (rr << 16) | (gg << 8) | bb;
        std::memcpy(at, &out, sizeof out);
    }
}

} // namespace

void ShiftHSLRow(TColor32* row, int count, int hue, int saturation, int lightness) {
    // For example count = 20 gives two blocks (pixels 0 to 15), and pixels 16 to 19 go through the
    // loop below.
    const int blocks = count / kLanes;
    ShiftBlock(row, blocks, hue, saturation, lightness);
    for (int x = blocks * kLanes; x < count; ++x)
        row[x] =
            (PixelHSL(row[x], hue, saturation, lightness) & 0x00FFFFFFu) | (row[x] & 0xFF000000u);
}

} // namespace vz
