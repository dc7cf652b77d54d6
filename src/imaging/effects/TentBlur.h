#pragma once

#include "imaging/core/Bitmap32.h"

#include <vector>

namespace vz {

// Triangular blur weights w(-KS..KS) (stored from index 0), summing to 1.
struct TTentKernel {
    int KS = 1;
    std::vector<float> Weights;
    float operator()(int i) const { return Weights[static_cast<std::size_t>(i + KS)]; }
};

// The radius is limited to 0..99 (not above 0 gives 1), then r := radius + 1,
// KS := trunc(r) (minus 1 when r is whole) and w(i) = (r - |i|) / sum.
TTentKernel BuildTentKernel(float radius);

// Separable tent blur of red, green and blue, rows first, then columns, with the
// border pixels repeated beyond the edges; single-precision sums, the row pass kept
// unrounded, the column pass rounded half to even. Alpha is left exactly as it was.
void TentBlur(TBitmap32& bitmap, float radius);

} // namespace vz
