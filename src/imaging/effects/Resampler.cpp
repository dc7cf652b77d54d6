/*
 * A separable resampler. BuildTaps turns each destination column and row into a run of source
 * indices with 14-bit weights. FilterRow applies the column taps to one source row, and
 * FilterColumn mixes those filtered rows with a destination row's weights. ResampleRect clips the
 * target to the destination bitmap and sends Nearest to NearestRect. Otherwise it hands bands of
 * destination rows to ParallelRows, each band keeping a private ring of filtered source rows so
 * that a source row is filtered once per band. The SSE2 paths and the scalar loops use the same
 * weights, rounding and clamping.
 */
#include "imaging/effects/Resampler.h"

#include "imaging/core/ImageError.h"
#include "imaging/effects/ParallelRows.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vz {

namespace {

// Weights are fixed point with 14 fractional bits, so a weight of 1.0 is 16384; the accumulators
// start at half of that so the final shift rounds to nearest.
constexpr int kWeightBits = 14;
constexpr int kWeightOne = 1 << kWeightBits;
constexpr double kPi = 3.14159265358979323846;

// Normalised sinc, sin(pi x) / (pi x); x == 0 is answered directly to avoid 0 / 0.
double Sinc(double x) {
    if (x == 0.0) return 1.0;
    x *= kPi;
    return std::sin(x) / x;
}

// Radius in source pixels, at a scale of one, beyond which FilterAt is zero; the last return
// covers values outside the enum.
double Support(TResizeFilter f) {
    switch (f) {
    case TResizeFilter::Nearest:
        return 0.5;
    case TResizeFilter::Linear:
        return 1.0;
    case TResizeFilter::Spline:
    case TResizeFilter::Mitchell:
        return 2.0;
    case TResizeFilter::Lanczos:
        return 3.0;
    }
    return 1.0;
}

// Kernels are symmetric in x. Spline gives 4/6 at 0 and 1/6 at 1, so it softens the image even at
// a scale of one.
double FilterAt(TResizeFilter f, double x) {
    x = std::fabs(x);
    switch (f) {
    case TResizeFilter::Nearest:
        return x <= 0.5 ? 1.0 : 0.0;
    case TResizeFilter::Linear:
        return x < 1.0 ? 1.0 - x : 0.0;
    case TResizeFilter::Spline: // cubic B-spline
        if (x < 1.0) return (4.0 - 6.0 * x * x + 3.0 * x * x * x) / 6.0;
        if (x < 2.0) return (2.0 - x) * (2.0 - x) * (2.0 - x) / 6.0;
        return 0.0;
    case TResizeFilter::Lanczos:
        return x < 3.0 ? Sinc(x) * Sinc(x / 3.0) : 0.0;
    case TResizeFilter::Mitchell: { // B = C = 1/3
        constexpr double B = 1.0 / 3.0, C = 1.0 / 3.0;
        if (x < 1.0)
            return ((12 - 9 * B - 6 * C) * x * x * x + (-18 + 12 * B + 6 * C) * x * x +
                    (6 - 2 * B)) /
                   6.0;
        if (x < 2.0)
            return ((-B - 6 * C) * x * x * x + (6 * B + 30 * C) * x * x + (-12 * B - 48 * C) * x +
                    (8 * B + 24 * C)) /
                   6.0;
        return 0.0;
    }
    }
    return 0.0;
}

// Weights of one axis: destination index d (from `first`) reads source indices
// Start[d] .. Start[d] + Count[d] - 1 with fixed-point weights summing to kWeightOne.
struct TAxisTaps {
    int First = 0; // first destination index computed
    std::vector<int> Start, Count;
    std::vector<std::int16_t> Weights; // Stride per destination index
    // The widest run any index may have; each index's row of Weights is padded with zeros to this
    // length.
    int Stride = 0;
    const std::int16_t* WeightsOf(int i) const {
        return Weights.data() + static_cast<std::size_t>(i) * Stride;
    }
};

// Source position of destination index d's centre, in source pixel-centre units.
struct TAxisMap {
    double FromStart, Step, ToStart;
    // Example: 100 source pixels onto 50 from 0 gives Step 2 and Centre(0) = 0 + 0.5 * 2 - 0.5 =
    // 0.5, halfway between source pixels 0 and 1.
    double Centre(int d) const { return FromStart + (d + 0.5 - ToStart) * Step - 0.5; }
};

// Computes the taps for destination indices first .. last - 1; Start, Count and the weight rows
// are indexed from 0 for index `first`.
TAxisTaps BuildTaps(const TAxisMap& map, int first, int last, int sourceCount,
                    TResizeFilter filter) {
    TAxisTaps taps;
    taps.First = first;
    const int n = last - first;
    // Reducing (Step above 1) stretches the kernel by Step so it covers every source pixel under a
    // destination pixel; enlarging keeps the kernel at its own width.
    const double widen = std::max(1.0, map.Step);
    const double support = Support(filter) * widen;
    taps.Stride = static_cast<int>(std::ceil(2.0 * support)) + 2;
    taps.Start.resize(n);
    taps.Count.resize(n);
    taps.Weights.assign(static_cast<std::size_t>(n) * taps.Stride, 0);
    std::vector<double> w(taps.Stride);
    for (int i = 0; i < n; ++i) {
        const double u = map.Centre(first + i);
        // Linear at Step 2, d 0, u 0.5: lo = max(0, ceil(-1.5)) = 0 and hi = floor(2.5) = 2,
        // giving weights 0.75, 0.75, 0.25 with sum 1.75. The tap at -1 is dropped here, and the
        // division by sum below renormalises what remains.
        int lo = std::max(0, static_cast<int>(std::ceil(u - support)));
        int hi = std::min(sourceCount - 1, static_cast<int>(std::floor(u + support)));
        // Keeps the run within the Stride slots reserved for this index.
        hi = std::min(hi, lo + taps.Stride - 1);
        double sum = 0.0;
        for (int s = lo; s <= hi; ++s)
            sum += (w[s - lo] = FilterAt(filter, (s - u) / widen));
        if (lo > hi || sum == 0.0) { // nothing of the source under the filter: nearest edge pixel
            lo = hi = std::clamp(static_cast<int>(std::floor(u + 0.5)), 0, sourceCount - 1);
            w[0] = sum = 1.0;
        }
        std::int16_t* q = taps.Weights.data() + static_cast<std::size_t>(i) * taps.Stride;
        int total = 0, largest = 0;
        for (int s = 0; s <= hi - lo; ++s) {
            // Continuing the example, 0.75 / 1.75 and 0.25 / 1.75 round to 7022, 7022 and 2341, a
            // total of 16385. The clamp keeps each weight in int16 range.
            q[s] = static_cast<std::int16_t>(
                std::clamp(std::lround(w[s] / sum * kWeightOne), -32767L, 32767L));
            total += q[s];
            if (std::abs(q[s]) > std::abs(q[largest])) largest = s;
        }
        // The rounding error goes onto the largest weight, the first of equals (here 7022 becomes
        // 7021). Every run thus sums to exactly 16384, and a flat area keeps its value: (8192 +
        // 16384 c) >> 14 = c.
        q[largest] = static_cast<std::int16_t>(q[largest] + (kWeightOne - total));
        taps.Start[i] = lo;
        taps.Count[i] = hi - lo + 1;
    }
    return taps;
}

inline std::uint8_t ClampByte(int v) {
    return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// One row of the horizontal pass: out[i] for every destination column of `taps`.
void FilterRow(const TColor32* src, const TAxisTaps& taps, TColor32* out) {
    // Output i is destination column taps.First + i; out must hold Start.size() pixels.
    const int n = static_cast<int>(taps.Start.size());
    for (int i = 0; i < n; ++i) {
        const TColor32* p = src + taps.Start[i];
        const std::int16_t* w = taps.WeightsOf(i);
        const int count = taps.Count[i];
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        // One 32-bit sum per byte of the pixel, each starting at the rounding half.
        __m128i acc = _mm_set1_epi32(1 << (kWeightBits - 1));
        int k = 0;
        for (; k + 1 < count; k += 2) {
            // Two neighbouring source pixels at once. After widening to 16 bits and interleaving,
            // _mm_madd_epi16 with the pair (w[k], w[k+1]) gives p[k] * w[k] + p[k+1] * w[k+1] for
            // each byte position in its own lane.
            __m128i two = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + k)); // a0..a3 b0..b3
            two = _mm_unpacklo_epi8(two, zero);
            two = _mm_unpacklo_epi16(two, _mm_srli_si128(two, 8)); // a0 b0 a1 b1 a2 b2 a3 b3
            const int pair = (static_cast<int>(w[k + 1]) << 16) | static_cast<std::uint16_t>(w[k]);
            acc = _mm_add_epi32(acc, _mm_madd_epi16(two, _mm_set1_epi32(pair)));
        }
        // An odd last tap pairs its pixel with zeros and the weight pair (w[k], 0).
        if (k < count) {
            __m128i one = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(p[k])), zero);
            one = _mm_unpacklo_epi16(one, zero);
            acc = _mm_add_epi32(
                acc, _mm_madd_epi16(one, _mm_set1_epi32(static_cast<std::uint16_t>(w[k]))));
        }
        // The arithmetic shift keeps negative sums negative, and the two saturating packs then
        // clamp each lane to 0..255, as ClampByte does in the scalar path.
        acc = _mm_srai_epi32(acc, kWeightBits);
        acc = _mm_packs_epi32(acc, acc);
        out[i] = static_cast<TColor32>(_mm_cvtsi128_si32(_mm_packus_epi16(acc, acc)));
