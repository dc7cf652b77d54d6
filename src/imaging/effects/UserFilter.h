#pragma once

#include "imaging/core/Bitmap32.h"

#include <array>
#include <cstdint>

namespace vz {

// A square integer convolution kernel: coefficients row-major (top row first), then
// the divisor (0 is taken as 1).
template <int N> struct TKernel {
    std::array<std::int32_t, N * N> Coefficients{};
    std::int32_t Divisor = 1;
};
using TKernel3 = TKernel<3>;
using TKernel5 = TKernel<5>;

constexpr int kKernel3Count = 23; // 3x3 table entries 0..22
constexpr int kKernel5Count = 6;  // 5x5 table entries 0..5
constexpr int kNoKernel = 255;    // the number that loads "nothing"

// The fixed kernel tables. Numbers outside them raise EImageError.
const TKernel3& Kernel3Entry(int number);
const TKernel5& Kernel5Entry(int number);

// The convolution filter of the effect dialogs: holds the last loaded 3x3 and 5x5
// kernels and applies the one chosen by the last load. A new filter does nothing.
// Apply convolves red, green and blue with truncating integer division and clamps
// to 0..255, keeps alpha, and leaves the outermost 1 (3x3) or 2 (5x5) rows and
// columns - and bitmaps smaller than the kernel - untouched.
class TUserFilter {
public:
    TKernel3 Kernel3;
    TKernel5 Kernel5;
    bool Use5x5 = false;
    bool IsNone = true;

    // Number 0..22, or 255 for nothing (nine zeros, divisor 1).
    void Load3x3(int number);
    // Number 0..5, or 255 for nothing (25 zeros, divisor 1).
    void Load5x5(int number);
    void Apply(TBitmap32& bitmap) const;
};

// Applies a kernel as TUserFilter::Apply does.
void Convolve3x3(TBitmap32& bitmap, const TKernel3& kernel);
void Convolve5x5(TBitmap32& bitmap, const TKernel5& kernel);

} // namespace vz
