#include "UserFilter.h"

#include "ParallelRows.h"
#include "imaging/core/ImageErrors.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace vz {

namespace {

constexpr TKernel3 K3(std::array<std::int32_t, 9> c, std::int32_t d) {
    return {c, d};
}
constexpr TKernel5 K5(std::array<std::int32_t, 25> c, std::int32_t d) {
    return {c, d};
}

constexpr std::array<TKernel3, kKernel3Count> kTable3 = {{
    K3({-1, -1, -1, -1, 8, -1, -1, -1, -1}, 1),  // 0 Laplace Classic
    K3({-1, -1, -1, -1, 9, -1, -1, -1, -1}, 1),  // 1 Hipass
    K3({1, 1, 1, 1, -2, 1, -1, -1, -1}, 1),      // 2 Find Edges TB
    K3({-1, -1, -1, -1, 16, -1, -1, -1, -1}, 8), // 3 Sharpen Classic
    K3({0, -1, 0, -1, 5, -1, 0, -1, 0}, 1),      // 4 Edge Enhance
    K3({1, 0, 1, 0, 0, 0, 1, 0, -2}, 1),         // 5 Emboss Color
    K3({2, 2, 2, 2, 0, 2, 2, 2, 2}, 16),         // 6 Soften
    K3({3, 3, 3, 3, 8, 3, 3, 3, 3}, 32),         // 7 Classic Blur
    K3({0, 1, 0, 1, -4, 1, 0, 1, 0}, 1),         // 8 LAP 1
    K3({1, -2, 1, -2, 4, -2, 1, -2, 1}, 1),      // 9 LAP 4
    K3({1, -2, 1, -2, 5, -2, 1, -2, 1}, 1),      // 10 HP3
    K3({-1, -1, -1, 1, -2, 1, 1, 1, 1}, 1),      // 11 Find Edges BT
    K3({1, 2, 1, 0, 0, 0, -1, -2, -1}, 1),       // 12 Sobel Hor.
    K3({1, 0, -1, 2, 0, -2, 1, 0, -1}, 1),       // 13 Sobel Vert.
    K3({1, 1, 1, 0, 0, 0, -1, -1, -1}, 1),       // 14 Previt Hor.
    K3({1, 0, -1, 1, 0, -1, 1, 0, -1}, 1),       // 15 Previt Vert.
    K3({-1, -1, -1, -1, 7, -1, -1, -1, -1}, 1),  // 16 Laplace Origin
    K3({1, 2, 1, 2, 4, 2, 1, 2, 1}, 16),         // 17
    K3({0, -1, 0, -1, 10, -1, 0, -1, 0}, 6),     // 18 Sharpen Less
    K3({-1, -1, -1, -1, 12, -1, -1, -1, -1}, 4), // 19 Sharpen More
    K3({-3, 0, 1, -3, 16, 1, -3, 0, 1}, 10),     // 20 Sharpen Directional
    K3({1, 1, 1, 1, 1, 1, 1, 1, 1}, 9),          // 21 Average
    K3({1, 3, 1, 3, 16, 3, 1, 3, 1}, 32),        // 22 Blur Softly
}};

constexpr std::array<TKernel5, kKernel5Count> kTable5 = {{
    K5({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
       25), // Soften More
    K5({1, 2, 2, 2, 1, 2, 0, 0, 0, 2, 2, 0, -20, 0, 2, 2, 0, 0, 0, 2, 1, 2, 2, 2, 1}, 8), // Glow
    K5({-1, -2, -1, -2, -1, 2,  -1, 2,  -1, 2,  -1, -2, 5,
        -2, -1, 2,  -1, 2,  -1, 2,  -1, -2, -1, -2, -1},
       -7), // Double Vision
    K5({1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0},
       3), // Vibrate Classic
    K5({9, 0, 3, 0, 9, 0, 0, 0, 0, 0, 3, 0, 1, 0, 3, 0, 0, 0, 0, 0, 9, 0, 3, 0, 9},
       49), // Vibrate Less
    K5({0, 1, 2, 1, 0, 1, 4, 6, 4, 1, 2, 6, 8, 6, 2, 1, 4, 6, 4, 1, 0, 1, 2, 1, 0},
       64), // Blur More
}};

// A channel sum s with |s| < 2^24 converts to float exactly, and a correctly rounded
// float quotient then truncates to exactly s div d (a non-integer quotient lies at
// least 1/|d| from the next integer, further than the rounding error |s / d| * 2^-24).
constexpr long long kExactFloatSums = 1LL << 24;

template <int N> long long LargestSum(const TKernel<N>& k) {
    long long sum = 0;
    for (int c : k.Coefficients)
        sum += std::llabs(c);
    return sum * 255;
}

// Convolves one output row: rows[i] are the N source rows around it, `out` the row
// written. Only columns half..width-1-half change; alpha is kept.
template <int N>
void ConvolveRow(const TColor32* const* rows, TColor32* out, int width, const TKernel<N>& k,
                 std::vector<int>& sums) {
    constexpr int half = N / 2;
    const int first = half * 4, last = (width - half) * 4;
    sums.resize(static_cast<std::size_t>(width) * 4);
    const std::uint8_t* src[N];
    for (int i = 0; i < N; ++i)
        src[i] = reinterpret_cast<const std::uint8_t*>(rows[i]);
    int coef[N * N];
    for (int i = 0; i < N * N; ++i)
        coef[i] = k.Coefficients[i];
    int* s = sums.data();
    for (int b = first; b < last; ++b) {
        int acc = 0;
        for (int i = 0; i < N; ++i)
            for (int j = 0; j < N; ++j)
                acc += coef[i * N + j] * src[i][b + (j - half) * 4];
        s[b] = acc;
    }
    const float divisor = static_cast<float>(k.Divisor);
    for (int b = first; b < last; ++b) {
        int v = static_cast<int>(static_cast<float>(s[b]) / divisor);
        v = v < 0 ? 0 : (v > 255 ? 255 : v);
        s[b] = v;
    }
    const TColor32* centre = rows[half];
    for (int x = half; x < width - half; ++x) {
        const int* c = s + x * 4; // little-endian bytes: blue, green, red, alpha
        out[x] = (centre[x] & 0xFF000000u) | (TColor32(c[2]) << 16) | (TColor32(c[1]) << 8) |
                 TColor32(c[0]);
    }
}

template <int N> void Convolve(TBitmap32& bitmap, TKernel<N> kernel) {
    constexpr int half = N / 2;
    const int width = bitmap.Width(), height = bitmap.Height();
    if (width < N || height < N) return;
    if (kernel.Divisor == 0) kernel.Divisor = 1;
    if (LargestSum(kernel) >= kExactFloatSums) throw EImageError("Kernel coefficients too large");
    const TBitmap32 source = bitmap; // shares the pixels until the first write below
    TColor32* dst = bitmap.Bits();
    const TColor32* src = source.Bits();
    ParallelRows(height - 2 * half, static_cast<long long>(width) * N * N,
                 [&](int first, int last) {
                     std::vector<int> sums;
                     const TColor32* rows[N];
                     for (int y = first + half; y < last + half; ++y) {
                         for (int i = 0; i < N; ++i)
                             rows[i] = src + static_cast<std::size_t>(y + i - half) * width;
                         ConvolveRow<N>(rows, dst + static_cast<std::size_t>(y) * width, width,
                                        kernel, sums);
                     }
                 });
}

} // namespace

const TKernel3& Kernel3Entry(int number) {
    static const TKernel3 none{{}, 1};
    if (number == kNoKernel) return none;
    if (number < 0 || number >= kKernel3Count)
        throw EImageError("Unknown 3x3 filter number " + std::to_string(number));
    return kTable3[number];
}

const TKernel5& Kernel5Entry(int number) {
    static const TKernel5 none{{}, 1};
    if (number == kNoKernel) return none;
    if (number < 0 || number >= kKernel5Count)
        throw EImageError("Unknown 5x5 filter number " + std::to_string(number));
    return kTable5[number];
}

void TUserFilter::Load3x3(int number) {
    Kernel3 = Kernel3Entry(number);
    IsNone = number == kNoKernel;
    Use5x5 = false;
}

void TUserFilter::Load5x5(int number) {
    Kernel5 = Kernel5Entry(number);
    IsNone = number == kNoKernel;
    Use5x5 = true;
}

void TUserFilter::Apply(TBitmap32& bitmap) const {
    if (IsNone) return;
    if (Use5x5)
        Convolve5x5(bitmap, Kernel5);
    else
        Convolve3x3(bitmap, Kernel3);
}

void Convolve3x3(TBitmap32& bitmap, const TKernel3& kernel) {
    Convolve<3>(bitmap, kernel);
}
void Convolve5x5(TBitmap32& bitmap, const TKernel5& kernel) {
    Convolve<5>(bitmap, kernel);
}

} // namespace vz
