/*
 * Draws an album cell: nested outlines in shades of the background, a cream outline drawn over
 * them, then the thumbnail stretched into the inner area and blended over the fill. FramedRect
 * clips each rectangle to the cell. Later rectangles overwrite earlier ones, so the drawing order
 * shapes the frame.
 */
#include "imaging/files/ThumbnailFrame.h"

#include "imaging/core/PixelMath.h"
#include "imaging/files/Thumbnail.h"

#include <algorithm>

namespace vz {

namespace {

// A rectangle (right and bottom exclusive) filled with `fill` and outlined in `pen`.
void FramedRect(TBitmap32& b, int left, int top, int right, int bottom, TColor32 fill,
                TColor32 pen) {
    // After clipping, a rectangle outside the bitmap gives empty loops, and the outline lies on
    // the clipped edges.
    left = std::max(left, 0), top = std::max(top, 0);
    right = std::min(right, b.Width()), bottom = std::min(bottom, b.Height());
    for (int y = top; y < bottom; ++y) {
        TColor32* row = b.ScanLine(y);
        const bool edgeRow = y == top || y == bottom - 1;
        for (int x = left; x < right; ++x)
            row[x] = edgeRow || x == left || x == right - 1 ? pen : fill;
    }
}

// The background tones r6, g6, b6 times `factor`, rounded half-to-even.
TColor32 Shade(TColor32 background, double factor) {
    const auto tone = [factor](unsigned channel) {
        // The division by 6 comes before the product. For example, 201 / 6 = 33 and 33 * 4.5 =
        // 148.5, which rounds half-to-even to 148.
        return unsigned(Clamp255(RoundHalfEven(double(channel / 6) * factor)));
    };
    return Color32(tone(RedOf(background)), tone(GreenOf(background)), tone(BlueOf(background)));
}

TColor32 Blend(TColor32 over, TColor32 under) {
    const unsigned a = AlphaOf(over);
    // An opaque pixel is kept with its own alpha; a mixed one is built from three channels only.
    if (a == 255) return over;
    const auto mix = [a](unsigned o, unsigned u) { return (o * a + u * (255 - a) + 127) / 255; };
    return Color32(mix(RedOf(over), RedOf(under)), mix(GreenOf(over), GreenOf(under)),
                   mix(BlueOf(over), BlueOf(under)));
}

void DrawBlended(TBitmap32& dst, const TBitmap32& picture, int left, int top) {
    for (int y = 0; y < picture.Height(); ++y) {
        const TColor32* src = picture.ScanLine(y);
        // Nothing is clipped here, so the picture must fit at (left, top).
        TColor32* out = dst.ScanLine(top + y) + left;
        for (int x = 0; x < picture.Width(); ++x)
            out[x] = Blend(src[x], out[x]);
    }
}

} // namespace

TBitmap32 FramedThumbnail(const TBitmap32& thumbnail, TColor32 background) {
    // An opaque background keeps every shade and fill opaque.
    background = WithAlpha(background, 255);
    // With at least 10 pixels per side, the stretched picture gets CW-9 >= 1 pixels.
    const int cw = std::max(thumbnail.Width(), kMinFramedCell);
    const int ch = std::max(thumbnail.Height(), kMinFramedCell);
    TBitmap32 cell(cw, ch, background);
    FramedRect(cell, 0, 0, cw, ch, background, background);
    FramedRect(cell, 2, 2, cw - 3, ch - 3, background, Shade(background, 6));
    FramedRect(cell, 3, 3, cw - 4, ch - 4, background, Shade(background, 5.5));
    FramedRect(cell, 4, 4, cw - 5, ch - 5, background, Shade(background, 5));
    FramedRect(cell, 5, 5, cw - 6, ch - 6, background, Shade(background, 4.5));
    FramedRect(cell, 6, 6, cw - 7, ch - 7, background, Shade(background, 4.1));
    // The cream rectangle's fill covers the shaded outlines' upper-left parts, so they show mostly
    // to its right and below it. In a 10-pixel cell it spans columns 0 to 1.
    FramedRect(cell, 0, 0, cw - 8, ch - 8, background, kThumbnailCream);
    // The picture covers columns 1 to CW-9 and rows 1 to CH-9, short of the last shaded line at
    // CW-8.
    if (!thumbnail.Empty()) DrawBlended(cell, StretchBitmap(thumbnail, cw - 9, ch - 9), 1, 1);
    return cell;
}

} // namespace vz
