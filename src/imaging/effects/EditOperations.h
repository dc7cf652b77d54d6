#pragma once

#include "imaging/core/Bitmap32.h"
#include "imaging/effects/Resampler.h"

namespace vz {

// The pixel work of the Edit menu: cropping to a rectangle, clearing a rectangle and
// merging a pasted picture into the document. Rectangles are in document pixels,
// right and bottom exclusive, and may reach outside the bitmap.

// The bitmap becomes the rect's area: (Right - Left) x (Bottom - Top) pixels, where
// the part inside the old bitmap keeps its pixels and the rest is transparent black
// (0x00000000). A rect without area leaves an empty bitmap. EImageError ("Image too
// large") for an area beyond the picture limits; the bitmap is then unchanged.
void CropBitmap(TBitmap32& bitmap, const TRect& rect);

// Every pixel inside both the rect and the bitmap becomes white with alpha 0
// (0x00FFFFFF); the size and the other pixels stay.
void ClearBitmapRect(TBitmap32& bitmap, const TRect& rect);

// The merge of one pixel over another with both alphas counted ("over" compositing
// of unpremultiplied colours): where the background is transparent the foreground
// comes through unchanged, an opaque foreground replaces the background, and the
// result's alpha is Fa + Ba * (1 - Fa).
TColor32 MergeColor(TColor32 foreground, TColor32 background);

// Draws the whole `picture` stretched onto `dst` of `target` with the Lanczos filter
// and merges it there (MergeColor). Only the part of `dst` inside `target` changes;
// an empty picture or a rect without area changes nothing.
void MergeStretched(const TBitmap32& picture, TBitmap32& target, const TRect& dst);

} // namespace vz
