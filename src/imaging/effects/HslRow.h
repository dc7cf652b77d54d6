#pragma once

#include "imaging/core/Bitmap32.h"

namespace vz {

// PixelHSL(hue, saturation, lightness) over `count` pixels in place, each keeping
// its alpha, eight pixels at a time with the same single- and double-precision
// steps as the per-pixel function (so the results are identical to it).
void ShiftHSLRow(TColor32* row, int count, int hue, int saturation, int lightness);

} // namespace vz
