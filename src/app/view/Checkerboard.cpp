#include "app/view/Checkerboard.h"

#include <algorithm>

namespace vz {

void PaintBackground(TBitmap32& bitmap, const TBackgroundStyle& style) {
    if (bitmap.Empty()) return;
    if (!style.CheckerEnabled) {
        bitmap.Clear(style.Color);
        return;
    }
    // Shifts beyond the width of an int would be undefined; 30 already makes one
    // cell larger than any view.
    const int shift = std::clamp(style.CellShift, 0, 30);
    for (int y = 0; y < bitmap.Height(); ++y) {
        TColor32* row = bitmap.ScanLine(y);
        const int rowParity = (y >> shift) & 1;
        for (int x = 0; x < bitmap.Width(); ++x)
            row[x] = (((x >> shift) & 1) ^ rowParity) ? style.Background : style.Color;
    }
}

} // namespace vz
