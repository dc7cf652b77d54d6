#pragma once

#include "imaging/core/Bitmap32.h"

namespace vz {

// The resampling filters, in the order of the Resize page's filter list.
enum class TResizeFilter { Nearest = 0, Linear = 1, Spline = 2, Lanczos = 3, Mitchell = 4 };

// The filter at a list position 0..4; other positions raise EImageError.
TResizeFilter ResizeFilterAt(int position);

// Integer pixel rectangle, right and bottom exclusive.
struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
};

// Rectangle in source pixel units (pixel edges; fractions allowed).
struct TRectD {
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
    double Width() const { return Right - Left; }
    double Height() const { return Bottom - Top; }
};

// The one resampler of the program (resize and the zoomed view). Separable: rows,
// then columns, with weights computed once per destination column and row and
// applied in 14-bit fixed point; a reducing filter is widened by the reduction so
// every source pixel counts. The four channels are filtered independently (not
// premultiplied) and clamped to 0..255; taps beyond the source edges are left out
// and the remaining weights renormalised. Nearest copies whole source pixels.

// The whole source stretched to dstWidth x dstHeight. A size below 1 gives an empty
// bitmap; an empty source gives transparent black.
TBitmap32 Resample(const TBitmap32& src, int dstWidth, int dstHeight, TResizeFilter filter);

// Draws the source area `from` stretched onto the destination area `to` of `dst`,
// replacing its pixels. Only the part of `to` inside `dst` is computed (so a view
// draws just what is visible of a zoomed image); source taps outside the source
// bitmap are left out. Nothing happens for an empty area or source.
void ResampleRect(const TBitmap32& src, const TRectD& from, TBitmap32& dst, const TRect& to,
                  TResizeFilter filter);

// The Resize page's "Apply": the working image becomes its resampled copy of
// width x height; a width or height of 0 (or below) leaves an empty image.
void ResizeWorking(TBitmap32& bitmap, int width, int height, TResizeFilter filter);

} // namespace vz
