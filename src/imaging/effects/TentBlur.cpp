#include "TentBlur.h"

#include "ParallelRows.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vz {

namespace {

// Adding 2^23 to a float in [0, 2^23) leaves no fraction bits, so the default
// rounding (to nearest, halves to even) rounds it; subtracting gives the result.
constexpr float kRoundMagic = 8388608.0f;

// One row through the row pass: out[x * 3 + c] = sum over i of w(i) * pixel(x + i),
// the terms added in order i = -KS..KS. `padded` receives the row as floats with KS
// repeated border pixels on each side.
void RowPass(const TColor32* row, int width, const TTentKernel& k, std::vector<float>& padded,
             float* out) {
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
    const int n = width * 3;
    std::fill(out, out + n, 0.0f);
    for (int i = -ks; i <= ks; ++i) {
        const float w = k(i);
        const float* src = pad + static_cast<std::size_t>(i + ks) * 3;
        for (int q = 0; q < n; ++q)
            out[q] += w * src[q];
    }
}

// Rows [first, last) of the result: the row pass results of the source rows they
// need are kept in a ring of 2 * KS + 1 rows.
void BlurBand(const TColor32* src, TColor32* dst, int width, int height, const TTentKernel& k,
              int first, int last) {
    const int ks = k.KS, ringRows = 2 * ks + 1, n = width * 3;
    std::vector<float> ring(static_cast<std::size_t>(ringRows) * n), padded, acc(n);
    auto slot = [&](int y) { return ring.data() + static_cast<std::size_t>(y % ringRows) * n; };
    int done = std::max(0, first - ks); // next source row to pass
    for (int y = first; y < last; ++y) {
        for (const int need = std::min(height - 1, y + ks); done <= need; ++done)
            RowPass(src + static_cast<std::size_t>(done) * width, width, k, padded, slot(done));
        std::fill(acc.begin(), acc.end(), 0.0f);
        float* a = acc.data();
        for (int i = -ks; i <= ks; ++i) {
            const float w = k(i);
            const float* r = slot(std::clamp(y + i, 0, height - 1));
            for (int q = 0; q < n; ++q)
                a[q] += w * r[q];
        }
        for (int q = 0; q < n; ++q)
            a[q] = std::min((a[q] + kRoundMagic) - kRoundMagic, 255.0f);
        const TColor32* in = src + static_cast<std::size_t>(y) * width;
        TColor32* out = dst + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            const float* c = a + x * 3;
            out[x] = (in[x] & 0xFF000000u) | (TColor32(static_cast<int>(c[2])) << 16) |
                     (TColor32(static_cast<int>(c[1])) << 8) | TColor32(static_cast<int>(c[0]));
        }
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
    const TBitmap32 source = bitmap; // shares the pixels until the write below detaches
    TColor32* dst = bitmap.Bits();
    const TColor32* src = source.Bits();
    ParallelRows(
        height, static_cast<long long>(width) * (4 * kernel.KS + 2),
        [&](int first, int last) { BlurBand(src, dst, width, height, kernel, first, last); });
}

} // namespace vz
