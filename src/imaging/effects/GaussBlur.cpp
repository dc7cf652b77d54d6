#include "GaussBlur.h"

#include "ParallelRows.h"
#include "imaging/core/ImageErrors.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vz {

namespace {

inline std::uint8_t TrimToByte(double s) {
    if (s < 0.0) return 0;
    if (s >= 255.0) return 255;
    return static_cast<std::uint8_t>(s);
}

// Weights in the order of the sums (j = -Size..Size) as doubles.
std::vector<double> Taps(const TGaussKernel& k) {
    std::vector<double> taps;
    for (int j = -k.Size; j <= k.Size; ++j)
        taps.push_back(static_cast<double>(k(j)));
    return taps;
}

// out[q] = sum over j of K(j) * padded[q + (Size - j) * 3], for q < n; `padded` holds
// the line with Size repeated border pixels before and after it.
void SumLine(const double* padded, int n, const std::vector<double>& taps, int size, double* acc) {
    std::fill(acc, acc + n, 0.0);
    for (int t = 0; t < 2 * size + 1; ++t) {
        const double w = taps[static_cast<std::size_t>(t)];
        const double* src = padded + static_cast<std::size_t>(2 * size - t) * 3;
        for (int q = 0; q < n; ++q)
            acc[q] += w * src[q];
    }
}

struct TLineBuffers {
    std::vector<double> padded, acc;
};

void BlurLineWith(std::uint8_t* line, int count, int size, const std::vector<double>& taps,
                  TLineBuffers& buf) {
    const int n = count * 3;
    buf.padded.resize(static_cast<std::size_t>(count + 2 * size) * 3);
    buf.acc.resize(static_cast<std::size_t>(n));
    for (int p = -size; p < count + size; ++p) {
        const std::uint8_t* s = line + static_cast<std::size_t>(std::clamp(p, 0, count - 1)) * 3;
        double* d = buf.padded.data() + static_cast<std::size_t>(p + size) * 3;
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
    }
    SumLine(buf.padded.data(), n, taps, size, buf.acc.data());
    for (int q = 0; q < n; ++q)
        line[q] = TrimToByte(buf.acc[static_cast<std::size_t>(q)]);
}

// Rows [first, last) of the result: the row pass of the source rows they need goes
// into a ring of 2 * Size + 1 byte rows; the column pass sums the ring's rows in the
// order of BlurLine (row y - j for j = -Size..Size).
void BlurBand(const TPicture& src, TPicture& dst, const TGaussKernel& k,
              const std::vector<double>& taps, int first, int last) {
    const int width = src.Width, height = src.Height, size = k.Size, ringRows = 2 * size + 1;
    const std::size_t n = static_cast<std::size_t>(width) * 3;
    std::vector<std::uint8_t> ring(ringRows * n);
    std::vector<double> acc(n);
    TLineBuffers buf;
    auto slot = [&](int y) { return ring.data() + static_cast<std::size_t>(y % ringRows) * n; };
    int done = std::max(0, first - size);
    for (int y = first; y < last; ++y) {
        for (const int need = std::min(height - 1, y + size); done <= need; ++done) {
            std::copy_n(src.ScanLine(done), n, slot(done));
            BlurLineWith(slot(done), width, size, taps, buf);
        }
        std::fill(acc.begin(), acc.end(), 0.0);
        double* a = acc.data();
        for (int j = -size; j <= size; ++j) {
            const double w = taps[static_cast<std::size_t>(j + size)];
            const std::uint8_t* r = slot(std::clamp(y - j, 0, height - 1));
            for (std::size_t q = 0; q < n; ++q)
                a[q] += w * static_cast<double>(r[q]);
        }
        std::uint8_t* out = dst.ScanLine(y);
        for (std::size_t q = 0; q < n; ++q)
            out[q] = TrimToByte(a[q]);
    }
}

} // namespace

TGaussKernel BuildGaussKernel(double radius, int maxData, int granularity) {
    if (!(radius > 0.0) || !std::isfinite(radius)) throw EImageError("Invalid blur radius");
    TGaussKernel k;
    for (int j = -100; j <= 100; ++j) {
        const long double x = static_cast<long double>(j) / static_cast<long double>(radius);
        k.K[static_cast<std::size_t>(j + 100)] = static_cast<float>(std::exp(-(x * x) / 2.0L));
    }
    double sum = 0.0;
    for (float v : k.K)
        sum += static_cast<double>(v);
    for (float& v : k.K)
        v = static_cast<float>(static_cast<double>(v) / sum);

    const double delta = static_cast<double>(granularity) / (2.0 * static_cast<double>(maxData));
    int size = 100;
    double tails = 0.0;
    while (tails < delta && size > 1) {
        tails = tails + 2.0 * static_cast<double>(k(size));
        --size;
    }
    k.Size = size;
    sum = 0.0;
    for (int j = -size; j <= size; ++j)
        sum += static_cast<double>(k(j));
    for (int j = -size; j <= size; ++j) {
        float& v = k.K[static_cast<std::size_t>(j + 100)];
        v = static_cast<float>(static_cast<double>(v) / sum);
    }
    return k;
}

void BlurLine(std::uint8_t* line, int count, const TGaussKernel& kernel) {
    if (count <= 0) return;
    TLineBuffers buf;
    BlurLineWith(line, count, kernel.Size, Taps(kernel), buf);
}

void GBlur(TPicture& bitmap, double radius) {
    if (bitmap.PixelFormat != TPixelFormat::Bit24)
        throw EImageError("GBlur only works for 24-bit bitmaps");
    const TGaussKernel kernel = BuildGaussKernel(radius, 255, 1);
    if (bitmap.Empty()) return;
    if (bitmap.Data.size() < bitmap.Stride() * static_cast<std::size_t>(bitmap.Height))
        throw EImageError("Picture data shorter than its size");
    const std::vector<double> taps = Taps(kernel);
    TPicture result;
    result.SetSize(TPixelFormat::Bit24, bitmap.Width, bitmap.Height);
    ParallelRows(bitmap.Height, static_cast<long long>(bitmap.Width) * (4 * kernel.Size + 2) * 2,
                 [&](int first, int last) { BlurBand(bitmap, result, kernel, taps, first, last); });
    bitmap.Data.swap(result.Data);
}

} // namespace vz
