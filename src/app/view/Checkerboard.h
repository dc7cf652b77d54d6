#pragma once

#include "imaging/core/Bitmap32.h"

namespace vz {

// The view's background settings: a checkerboard of 2^CellShift-pixel cells whose
// top-left cell has Color, or Color alone when the checkerboard is off.
struct TBackgroundStyle {
    bool CheckerEnabled = true;
    int CellShift = 4;
    TColor32 Color = 0xFF7F7F7F;
    TColor32 Background = 0xFFFFFFFF;
};

// Paints the whole bitmap with the background; the cells are counted from the
// bitmap's top-left corner, so they stay put whatever is drawn over them.
void PaintBackground(TBitmap32& bitmap, const TBackgroundStyle& style);

} // namespace vz
