/*
 * Scales a rectangular region of a picture to a larger or smaller full size with a separable
 * Lanczos filter of radius 3, using 14-bit fixed-point weights. MakeTaps precomputes, for each
 * output column and row of the region, which source pixels contribute and with what integer
 * weights. ScaleRegion first filters horizontally, over only the source rows the vertical taps
 * reach, then vertically into the result, with each pass split across threads by ForBands. Pixel
 * (0,0) of the result corresponds to (left, top) of the full-size picture.
 */
#include "app/ViewResampler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

namespace vz {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kLanczosRadius = 3.0;
constexpr int kWeightBits = 14;
// 16384 stands for a weight of 1.0.
constexpr int kWeightOne = 1 << kWeightBits;

double Sinc(double x) {
    // Defines the limit at zero to avoid 0/0.
    if (x == 0.0) return 1.0;
    x *= kPi;
    return std::sin(x) / x;
}

double Lanczos(double x) {
    x = std::abs(x);
    return x < kLanczosRadius ? Sinc(x) * Sinc(x / kLanczosRadius) : 0.0;
}

// Fixed-point filter taps of every output position along one axis.
struct TTaps {
    std::vector<int> First;            // first source index of each output position
    std::vector<int> Count;            // taps of each output position
    std::vector<std::int32_t> Weights; // Count taps per output position, packed
    std::vector<int> Offset;           // start of each position's taps in Weights
};

// Taps for output positions [from, to) of a sourceSize -> fullSize scaling. When
// reducing, the kernel is widened by the reduction so every source pixel counts.
TTaps MakeTaps(int sourceSize, int fullSize, int from, int to) {
    TTaps taps;
    // A scale above 1 means reducing. Example: source 1000 to full 250 gives scale 4 and stretch
    // 4, so the support reaches 12 source pixels on each side.
    const double scale = double(sourceSize) / fullSize;
    const double stretch = std::max(1.0, scale);
    const double support = kLanczosRadius * stretch;
    std::vector<double> raw;
    for (int out = from; out < to; ++out) {
        // Maps the output pixel's centre into source coordinates; with scale 4, output 0 lands at
        // 1.5.
        const double centre = (out + 0.5) * scale - 0.5;
        int first = std::max(0, int(std::floor(centre - support)) + 1);
        int last = std::min(sourceSize - 1, int(std::ceil(centre + support)) - 1);
        // If clamping to the source leaves an empty range, the nearest source pixel is used alone.
        if (last < first) first = last = std::clamp(int(std::lround(centre)), 0, sourceSize - 1);
        raw.assign(std::size_t(last - first + 1), 0.0);
        double sum = 0.0;
        for (int i = first; i <= last; ++i)
            sum += raw[i - first] = Lanczos((i - centre) / stretch);
        // If the weights cancel out, the nearest pixel gets the whole weight so the division below
        // stays defined.
        if (sum == 0.0) {
            raw.assign(raw.size(), 0.0);
            raw[std::size_t(std::clamp(int(std::lround(centre)), first, last) - first)] = 1.0;
            sum = 1.0;
        }
        taps.First.push_back(first);
        taps.Count.push_back(int(raw.size()));
        taps.Offset.push_back(int(taps.Weights.size()));
        int total = 0;
        std::size_t biggest = 0;
        for (std::size_t k = 0; k < raw.size(); ++k) {
            auto w = std::int32_t(std::lround(raw[k] / sum * kWeightOne));
            taps.Weights.push_back(w);
            total += w;
            // The largest weight by magnitude absorbs the rounding remainder, where the change
            // matters least.
            if (std::abs(raw[k]) > std::abs(raw[biggest])) biggest = k;
        }
        // Rounding must not change the overall brightness: the weights sum to one.
        taps.Weights[taps.Offset.back() + biggest] += kWeightOne - total;
    }
    return taps;
}

inline std::uint32_t Channel(std::int64_t acc, int shift) {
    // Adding half before the shift rounds to nearest. The clamp is needed because negative Lanczos
    // lobes can push results outside 0..255.
    acc = (acc + (std::int64_t(1) << (kWeightBits - 1))) >> kWeightBits;
    return std::uint32_t(std::clamp<std::int64_t>(acc, 0, 255)) << shift;
}

// The step is 1 for horizontal neighbours and the row width for vertical neighbours inside the
// intermediate bitmap.
inline TColor32 Filter(const TColor32* const* pixels, const std::int32_t* weights, int count,
                       std::ptrdiff_t step) {
    std::int64_t a = 0, r = 0, g = 0, b = 0;
    const TColor32* p = *pixels;
    for (int k = 0; k < count; ++k, p += step) {
        const TColor32 c = *p;
        const std::int32_t w = weights[k];
        a += w * std::int32_t(c >> 24);
        r += w * std::int32_t((c >> 16) & 0xFF);
        g += w * std::int32_t((c >> 8) & 0xFF);
        b += w * std::int32_t(c & 0xFF);
    }
    return Channel(a, 24) | Channel(r, 16) | Channel(g, 8) | Channel(b, 0);
}

// Runs body(from, to) over [0, count) split into one band per core.
template <typename Body> void ForBands(int count, Body body) {
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    // One band per 64 items, capped at the core count. Fewer than 128 items stay on the calling
    // thread; 1000 rows on 8 cores give 8 bands.
    const int bands = std::clamp(count / 64, 1, cores);
    if (bands == 1) {
        body(0, count);
        return;
    }
    std::vector<std::thread> workers;
    for (int i = 1; i < bands; ++i)
        workers.emplace_back(body, count * i / bands, count * (i + 1) / bands);
    // The calling thread does the first band itself.
    body(0, count / bands);
    for (auto& w : workers)
        w.join();
}

} // namespace

