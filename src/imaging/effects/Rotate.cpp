/*
 * Rotations and flips of a bitmap. The quarter turns build a new bitmap through Remap, which maps
 * each destination pixel to one source pixel; the half turn and the flips work in place.
 * FreeRotate samples the source bilinearly through an inverse rotation scaled by FreeRotateScale,
 * then composites each sample over the background with Over. RotateImage picks one of these from
 * TRotateSettings. All of them index pixels as y * width + x, with rows stored back to back.
 */
#include "imaging/effects/Rotate.h"

#include "imaging/effects/ParallelRows.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace vz {

namespace {

constexpr int kTile = 64;

// dst(X, Y) = src(sourceOf(X, Y)) for a destination of dstW x dstH, visited in tiles
// so that both images are walked cache-friendly.
template <class Map> TBitmap32 Remap(const TBitmap32& src, int dstW, int dstH, Map sourceOf) {
    TBitmap32 dst(dstW, dstH);
    TColor32* out = dst.Bits();
    const TColor32* in = src.Bits();
    const int srcW = src.Width();
    // Bands are whole tiles of 64 rows: dstH 130 gives 3 tile rows, the last covering rows 128 and
    // 129.
    const int tileRows = (dstH + kTile - 1) / kTile;
    ParallelRows(tileRows, static_cast<long long>(dstW) * kTile, [&](int first, int last) {
        for (int ty = first * kTile; ty < std::min(last * kTile, dstH); ty += kTile)
            for (int tx = 0; tx < dstW; tx += kTile)
                for (int y = ty; y < std::min(ty + kTile, dstH); ++y)
                    for (int x = tx; x < std::min(tx + kTile, dstW); ++x) {
                        const auto [sx, sy] = sourceOf(x, y);
                        out[static_cast<std::size_t>(y) * dstW + x] =
                            in[static_cast<std::size_t>(sy) * srcW + sx];
                    }
    });
    return dst;
}

// Source pixel composited over the background by its alpha.
inline TColor32 Over(TColor32 f, TColor32 b) {
    // An opaque source or a transparent background returns the source unchanged.
    const unsigned fa = AlphaOf(f), ba = AlphaOf(b);
    if (fa == 255 || ba == 0) return f;
    if (ba == 255) {
        auto mix = [fa](unsigned fc, unsigned bc) {
            // Integer mix with rounding: a channel of 255 at alpha 128 over 0 gives (255 * 128 +
            // 127) / 255 = 128.
            return (fc * fa + bc * (255 - fa) + 127) / 255;
        };
        return Color32(mix(RedOf(f), RedOf(b)), mix(GreenOf(f), GreenOf(b)),
                       mix(BlueOf(f), BlueOf(b)), 255);
    }
    // The general case is the over operator on unpremultiplied colours. The background weighs its
    // alpha times what the source lets through, and the weighted sum is divided by the result
    // alpha rA, which is above 0 here because ba is.
    const float fA = fa / 255.0f, bA = ba / 255.0f * (1.0f - fA), rA = fA + bA;
    auto mix = [&](unsigned fc, unsigned bc) {
        return static_cast<unsigned>(std::lround((fc * fA + bc * bA) / rA));
    };
    return Color32(mix(RedOf(f), RedOf(b)), mix(GreenOf(f), GreenOf(b)), mix(BlueOf(f), BlueOf(b)),
                   static_cast<unsigned>(std::lround(rA * 255.0f)));
}

// Bilinear sample at (u, v) inside [0, W) x [0, H) with 8-bit fractions.
inline TColor32 Bilinear(const TColor32* bits, int width, int height, double u, double v) {
    // u and v are never negative here, so the casts are floors. The fractions round to steps of
    // 1/256, from 0 to 256.
    const int i = static_cast<int>(u), j = static_cast<int>(v);
    const int wx = static_cast<int>((u - i) * 256.0 + 0.5),
              wy = static_cast<int>((v - j) * 256.0 + 0.5);
    // At the right or bottom edge the neighbour is the pixel itself.
    const int i1 = std::min(i + 1, width - 1), j1 = std::min(j + 1, height - 1);
    const TColor32* row0 = bits + static_cast<std::size_t>(j) * width;
    const TColor32* row1 = bits + static_cast<std::size_t>(j1) * width;
    const TColor32 p00 = row0[i], p10 = row0[i1], p01 = row1[i], p11 = row1[i1];
    // The four weights sum to 65536, so adding 32768 and shifting by 16 rounds each channel, alpha
    // included.
    const unsigned w00 = (256 - wx) * (256 - wy), w10 = wx * (256 - wy), w01 = (256 - wx) * wy,
                   w11 = wx * wy;
    TColor32 result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const unsigned c = ((p00 >> shift) & 0xFF) * w00 + ((p10 >> shift) & 0xFF) * w10 +
                           ((p01 >> shift) & 0xFF) * w01 + ((p11 >> shift) & 0xFF) * w11;
        result |= ((c + 32768) >> 16) << shift;
    }
    return result;
}

} // namespace

// Clockwise: destination (0, 0) takes source (0, h - 1), the bottom-left pixel.
void Rotate90(TBitmap32& bitmap) {
    if (bitmap.Empty()) return;
    const int w = bitmap.Width(), h = bitmap.Height();
    // destination (X, Y) = (h - 1 - y, x) holds source (x, y) = (Y, h - 1 - X)
    bitmap = Remap(bitmap, h, w, [h](int x, int y) { return std::pair{y, h - 1 - x}; });
}