#else
        int acc[4] = {1 << (kWeightBits - 1), 1 << (kWeightBits - 1), 1 << (kWeightBits - 1),
                      1 << (kWeightBits - 1)};
        for (int k = 0; k < count; ++k)
            for (int c = 0; c < 4; ++c)
                acc[c] += w[k] * static_cast<int>((p[k] >> (8 * c)) & 0xFF);
        TColor32 v = 0;
        for (int c = 0; c < 4; ++c)
            v |= TColor32(ClampByte(acc[c] >> kWeightBits)) << (8 * c);
        out[i] = v;
#endif
    }
}

// One destination row of the vertical pass from the rows `rows[k]` (bytes) of the
// horizontal pass, `bytes` long, with `count` weights.
void FilterColumn(const std::uint8_t* const* rows, const std::int16_t* w, int count, int bytes,
                  std::uint8_t* out) {
    // The vertical weights are the same for every channel, so the row is handled as plain bytes.
    int b = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi32(1 << (kWeightBits - 1));
    for (; b + 16 <= bytes; b += 16) {
        __m128i acc0 = half, acc1 = half, acc2 = half, acc3 = half;
        // Rows k and k + 1 are interleaved byte by byte so one madd applies both weights; an odd
        // last row is paired with zeros and weight 0. Sixteen bytes need four accumulators of four
        // lanes.
        for (int k = 0; k < count; k += 2) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k] + b));
            const bool pair = k + 1 < count;
            const __m128i c =
                pair ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k + 1] + b)) : zero;
            const int wk1 = pair ? w[k + 1] : 0;
            const __m128i wp = _mm_set1_epi32((wk1 << 16) | static_cast<std::uint16_t>(w[k]));
            const __m128i lo = _mm_unpacklo_epi8(a, c), hi = _mm_unpackhi_epi8(a, c);
            acc0 = _mm_add_epi32(acc0, _mm_madd_epi16(_mm_unpacklo_epi8(lo, zero), wp));
            acc1 = _mm_add_epi32(acc1, _mm_madd_epi16(_mm_unpackhi_epi8(lo, zero), wp));
            acc2 = _mm_add_epi32(acc2, _mm_madd_epi16(_mm_unpacklo_epi8(hi, zero), wp));
            acc3 = _mm_add_epi32(acc3, _mm_madd_epi16(_mm_unpackhi_epi8(hi, zero), wp));
        }
        const __m128i w0 =
            _mm_packs_epi32(_mm_srai_epi32(acc0, kWeightBits), _mm_srai_epi32(acc1, kWeightBits));
        const __m128i w1 =
            _mm_packs_epi32(_mm_srai_epi32(acc2, kWeightBits), _mm_srai_epi32(acc3, kWeightBits));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + b), _mm_packus_epi16(w0, w1));
    }
