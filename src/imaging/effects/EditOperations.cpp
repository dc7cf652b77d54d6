/*
 * Carries out the Edit menu's pixel work by clipping each rectangle to the bitmap with Overlap and
 * HasArea, then copying, filling or merging only the clipped part. MergeStretched resamples into a
 * temporary the size of that part and blends it pixel by pixel with MergeColor.
 */
#include "imaging/effects/EditOperations.h"

#include "imaging/core/ImageError.h"

#include <algorithm>
#include <cstring>

namespace vz {

namespace {

// The part of `rect` inside a width x height bitmap; empty (Right <= Left or
// Bottom <= Top) when they do not meet.
TRect Overlap(const TRect& rect, int width, int height) {
    // Each edge is clamped on its own; a rect wholly outside ends up inverted, e.g. {-10, 0, -5,
    // 4} gives Left 0 and Right -5.
    return TRect{std::max(rect.Left, 0), std::max(rect.Top, 0), std::min(rect.Right, width),
                 std::min(rect.Bottom, height)};
}

bool HasArea(const TRect& r) {
    return r.Right > r.Left && r.Bottom > r.Top;
}

} // namespace

void CropBitmap(TBitmap32& bitmap, const TRect& rect) {
    // The sizes are computed in long long so that Right - Left cannot overflow int before it is
    // checked.
    const long long width = static_cast<long long>(rect.Right) - rect.Left;
    const long long height = static_cast<long long>(rect.Bottom) - rect.Top;
    if (width <= 0 || height <= 0) {
        bitmap = TBitmap32();
        return;
    }
    CheckImageSize(width, height);
    TBitmap32 result(static_cast<int>(width), static_cast<int>(height), 0x00000000);
    const TRect inside = Overlap(rect, bitmap.Width(), bitmap.Height());
    if (HasArea(inside)) {
        // The copy lands at inside.Left - rect.Left; a rect with Left -3 puts the bitmap's column
        // 0 at result column 3.
        const std::size_t bytes = static_cast<std::size_t>(inside.Right - inside.Left) * 4;
        for (int y = inside.Top; y < inside.Bottom; ++y)
            std::memcpy(result.ScanLine(y - rect.Top) + (inside.Left - rect.Left),
                        bitmap.ScanLine(y) + inside.Left, bytes);
    }
    bitmap = std::move(result);
}

void ClearBitmapRect(TBitmap32& bitmap, const TRect& rect) {
    const TRect inside = Overlap(rect, bitmap.Width(), bitmap.Height());
    if (!HasArea(inside)) return;
    for (int y = inside.Top; y < inside.Bottom; ++y)
        std::fill(bitmap.ScanLine(y) + inside.Left, bitmap.ScanLine(y) + inside.Right,
                  TColor32(0x00FFFFFF));
}

TColor32 MergeColor(TColor32 foreground, TColor32 background) {
    const unsigned fa = AlphaOf(foreground);
    const unsigned ba = AlphaOf(background);
    if (fa == 0) return background;
    if (fa == 255 || ba == 0) return foreground;
    // With both alphas scaled to 0..255: colour = (F * Fa + B * Ba * (1 - Fa)) / Ra,
    // Ra = Fa + Ba * (1 - Fa); numerator and denominator are taken times 255 * 255.
    const unsigned foreWeight = fa * 255;
    const unsigned backWeight = ba * (255 - fa);
    // Example with fa = 128 and ba = 255: the weights are 32640 and 32385, the total is 65025 =
    // 255 * 255, so the alpha is 255 and the colours mix almost half and half.
    const unsigned total = foreWeight + backWeight;
    auto mix = [&](unsigned f, unsigned b) {
        // Adding total / 2 rounds to the nearest value. Since fa >= 1 here, total is at least 255,
        // so there is never a division by zero.
        return (f * foreWeight + b * backWeight + total / 2) / total;
    };
    return Color32(mix(RedOf(foreground), RedOf(background)),
                   mix(GreenOf(foreground), GreenOf(background)),
                   mix(BlueOf(foreground), BlueOf(background)), (total + 127) / 255);
}

void MergeStretched(const TBitmap32& picture, TBitmap32& target, const TRect& dst) {
    if (picture.Empty() || !HasArea(dst)) return;
    const TRect inside = Overlap(dst, target.Width(), target.Height());
    if (!HasArea(inside)) return;
    // The stretched picture is computed only where it lands inside the target.
    TBitmap32 stretched(inside.Right - inside.Left, inside.Bottom - inside.Top, 0x00000000);
    // The target rect is shifted into the temporary's coordinates; its left and top are negative
    // when dst starts outside the target.
    ResampleRect(picture, TRectD{0, 0, double(picture.Width()), double(picture.Height())},
                 stretched,
                 TRect{dst.Left - inside.Left, dst.Top - inside.Top, dst.Right - inside.Left,
                       dst.Bottom - inside.Top},
                 TResizeFilter::Lanczos);
    for (int y = inside.Top; y < inside.Bottom; ++y) {
        const TColor32* in = stretched.ScanLine(y - inside.Top);
        TColor32* out = target.ScanLine(y) + inside.Left;
        for (int x = 0; x < inside.Right - inside.Left; ++x)
            out[x] = MergeColor(in[x], out[x]);
    }
}

} // namespace vz
