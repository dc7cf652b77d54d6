#include "imaging/effects/IntegerGaussSums.h"

#include <algorithm>
#include <cmath>

#if defined(__GNUC__) && defined(__x86_64__)
#define VZ_HAS_AVX2_SUMS 1
#include <immintrin.h>
#define VZ_AVX2 __attribute__((target("avx2")))
#endif

namespace vz {

namespace {

// The largest kernel half whose parts' sums (below 32767 * (255 + 510 * size))
// plus a carry stay below 2^32.
constexpr int kMaxSize = 200;
// Double-precision sums of byte samples weighed by multiples of 2^-44 that stay
// below 2^9 are exact.
constexpr int kMaxShift = 44;

// The least s with w * 2^s whole, or -1 when there is none up to kMaxShift.
int ShiftOf(double w) {
    for (int s = 0; s <= kMaxShift; ++s) {
        const double scaled = std::ldexp(w, s);
        if (scaled == std::floor(scaled)) return s;
    }
    return -1;
}

int BitLength(std::int64_t v) {
    int bits = 0;
    for (; v > 0; v >>= 1)
        ++bits;
    return bits;
}

#if defined(VZ_HAS_AVX2_SUMS)

bool ProcessorHasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}

// 16 samples widened to 16-bit numbers.
VZ_AVX2 inline __m256i Widen(const std::uint8_t* p) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// before[j] + after[j] for 16 samples (at most 510 each).
VZ_AVX2 inline __m256i PairOf(const std::uint8_t* const* before, const std::uint8_t* const* after,
                              int j, int q) {
    return _mm256_add_epi16(Widen(before[j] + q), Widen(after[j] + q));
}

// Sixteen samples per step; returns how many samples it summed (a multiple of 16).
// Taps go two at a time through the 16-bit multiply-add; the unpacked halves hold
// samples 0-3 and 8-11 (lo), 4-7 and 12-15 (hi), which the packing at the end puts
// back in order. Every part's sum stays below 2^32 and is read as unsigned.
template <int Parts>
VZ_AVX2 int SumAvx2(const std::uint8_t* centre, const std::uint8_t* const* before,
                    const std::uint8_t* const* after, int size,
                    const std::array<std::vector<std::int32_t>, 3>& pairWeights, int finalShift,
                    int n, std::uint8_t* out) {
    const __m256i zero = _mm256_setzero_si256();
    const __m128i shift = _mm_cvtsi32_si128(finalShift);
    int q = 0;
    for (; q + 16 <= n; q += 16) {
        __m256i lo[Parts], hi[Parts];
        for (int c = 0; c < Parts; ++c)
            lo[c] = hi[c] = zero;
        for (int t = 0, p = 0; t <= size; t += 2, ++p) {
            const __m256i a = t == 0 ? Widen(centre + q) : PairOf(before, after, t, q);
            const __m256i b = t + 1 <= size ? PairOf(before, after, t + 1, q) : zero;
            const __m256i l = _mm256_unpacklo_epi16(a, b), h = _mm256_unpackhi_epi16(a, b);
            for (int c = 0; c < Parts; ++c) {
                const __m256i w = _mm256_set1_epi32(pairWeights[c][p]);
                lo[c] = _mm256_add_epi32(lo[c], _mm256_madd_epi16(l, w));
                hi[c] = _mm256_add_epi32(hi[c], _mm256_madd_epi16(h, w));
            }
        }
        __m256i ul = lo[0], uh = hi[0];
        for (int c = 1; c < Parts; ++c) { // carry each part into the next one up
            ul = _mm256_add_epi32(lo[c], _mm256_srli_epi32(ul, 15));
            uh = _mm256_add_epi32(hi[c], _mm256_srli_epi32(uh, 15));
        }
        ul = _mm256_srl_epi32(ul, shift); // at most 2 * 255
        uh = _mm256_srl_epi32(uh, shift);
        const __m256i words = _mm256_packus_epi32(ul, uh);             // 0-7 | 8-15
        const __m256i bytes = _mm256_packus_epi16(words, words);       // limited to 255
        const __m256i ordered = _mm256_permute4x64_epi64(bytes, 0x08); // quads 0 and 2
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + q), _mm256_castsi256_si128(ordered));
    }
    return q;
}

#else

bool ProcessorHasAvx2() {
    return false;
}

#endif

} // namespace

TIntegerGaussSums::TIntegerGaussSums(const std::vector<double>& weights, int size) : size_(size) {
    if (size < 0 || size > kMaxSize || weights.size() < static_cast<std::size_t>(size) + 1) return;
    double total = 0.0;
    for (int j = 0; j <= size; ++j) {
        const double w = weights[static_cast<std::size_t>(j)];
        if (!(w >= 0.0) || !std::isfinite(w)) return;
        total += j == 0 ? w : 2.0 * w;
        const int s = ShiftOf(w);
        if (s < 0) return;
        shift_ = std::max(shift_, s);
    }
    if (total > 2.0) return;
    std::int64_t largest = 0;
    for (int j = 0; j <= size; ++j) {
        whole_.push_back(static_cast<std::int64_t>(std::ldexp(weights[std::size_t(j)], shift_)));
        largest = std::max(largest, whole_.back());
    }
    parts_ = std::max(1, (BitLength(largest) + kPartBits - 1) / kPartBits);
    finalShift_ = shift_ - kPartBits * (parts_ - 1);
    if (parts_ > kMaxParts || finalShift_ < 0) return;
    const std::int64_t mask = (std::int64_t(1) << kPartBits) - 1;
    for (int c = 0; c < parts_; ++c)
        for (int t = 0; t <= size; t += 2) {
            const std::int64_t low = (whole_[std::size_t(t)] >> (kPartBits * c)) & mask;
            const std::int64_t high =
                t + 1 <= size ? (whole_[std::size_t(t + 1)] >> (kPartBits * c)) & mask : 0;
            pairWeights_[std::size_t(c)].push_back(static_cast<std::int32_t>(low | (high << 16)));
        }
    fit_ = true;
    usable_ = ProcessorHasAvx2();
}

void TIntegerGaussSums::Sum(const std::uint8_t* centre, const std::uint8_t* const* before,
                            const std::uint8_t* const* after, int n, std::uint8_t* out) const {
    int done = 0;
#if defined(VZ_HAS_AVX2_SUMS)
    switch (parts_) {
    case 1:
        done = SumAvx2<1>(centre, before, after, size_, pairWeights_, finalShift_, n, out);
        break;
    case 2:
        done = SumAvx2<2>(centre, before, after, size_, pairWeights_, finalShift_, n, out);
        break;
    default:
        done = SumAvx2<3>(centre, before, after, size_, pairWeights_, finalShift_, n, out);
        break;
    }
#endif
    SumScalar(centre, before, after, done, n, out);
}

void TIntegerGaussSums::SumScalar(const std::uint8_t* centre, const std::uint8_t* const* before,
                                  const std::uint8_t* const* after, int first, int n,
                                  std::uint8_t* out) const {
    for (int q = first; q < n; ++q) {
        std::int64_t s = whole_[0] * centre[q];
        for (int j = 1; j <= size_; ++j)
            s += whole_[std::size_t(j)] * (int(before[j][q]) + int(after[j][q]));
        out[q] = static_cast<std::uint8_t>(std::min<std::int64_t>(255, s >> shift_));
    }
}

} // namespace vz