#endif
    // The bytes after the last whole 16-byte block, or the whole row without SSE2.
    for (; b < bytes; ++b) {
        int acc = 1 << (kWeightBits - 1);
        for (int k = 0; k < count; ++k)
            acc += w[k] * static_cast<int>(rows[k][b]);
        out[b] = ClampByte(acc >> kWeightBits);
    }
}

void NearestRect(const TBitmap32& src, const TAxisMap& mx, const TAxisMap& my, TBitmap32& dst,
                 const TRect& area) {
    // Source column of each destination column, computed once: floor(centre + 0.5) picks the
    // nearest source pixel and is clamped to the bitmap, so Step 2 maps destination 0 to source 1.
    std::vector<int> columns(area.Width());
    for (int x = area.Left; x < area.Right; ++x)
        columns[x - area.Left] =
            std::clamp(static_cast<int>(std::floor(mx.Centre(x) + 0.5)), 0, src.Width() - 1);
    TColor32* bits = dst.Bits();
    ParallelRows(area.Height(), area.Width(), [&](int first, int last) {
        for (int y = area.Top + first; y < area.Top + last; ++y) {
            const int sy =
                std::clamp(static_cast<int>(std::floor(my.Centre(y) + 0.5)), 0, src.Height() - 1);
            const TColor32* in = src.ScanLine(sy);
            TColor32* out = bits + static_cast<std::size_t>(y) * dst.Width() + area.Left;
            for (std::size_t i = 0; i < columns.size(); ++i)
                out[i] = in[columns[i]];
        }
    });
}

} // namespace

