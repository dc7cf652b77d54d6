#include "imaging/effects/UserFilter.h"

#include "imaging/core/ImageError.h"
#include "imaging/effects/MultiTarget.h"
#include "imaging/effects/ParallelRows.h"
#include "imaging/effects/RowWriter.h"

#include <algorithm>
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

// Channel sums of the bytes first..last-1 of one output row from the N source rows
// around it, every byte lane (alpha too) alike. Acc is 16-bit when no sum can leave
// its range, which lets twice as many lanes share a vector register.
template <int N, class Acc, class Coef>
inline __attribute__((always_inline)) void SumRow(const std::uint8_t* const* src, const Coef* coef,
                                                  int first, int last, Acc* sums) {
    constexpr int half = N / 2;
    for (int b = first; b < last; ++b) {
        Acc acc = 0;
        for (int i = 0; i < N; ++i)
            for (int j = 0; j < N; ++j)
                acc = static_cast<Acc>(acc + coef[i * N + j] * src[i][b + (j - half) * 4]);
        sums[b] = acc;
    }
}

VZ_MULTI_TARGET void SumRow3Short(const std::uint8_t* const* src, const std::int16_t* coef,
                                  int first, int last, std::int16_t* sums) {
    SumRow<3>(src, coef, first, last, sums);
}
VZ_MULTI_TARGET void SumRow5Short(const std::uint8_t* const* src, const std::int16_t* coef,
                                  int first, int last, std::int16_t* sums) {
    SumRow<5>(src, coef, first, last, sums);
}
VZ_MULTI_TARGET void SumRow3Int(const std::uint8_t* const* src, const std::int32_t* coef, int first,
                                int last, std::int32_t* sums) {
    SumRow<3>(src, coef, first, last, sums);
}
VZ_MULTI_TARGET void SumRow5Int(const std::uint8_t* const* src, const std::int32_t* coef, int first,
                                int last, std::int32_t* sums) {
    SumRow<5>(src, coef, first, last, sums);
}

// sum div divisor clamped to a byte, for bytes first..last-1.
template <class Acc>
inline __attribute__((always_inline)) void DivideRow(const Acc* sums, int first, int last,
                                                     float divisor, std::uint8_t* bytes) {
    for (int b = first; b < last; ++b) {
        int v = static_cast<int>(static_cast<float>(sums[b]) / divisor);
        v = v < 0 ? 0 : (v > 255 ? 255 : v);
        bytes[b] = static_cast<std::uint8_t>(v);
    }
}
VZ_MULTI_TARGET void DivideRowShort(const std::int16_t* sums, int first, int last, float divisor,
                                    std::uint8_t* bytes) {
    DivideRow(sums, first, last, divisor, bytes);
}
VZ_MULTI_TARGET void DivideRowInt(const std::int32_t* sums, int first, int last, float divisor,
                                  std::uint8_t* bytes) {
    DivideRow(sums, first, last, divisor, bytes);
}

struct TRowBuffers {
    std::vector<std::int16_t> Short;
    std::vector<std::int32_t> Int;
    std::vector<TColor32> Result;
};

// Convolves one output row: rows[i] are the N source rows around it, `out` the row
// written. Only columns half..width-1-half change; alpha is kept.
template <int N>
void ConvolveRow(const TColor32* const* rows, TColor32* out, int width, const TKernel<N>& k,
                 TRowBuffers& buf) {
    constexpr int half = N / 2;
    const int first = half * 4, last = (width - half) * 4;
    const std::uint8_t* src[N];
    for (int i = 0; i < N; ++i)
        src[i] = reinterpret_cast<const std::uint8_t*>(rows[i]);
    buf.Result.resize(static_cast<std::size_t>(width));
    auto* bytes = reinterpret_cast<std::uint8_t*>(buf.Result.data());
    const float divisor = static_cast<float>(k.Divisor);
    if (LargestSum(k) <= 32767) {
        std::int16_t coef[N * N];
        for (int i = 0; i < N * N; ++i)
            coef[i] = static_cast<std::int16_t>(k.Coefficients[i]);
        buf.Short.resize(static_cast<std::size_t>(width) * 4);
        if constexpr (N == 3)
            SumRow3Short(src, coef, first, last, buf.Short.data());
        else
            SumRow5Short(src, coef, first, last, buf.Short.data());
        DivideRowShort(buf.Short.data(), first, last, divisor, bytes);
    } else {
        buf.Int.resize(static_cast<std::size_t>(width) * 4);
        if constexpr (N == 3)
            SumRow3Int(src, k.Coefficients.data(), first, last, buf.Int.data());
        else
            SumRow5Int(src, k.Coefficients.data(), first, last, buf.Int.data());
        DivideRowInt(buf.Int.data(), first, last, divisor, bytes);
    }
    const TColor32* centre = rows[half];
    const TColor32* result = buf.Result.data();
    for (int x = half; x < width - half; ++x)
        out[x] = (centre[x] & 0xFF000000u) | (result[x] & 0x00FFFFFFu);
}

// In place: each band keeps its last `half` results pending (a source row is
// read for the last time by the output row `half` below it) and hands rows to a
// TRowWriter, which holds back those near band edges, so no copy of the image is made.
template <int N> void Convolve(TBitmap32& bitmap, TKernel<N> kernel) {
    constexpr int half = N / 2;
    const int width = bitmap.Width(), height = bitmap.Height();
    if (width < N || height < N) return;
    if (kernel.Divisor == 0) kernel.Divisor = 1;
    if (LargestSum(kernel) >= kExactFloatSums) throw EImageError("Kernel coefficients too large");
    TColor32* bits = bitmap.Bits();
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    TRowWriter writer(reinterpret_cast<std::uint8_t*>(bits), stride, half);
    ParallelRows(
        height - 2 * half, static_cast<long long>(width) * N * N, [&](int first, int last) {
            const int top = first + half, bottom = last + half; // output rows of this band
            TRowBuffers buffers;
            std::vector<std::vector<TColor32>> pending(half + 1, std::vector<TColor32>(width));
            auto release = [&](int y) {
                writer.Write(top, bottom, y,
                             reinterpret_cast<const std::uint8_t*>(pending[y % (half + 1)].data()));
            };
            const TColor32* rows[N];
            for (int y = top; y < bottom; ++y) {
                if (y - (half + 1) >= top) release(y - (half + 1)); // frees the slot of row y
                std::vector<TColor32>& out = pending[y % (half + 1)];
                const TColor32* row = bits + static_cast<std::size_t>(y) * width;
                std::copy(row, row + width, out.begin()); // the border columns stay
                for (int i = 0; i < N; ++i)
                    rows[i] = bits + static_cast<std::size_t>(y + i - half) * width;
                ConvolveRow<N>(rows, out.data(), width, kernel, buffers);
            }
            for (int y = std::max(top, bottom - (half + 1)); y < bottom; ++y)
                release(y);
        });
    writer.Flush();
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
