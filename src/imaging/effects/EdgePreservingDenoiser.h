#pragma once

#include "imaging/core/Bitmap32.h"
#include "imaging/core/Picture.h"

#include <array>
#include <cstdint>

namespace vz {

// Edge-preserving noise reduction: a detail mask (3x3 kernel 4 4 4 / 4 -33 4 / 4 4 4,
// then a Gaussian blur of radius 2) decides per pixel how much of a radius-3 blur
// replaces the picture: (3P + S) >> 2 where the mask is positive, else (P + 7S) >> 3.
// Works on 24-bit copies (any height) and gives the input its alpha back.
class TEdgePreservingDenoiser {
public:
    TEdgePreservingDenoiser();

    void Optimize(TBitmap32& bitmap);

private:
    // Runs kernel_ over work3_ (neighbours read from a copy in work4_).
    void KernelPass();
    void Mix();

    TPicture work2_, work3_, work4_, work5_;
    std::array<std::int32_t, 25> kernel_{}; // 5x5, row-major, centre at 12
    std::int32_t divisor_ = 1;
};

} // namespace vz
