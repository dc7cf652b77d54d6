#include "imaging/effects/TentBlur.h"

#include "imaging/effects/MultiTarget.h"
#include "imaging/effects/ParallelRows.h"
#include "imaging/effects/RowWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vz {

namespace {

// Adding 2^23 to a float in [0, 2^23) leaves no fraction bits, so the default
// rounding (to nearest, halves to even) rounds it; subtracting gives the result.
constexpr float kRoundMagic = 8388608.0f;

// acc[q] = sum over t of weights[t] * sources[t][q], the terms added in the order
// of t, for q < n. Done in blocks so the sums stay in the first-level cache.
VZ_MULTI_TARGET void SumTaps(const float* const* sources, const float* weights, int taps, int n,
                             float* acc) {
    constexpr int kBlock = 1024;
    for (int start = 0; start < n; start += kBlock) {
        const int end = std::min(n, start + kBlock);
        for (int q = start; q < end; ++q)
            acc[q] = 0.0f;
        for (int t = 0; t < taps; ++t) {
            const float w = weights[t];
            const float* src = sources[t];
            for (int q = start; q < end; ++q)
                acc[q] += w * src[q];
        }
    }
}

// Rounds the column sums (half to even) into the colour bytes; alpha from `in`.
VZ_MULTI_TARGET void PackRow(float* a, const TColor32* in, int width, TColor32* out) {
    for (int q = 0; q < width * 3; ++q)
        a[q] = std::min((a[q] + kRoundMagic) - kRoundMagic, 255.0f);
    for (int x = 0; x < width; ++x) {
        const float* c = a + x * 3;
        out[x] = (in[x] & 0xFF000000u) | (TColor32(static_cast<int>(c[2])) << 16) |
                 (TColor32(static_cast<int>(c[1])) << 8) | TColor32(static_cast<int>(c[0]));
    }
}

// One row through the row pass: out[x * 3 + c] = sum over i of w(i) * pixel(x + i),
// the terms added in order i = -KS..KS. `padded` receives the row as floats with KS
// repeated border pixels on each side.
void RowPass(const TColor32* row, int width, const TTentKernel& k, std::vector<float>& padded,
             std::vector<const float*>& sources, float* out) {
    const int ks = k.KS;
    padded.resize(static_cast<std::size_t>(width + 2 * ks) * 3);
    float* pad = padded.data();
    for (int p = -ks; p < width + ks; ++p) {
        const TColor32 c = row[std::clamp(p, 0, width - 1)];
        float* d = pad + static_cast<std::size_t>(p + ks) * 3;
        d[0] = static_cast<float>(c & 0xFF);
        d[1] = static_cast<float>((c >> 8) & 0xFF);
        d[2] = static_cast<float>((c >> 16) & 0xFF);
    }
    for (int t = 0; t < 2 * ks + 1; ++t)
        sources[t] = pad + static_cast<std::size_t>(t) * 3;
    SumTaps(sources.data(), k.Weights.data(), 2 * ks + 1, width * 3, out);
}

// Rows [first, last) of the result, written in place through `writer`: the row pass
// results of the source rows they need are kept in a ring of 2 * KS + 1 rows, and a
// source row is always passed before the result of its own row is written.
void BlurBand(TColor32* bits, TRowWriter& writer, int width, int height, const TTentKernel& k,
              int first, int last) {
    const int ks = k.KS, taps = 2 * ks + 1, n = width * 3;
    std::vector<float> ring(static_cast<std::size_t>(taps) * n), padded, acc(n);
    std::vector<const float*> sources(taps);
    std::vector<TColor32> out(width);
    auto slot = [&](int y) { return ring.data() + static_cast<std::size_t>(y % taps) * n; };
    int done = std::max(0, first - ks); // next source row to pass
    for (int y = first; y < last; ++y) {
        for (const int need = std::min(height - 1, y + ks); done <= need; ++done)
            RowPass(bits + static_cast<std::size_t>(done) * width, width, k, padded, sources,
                    slot(done));
        for (int i = -ks; i <= ks; ++i)
            sources[i + ks] = slot(std::clamp(y + i, 0, height - 1));
        SumTaps(sources.data(), k.Weights.data(), taps, n, acc.data());
        PackRow(acc.data(), bits + static_cast<std::size_t>(y) * width, width, out.data());
        writer.Write(first, last, y, reinterpret_cast<const std::uint8_t*>(out.data()));
    }
}

} // namespace

TTentKernel BuildTentKernel(float radius) {
    float r = radius;
    if (!(r > 0.0f)) r = 1.0f;
    if (r > 99.0f) r = 99.0f;
    r = r + 1.0f;
    TTentKernel k;
    k.KS = static_cast<int>(r);
    if (r == std::trunc(r)) k.KS -= 1;
    k.Weights.resize(static_cast<std::size_t>(2 * k.KS + 1));
    float sum = 0.0f;
    for (int i = -k.KS; i <= k.KS; ++i) {
        const float w = r - static_cast<float>(std::abs(i));
        k.Weights[static_cast<std::size_t>(i + k.KS)] = w;
        sum += w;
    }
    for (float& w : k.Weights)
        w = w / sum;
    return k;
}

void TentBlur(TBitmap32& bitmap, float radius) {
    if (bitmap.Empty()) return;
    const TTentKernel kernel = BuildTentKernel(radius);
    const int width = bitmap.Width(), height = bitmap.Height();
    // In place: a source row is row-passed before any output row is written over it,
    // and the rows other bands still read are held back by the writer.
    TColor32* bits = bitmap.Bits();
    TRowWriter writer(reinterpret_cast<std::uint8_t*>(bits), static_cast<std::size_t>(width) * 4,
                      kernel.KS);
    ParallelRows(
        height, static_cast<long long>(width) * (4 * kernel.KS + 2),
        [&](int first, int last) { BlurBand(bits, writer, width, height, kernel, first, last); });
    writer.Flush();
}

} // namespace vz