TResizeFilter ResizeFilterAt(int position) {
    if (position < 0 || position > 4)
        throw EImageError("Unknown resize filter " + std::to_string(position));
    return static_cast<TResizeFilter>(position);
}

void ResampleRect(const TBitmap32& src, const TRectD& from, TBitmap32& dst, const TRect& to,
                  TResizeFilter filter) {
    // !(x > 0) also rejects a NaN width, and the finiteness checks keep infinities out of Step and
    // Centre.
    if (src.Empty() || dst.Empty() || to.Width() <= 0 || to.Height() <= 0) return;
    if (!(from.Width() > 0) || !(from.Height() > 0) || !std::isfinite(from.Width()) ||
        !std::isfinite(from.Height()) || !std::isfinite(from.Left) || !std::isfinite(from.Top))
        return;
    // area is `to` cut to the destination bitmap. The maps below still use `to`'s own origin, so
    // clipping does not shift where a pixel samples.
    const TRect area{std::max(to.Left, 0), std::max(to.Top, 0), std::min(to.Right, dst.Width()),
                     std::min(to.Bottom, dst.Height())};
    if (area.Width() <= 0 || area.Height() <= 0) return;
    const TAxisMap mx{from.Left, from.Width() / to.Width(), static_cast<double>(to.Left)};
    const TAxisMap my{from.Top, from.Height() / to.Height(), static_cast<double>(to.Top)};
    if (filter == TResizeFilter::Nearest) return NearestRect(src, mx, my, dst, area);

    const TAxisTaps columns = BuildTaps(mx, area.Left, area.Right, src.Width(), filter);
    const TAxisTaps rows = BuildTaps(my, area.Top, area.Bottom, src.Height(), filter);
    // Each band of destination rows keeps the source rows it reads, passed through the
    // horizontal filter, in a ring (the rows a destination row reads only move down).
    const int width = area.Width();
    // One slot more than the most rows a destination row reads. Those rows are at most Stride
    // consecutive indices, so r % ringRows gives them distinct slots. held[] lets a row reused by
    // the next destination row skip FilterRow.
    const int ringRows = rows.Stride + 1;
    TColor32* bits = dst.Bits();
    ParallelRows(area.Height(), static_cast<long long>(width) * (rows.Stride + 2 * columns.Stride),
                 [&](int first, int last) {
                     // Each band has its own ring, held and in, so bands write only their own
                     // scratch and their own destination rows.
                     std::vector<TColor32> ring(static_cast<std::size_t>(ringRows) * width);
                     std::vector<int> held(ringRows, -1); // source row in each slot
                     std::vector<const std::uint8_t*> in(rows.Stride);
                     auto passedRow = [&](int r) {
                         const int slot = r % ringRows;
                         TColor32* row = ring.data() + static_cast<std::size_t>(slot) * width;
                         if (held[slot] != r) {
                             FilterRow(src.ScanLine(r), columns, row);
                             held[slot] = r;
                         }
                         return reinterpret_cast<const std::uint8_t*>(row);
                     };
                     for (int i = first; i < last; ++i) {
                         for (int k = 0; k < rows.Count[i]; ++k)
                             in[k] = passedRow(rows.Start[i] + k);
                         auto* out = reinterpret_cast<std::uint8_t*>(
                             bits + static_cast<std::size_t>(area.Top + i) * dst.Width() +
                             area.Left);
                         // width * 4 bytes: the four channels of every column of the area.
                         FilterColumn(in.data(), rows.WeightsOf(i), rows.Count[i], width * 4, out);
                     }
                 });
}

TBitmap32 Resample(const TBitmap32& src, int dstWidth, int dstHeight, TResizeFilter filter) {
    if (dstWidth <= 0 || dstHeight <= 0) return {};
    // Filled with 0 first, so an empty source leaves transparent black.
    TBitmap32 dst(dstWidth, dstHeight, 0);
    if (src.Empty()) return dst;
    ResampleRect(src, TRectD{0, 0, double(src.Width()), double(src.Height())}, dst,
                 TRect{0, 0, dstWidth, dstHeight}, filter);
    return dst;
}

void ResizeWorking(TBitmap32& bitmap, int width, int height, TResizeFilter filter) {
    // Resample reads the old bitmap completely before the assignment replaces it.
    bitmap = Resample(bitmap, width, height, filter);
}

} // namespace vz