// Counter-clockwise: destination (0, 0) takes source (w - 1, 0), the top-right pixel.
void Rotate270(TBitmap32& bitmap) {
    if (bitmap.Empty()) return;
    const int w = bitmap.Width(), h = bitmap.Height();
    // destination (X, Y) = (y, w - 1 - x) holds source (x, y) = (w - 1 - Y, X)
    bitmap = Remap(bitmap, h, w, [w](int x, int y) { return std::pair{w - 1 - y, x}; });
}

void Rotate180(TBitmap32& bitmap) {
    if (bitmap.Empty()) return;
    TColor32* bits = bitmap.Bits();
    // Reversing the whole array reverses both the row order and each row, which is a half turn.
    std::reverse(bits, bits + static_cast<std::size_t>(bitmap.Width()) * bitmap.Height());
}

void FlipHorizontal(TBitmap32& bitmap) {
    if (bitmap.Empty()) return;
    const int w = bitmap.Width();
    TColor32* bits = bitmap.Bits();
    ParallelRows(bitmap.Height(), w, [&](int first, int last) {
        for (int y = first; y < last; ++y)
            std::reverse(bits + static_cast<std::size_t>(y) * w,
                         bits + static_cast<std::size_t>(y + 1) * w);
    });
}

void FlipVertical(TBitmap32& bitmap) {
    if (bitmap.Empty()) return;
    const int w = bitmap.Width(), h = bitmap.Height();
    TColor32* bits = bitmap.Bits();
    // Row y swaps with row h - 1 - y; the middle row of an odd height stays.
    for (int y = 0; y < h / 2; ++y)
        std::swap_ranges(bits + static_cast<std::size_t>(y) * w,
                         bits + static_cast<std::size_t>(y + 1) * w,
                         bits + static_cast<std::size_t>(h - 1 - y) * w);
}

// Largest scale at which the rotated span of pixel centres, (width - 1) by (height - 1), fits in
// width by height. At 0 degrees a 100 x 50 bitmap gives min(100 / 99, 50 / 49) = 1.0101, a slight
// enlargement; at 90 degrees it gives about min(100 / 49, 50 / 99) = 0.505. A 1 x 1 bitmap has no
// span and gets 1.
float FreeRotateScale(int width, int height, float angle) {
    const float theta = angle * 3.14159265358979f / 180.0f;
    const float c = std::cos(theta), s = std::sin(theta);
    const float wm = static_cast<float>(width - 1), hm = static_cast<float>(height - 1);
    const float across = std::fabs(wm * c) + std::fabs(hm * s);
    const float down = std::fabs(wm * s) + std::fabs(hm * c);
    float scale = std::numeric_limits<float>::infinity();
    if (across != 0.0f) scale = std::min(scale, static_cast<float>(width) / across);
    if (down != 0.0f) scale = std::min(scale, static_cast<float>(height) / down);
    return std::isinf(scale) ? 1.0f : scale;
}

void FreeRotate(TBitmap32& bitmap, TColor32 background, float angle) {
    if (bitmap.Empty()) return;
    // A non-finite angle is treated as no rotation.
    if (!std::isfinite(angle)) angle = 0.0f;
    const int w = bitmap.Width(), h = bitmap.Height();
    const float scale = FreeRotateScale(w, h, angle);
    // theta is formed in float as in FreeRotateScale, so both work from the same angle.
    const double theta = static_cast<double>(angle * 3.14159265358979f / 180.0f);
    // Dividing by scale makes one destination step a 1 / scale source step.
    const double cosA = std::cos(theta) / scale, sinA = std::sin(theta) / scale;
    const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0;
    // Prefilled with the background, which stays wherever the source position falls outside the
    // bitmap.
    TBitmap32 result(w, h, background);
    TColor32* out = result.Bits();
    const TColor32* in = bitmap.Bits();
    ParallelRows(h, static_cast<long long>(w) * 8, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            // Inverse map: source = R^T (destination - centre) / scale + centre.
            const double dy = y - cy;
            // u and v are linear in x, so each row needs only its start and the step (cosA, sinA).
            const double u0 = -cx * cosA - dy * sinA + cx, v0 = -cx * sinA + dy * cosA + cy;
            TColor32* row = out + static_cast<std::size_t>(y) * w;
            for (int x = 0; x < w; ++x) {
                const double u = u0 + x * cosA, v = v0 + x * sinA;
                if (u >= 0.0 && u < w && v >= 0.0 && v < h)
                    row[x] = Over(Bilinear(in, w, h, u, v), background);
            }
        }
    });
    bitmap = std::move(result);
}

void RotateImage(TBitmap32& bitmap, const TRotateSettings& settings) {
    switch (settings.Kind) {
    case TRotateKind::Free: {
        const TColor32 background =
            settings.Transparent ? 0x00FFFFFFu : (settings.Colour | 0xFF000000u);
        // Right turns the angle negative.
        const double angle = settings.Right ? -settings.Angle : settings.Angle;
        return FreeRotate(bitmap, background, static_cast<float>(angle));
    }
    case TRotateKind::Rotate90:
        return Rotate90(bitmap);
    case TRotateKind::Rotate180:
        return Rotate180(bitmap);
    case TRotateKind::Rotate270:
        return Rotate270(bitmap);
    case TRotateKind::FlipHorizontal:
        return FlipHorizontal(bitmap);
    case TRotateKind::FlipVertical:
        return FlipVertical(bitmap);
    }
}

} // namespace vz
