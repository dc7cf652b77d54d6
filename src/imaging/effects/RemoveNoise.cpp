/*
 * Integer HSV conversions and the noise filter built on them. RemoveNoise walks the bitmap in row
 * order. For each pixel it converts that pixel and the one below to THSVInt and pulls them towards
 * the previous result with Approach. It then writes both back through HSVIntToColor, with
 * WithOwnAlpha putting each pixel's alpha back. Every row after the first is therefore converted
 * twice: first as the lower pixel, then again, from that written value, as the upper one.
 */
#include "imaging/effects/RemoveNoise.h"

#include <algorithm>

namespace vz {

namespace {

// Halfway towards `towards` when strictly within `threshold` of it.
inline void Approach(int& value, int towards, int threshold) {
    // The average truncates and the bounds are strict: value 100, towards 104, threshold 10 gives
    // 102, and a threshold of 0 changes nothing.
    if (towards - threshold < value && value < towards + threshold) value = (value + towards) / 2;
}

inline TColor32 WithOwnAlpha(const THSVInt& hsv, TColor32 original) {
    return (HSVIntToColor(hsv) & 0x00FFFFFFu) | (original & 0xFF000000u);
}

} // namespace

THSVInt ColorToHSVInt(TColor32 colour) {
    const int r = static_cast<int>(RedOf(colour));
    const int g = static_cast<int>(GreenOf(colour));
    const int b = static_cast<int>(BlueOf(colour));
    const int mx = std::max({r, g, b}), mn = std::min({r, g, b});
    THSVInt hsv;
    hsv.V = mx;
    // Example r 255, g 128, b 0: V 255, S = 255 * 255 / 255 = 255, and below H = 128 * 60 / 255 =
    // 30.
    hsv.S = mx == 0 ? 0 : (mx - mn) * 255 / mx;
    if (hsv.S == 0) return hsv;
    const int d = mx - mn;
    if (r == mx)
        hsv.H = (g - b) * 60 / d;
    else if (g == mx)
        hsv.H = (b - r) * 60 / d + 120;
    else
        hsv.H = (r - g) * 60 / d + 240;
    if (hsv.H < 0) hsv.H += 360;
    return hsv;
}

TColor32 HSVIntToColor(const THSVInt& hsv) {
    const int v = hsv.V, s = hsv.S;
    auto pack = [](int r, int g, int b) {
        return (TColor32(r & 0xFF) << 16) | (TColor32(g & 0xFF) << 8) | TColor32(b & 0xFF);
    };
    if (s == 0) return pack(v, v, v);
    const int h = hsv.H == 360 ? 0 : hsv.H;
    const int f = h % 60;
    const int p = v - v * s / 255;
    // 15300 is 255 * 60, scaling by both the saturation and the position f inside the 60 degree
    // sector. H 30, S 255, V 255 gives p 0 and q = t = 128, so case 0 returns (255, 128, 0).
    const int q = v - v * s * f / 15300;
    const int t = v - v * s * (60 - f) / 15300;
    switch (h / 60) {
    case 0:
        return pack(v, t, p);
    case 1:
        return pack(q, v, p);
    case 2:
        return pack(p, v, t);
    case 3:
        return pack(p, q, v);
    case 4:
        return pack(t, p, v);
    default:
        return pack(v, p, q);
    }
}

void RemoveNoise(TBitmap32& bitmap, int threshold) {
    if (bitmap.Empty()) return;
    threshold = std::clamp(threshold, 0, 255); // a byte
    const int width = bitmap.Width(), height = bitmap.Height();
    TColor32* bits = bitmap.Bits();
    THSVInt prev = ColorToHSVInt(bits[0]); // changes nothing at the first pixel
    for (int y = 0; y < height; ++y) {
        TColor32* first = bits + static_cast<std::size_t>(y) * width;
        // On the last row second is first, so at each x the second store decides the stored pixel.
        TColor32* second = y + 1 < height ? first + width : first;
        for (int x = 0; x < width; ++x) {
            const TColor32 p1 = first[x], p2 = second[x];
            THSVInt t1 = ColorToHSVInt(p1), t2 = ColorToHSVInt(p2);
            Approach(t1.H, prev.H, threshold);
            Approach(t1.S, prev.S, threshold);
            Approach(t1.V, prev.V, threshold);
            Approach(t2.S, t1.S, threshold);
            Approach(t2.V, t1.V, threshold);
            prev = t1;
            first[x] = WithOwnAlpha(t1, p1);
            second[x] = WithOwnAlpha(t2, p2);
        }
    }
}

} // namespace vz