TBitmap32 ScaleRegion(const TBitmap32& source, int fullWidth, int fullHeight,
                      const TViewRect& region) {
    // The region is clipped to the full size; an empty source or an empty clipped region yields an
    // empty bitmap.
    const int left = std::max(region.Left, 0);
    const int top = std::max(region.Top, 0);
    const int right = std::min(region.Right, fullWidth);
    const int bottom = std::min(region.Bottom, fullHeight);
    if (source.Empty() || right <= left || bottom <= top) return {};

    const TTaps columns = MakeTaps(source.Width(), fullWidth, left, right);
    const TTaps rows = MakeTaps(source.Height(), fullHeight, top, bottom);
    const int firstRow = rows.First.front();
    // First and last source indices never decrease with the output position, so the last output
    // row's taps reach furthest.
    const int lastRow = rows.First.back() + rows.Count.back() - 1;
    const int width = right - left;

    // Horizontal pass over the source rows the vertical taps reach.
    TBitmap32 across(width, lastRow - firstRow + 1);
    ForBands(across.Height(), [&](int from, int to) {
        for (int y = from; y < to; ++y) {
            const TColor32* in = source.ScanLine(firstRow + y);
            TColor32* out = across.ScanLine(y);
            for (int x = 0; x < width; ++x) {
                const TColor32* start = in + columns.First[x];
                out[x] = Filter(&start, &columns.Weights[columns.Offset[x]], columns.Count[x], 1);
            }
        }
    });

    // Vertical pass into the region.
    TBitmap32 result(width, bottom - top);
    const TBitmap32& rowsIn = across;
    ForBands(result.Height(), [&](int from, int to) {
        for (int y = from; y < to; ++y) {
            TColor32* out = result.ScanLine(y);
            // The intermediate bitmap starts at source row firstRow, hence the offset.
            const TColor32* column = rowsIn.ScanLine(rows.First[y] - firstRow);
            const std::int32_t* weights = &rows.Weights[rows.Offset[y]];
            for (int x = 0; x < width; ++x) {
                const TColor32* start = column + x;
                out[x] = Filter(&start, weights, rows.Count[y], width);
            }
        }
    });
    return result;
}

} // namespace vz
