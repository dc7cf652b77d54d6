#pragma once

#include "imaging/core/Bitmap32.h"

namespace vz {

// The hand-written neighbourhood effects, each in place on the whole bitmap.

// Relief with a colour fringe: red, green and blue of (x, y) mix with the inverted
// channel one, two and three columns to the right in the next row. Needs 2 rows and
// 4 columns; the last row and the last three columns keep their pixels; alpha kept.
void EmbossClassic(TBitmap32& bitmap);

// Blocks of size x size pixels from the top-left corner take the colour of their
// top-left pixel and become opaque. Size 0 acts as 1.
void Mosaic(TBitmap32& bitmap, int size);

// Each pixel becomes the mean of four pixels `amount` rows and columns away
// (mirrored near the edges), alpha included, reading the image as already
// rewritten. Amount 0 (or below) does nothing.
void SplitBlur(TBitmap32& bitmap, int amount);

} // namespace vz
