#include "imaging/effects/GaussBlur.h"

#include "imaging/core/ImageError.h"
#include "imaging/effects/ColourBytes.h"
#include "imaging/effects/IntegerGaussSums.h"
#include "imaging/effects/MultiTarget.h"
#include "imaging/effects/ParallelRows.h"
#include "imaging/effects/RowWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vz {

namespace {

constexpr int kBlock = 512;

inline std::uint8_t TrimToByte(double s) {
    if (s < 0.0) return 0;
    if (s >= 255.0) return 255;
    return static_cast<std::uint8_t>(s);
}

// Sums kept side by side in double precision, eight at a time: the same products
// and additions, in the same order, as one value at a time.
// acc[0..7] += w * samples 0..7 of `a` (plus those of `b` when given).
inline void AddEight(double* acc, double w, const std::uint8_t* a, const std::uint8_t* b) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    __m128i v = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a)), zero);
    if (b != nullptr)
        v = _mm_add_epi16(
            v, _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(b)), zero));
    typedef std::int32_t VI4 __attribute__((vector_size(16)));
    typedef double VD4 __attribute__((vector_size(32)));
    const VI4 lo = reinterpret_cast<VI4>(_mm_unpacklo_epi16(v, zero));
    const VI4 hi = reinterpret_cast<VI4>(_mm_unpackhi_epi16(v, zero));
    VD4 sums[2];
    std::memcpy(sums, acc, sizeof sums);
    sums[0] += w * __builtin_convertvector(lo, VD4);
    sums[1] += w * __builtin_convertvector(hi, VD4);
    std::memcpy(acc, sums, sizeof sums);
#else
    for (int i = 0; i < 8; ++i)
        acc[i] += w * static_cast<double>(int(a[i]) + (b != nullptr ? int(b[i]) : 0));
#endif
}

// acc[q] += w * samples(q) for the `count` values of a block (full eights first).
inline void AddProducts(double* acc, double w, const std::uint8_t* a, const std::uint8_t* b,
                        int count) {
    int q = 0;
    for (; q + 8 <= count; q += 8)
        AddEight(acc + q, w, a + q, b != nullptr ? b + q : nullptr);
    for (; q < count; ++q)
        acc[q] += w * static_cast<double>(int(a[q]) + (b != nullptr ? int(b[q]) : 0));
}

inline void TrimBlock(const double* acc, int count, std::uint8_t* out) {
    for (int q = 0; q < count; ++q)
        out[q] = TrimToByte(acc[q]);
}

// out[q] = TrimToByte(sum over t of weights[t] * sources[t][q]), the terms added in
// the order of t (the order of BlurLine's sums), for q < n.
VZ_MULTI_TARGET void OrderedSums(const std::uint8_t* const* sources, const double* weights,
                                 int taps, int n, std::uint8_t* out) {
    alignas(32) double acc[kBlock];
    for (int start = 0; start < n; start += kBlock) {
        const int count = std::min(kBlock, n - start);
        std::fill_n(acc, count, 0.0);
        for (int t = 0; t < taps; ++t)
            AddProducts(acc, weights[t], sources[t] + start, nullptr, count);
        TrimBlock(acc, count, out + start);
    }
}

// The same sums for a symmetric kernel whose sums are exact (see TTaps): the two
// samples at -j and +j share one product, K(0) * centre comes first.
VZ_MULTI_TARGET void PairedSums(const std::uint8_t* centre, const std::uint8_t* const* before,
                                const std::uint8_t* const* after, const double* weights, int size,
                                int n, std::uint8_t* out) {
    alignas(32) double acc[kBlock];
    for (int start = 0; start < n; start += kBlock) {
        const int count = std::min(kBlock, n - start);
        std::fill_n(acc, count, 0.0);
        AddProducts(acc, weights[0], centre + start, nullptr, count);
        for (int j = 1; j <= size; ++j)
            AddProducts(acc, weights[j], before[j] + start, after[j] + start, count);
        TrimBlock(acc, count, out + start);
    }
}

// The kernel as the sums use it. Every K(j) is a float (24-bit mantissa) and every
// sample a byte, so each product K(j) * v is exact in double precision; when no
// non-zero |K(j)| is below 2^-21 all products are whole multiples of 2^-44, and with
// sum |K(j)| <= 2 every partial sum is such a multiple below 2^9, which a double
// holds exactly. Then the sums do not depend on the order of their terms, and a
// symmetric kernel may add its two samples at -j and +j first, or sum in whole
// numbers (TIntegerGaussSums) where the processor allows.
struct TTaps {
    int Size = 1;
    std::vector<double> Ordered; // K(-Size..Size)
    std::vector<double> Paired;  // K(0..Size)
    bool UsePairs = false;
    TIntegerGaussSums Integer;

    explicit TTaps(const TGaussKernel& k) : Size(k.Size) {
        bool exact = true, symmetric = true;
        double magnitude = 0.0;
        for (int j = -Size; j <= Size; ++j) {
            const double w = static_cast<double>(k(j));
            Ordered.push_back(w);
            magnitude += std::fabs(w);
            if (w != 0.0 && std::fabs(w) < std::ldexp(1.0, -21)) exact = false;
            if (k(j) != k(-j)) symmetric = false;
        }
        for (int j = 0; j <= Size; ++j)
            Paired.push_back(static_cast<double>(k(j)));
        UsePairs = exact && symmetric && magnitude <= 2.0;
        if (UsePairs) Integer = TIntegerGaussSums(Paired, Size);
    }
};

struct TLineBuffers {
    std::vector<std::uint8_t> padded;
    std::vector<const std::uint8_t*> sources, before, after;
};

// `sample(p)` is the address of the 3 bytes of sample p (clamped by the caller's
// choice of rows or padding); fills the source tables and sums into `out`.
template <class Sample>
void SumLine(const TTaps& taps, int n, Sample sample, TLineBuffers& buf, std::uint8_t* out) {
    const int size = taps.Size;
    if (taps.UsePairs) {
        buf.before.resize(size + 1);
        buf.after.resize(size + 1);
        for (int j = 1; j <= size; ++j) {
            buf.before[j] = sample(-j);
            buf.after[j] = sample(j);
        }
        if (taps.Integer.Usable())
            taps.Integer.Sum(sample(0), buf.before.data(), buf.after.data(), n, out);
        else
            PairedSums(sample(0), buf.before.data(), buf.after.data(), taps.Paired.data(), size, n,
                       out);
    } else {
        buf.sources.resize(2 * size + 1);
        for (int j = -size; j <= size; ++j)
            buf.sources[j + size] = sample(-j); // K(j) weighs the sample at i - j
        OrderedSums(buf.sources.data(), taps.Ordered.data(), 2 * size + 1, n, out);
    }
}

// Room for a line of `count` pixels (3 bytes each) with `size` pixels to spare on
// either side; the caller writes the line there and calls BlurPadded.
std::uint8_t* LineRoom(TLineBuffers& buf, int count, int size) {
    buf.padded.resize(static_cast<std::size_t>(count + 2 * size) * 3);
    return buf.padded.data() + static_cast<std::size_t>(size) * 3;
}

// BlurLine of the line written at LineRoom into `out`.
void BlurPadded(int count, const TTaps& taps, TLineBuffers& buf, std::uint8_t* out) {
    const int size = taps.Size;
    std::uint8_t* padded = buf.padded.data();
    const std::uint8_t* centre = padded + static_cast<std::size_t>(size) * 3;
    for (int p = 0; p < size; ++p) { // the border pixels repeated
        std::copy_n(centre, 3, padded + static_cast<std::size_t>(p) * 3);
        std::copy_n(centre + static_cast<std::size_t>(count - 1) * 3, 3,
                    padded + static_cast<std::size_t>(count + size + p) * 3);
    }
    SumLine(
        taps, count * 3, [&](int offset) { return centre + offset * 3; }, buf, out);
}

// The rows of a 24-bit picture, blurred in place.
class TPictureRows {
public:
    TPictureRows(TPicture& picture, int halo)
        : picture_(picture), writer_(picture.Data.data(), picture.Stride(), halo) {}

    void Read(int y, std::uint8_t* colours) const {
        std::copy_n(picture_.ScanLine(y), picture_.Stride(), colours);
    }
    void Write(int first, int last, int y, const std::uint8_t* colours,
               std::vector<std::uint8_t>&) {
        writer_.Write(first, last, y, colours);
    }
    void Flush() { writer_.Flush(); }

private:
    TPicture& picture_;
    TRowWriter writer_;
};

// The colours of a 32-bit bitmap, blurred in place; the alpha bytes stay.
class TBitmapRows {
public:
    TBitmapRows(TColor32* bits, int width, int halo)
        : bits_(bits), width_(width),
          writer_(reinterpret_cast<std::uint8_t*>(bits), std::size_t(width) * 4, halo) {}

    void Read(int y, std::uint8_t* colours) const { PackColours(Row(y), width_, colours); }
    // Alpha never changes, so it may come from the row as it is now.
    void Write(int first, int last, int y, const std::uint8_t* colours,
               std::vector<std::uint8_t>& scratch) {
        scratch.resize(std::size_t(width_) * 4);
        UnpackColours(colours, Row(y), width_, reinterpret_cast<TColor32*>(scratch.data()));
        writer_.Write(first, last, y, scratch.data());
    }
    void Flush() { writer_.Flush(); }

private:
    const TColor32* Row(int y) const { return bits_ + std::size_t(y) * std::size_t(width_); }

    TColor32* bits_;
    int width_;
    TRowWriter writer_;
};

// Rows [first, last) of the result, written in place through `rows`: the row pass
// of the source rows they need goes into a ring of 2 * Size + 1 byte rows (a row is
// passed before its own result is written), and the column pass sums the ring's
// rows in the order of BlurLine (row y - j weighed by K(j)).
template <class Rows>
void BlurBand(Rows& rows, int width, int height, const TTaps& taps, int first, int last) {
    const int size = taps.Size, ringRows = 2 * size + 1;
    const std::size_t n = static_cast<std::size_t>(width) * 3;
    std::vector<std::uint8_t> ring(ringRows * n), out(n), scratch;
    TLineBuffers buf, columnBuf;
    auto slot = [&](int y) { return ring.data() + static_cast<std::size_t>(y % ringRows) * n; };
    int done = std::max(0, first - size);
    for (int y = first; y < last; ++y) {
        for (const int need = std::min(height - 1, y + size); done <= need; ++done) {
            rows.Read(done, LineRoom(buf, width, size));
            BlurPadded(width, taps, buf, slot(done));
        }
        SumLine(
            taps, static_cast<int>(n),
            [&](int offset) { return slot(std::clamp(y + offset, 0, height - 1)); }, columnBuf,
            out.data());
        rows.Write(first, last, y, out.data(), scratch);
    }
}

template <class Rows>
void BlurAllRows(Rows& rows, int width, int height, const TGaussKernel& kernel) {
    const TTaps taps(kernel);
    ParallelRows(height, static_cast<long long>(width) * (4 * kernel.Size + 2) * 2,
                 [&](int first, int last) { BlurBand(rows, width, height, taps, first, last); });
    rows.Flush();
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
    std::copy_n(line, static_cast<std::size_t>(count) * 3, LineRoom(buf, count, kernel.Size));
    BlurPadded(count, TTaps(kernel), buf, line);
}

void GBlur(TPicture& bitmap, double radius) {
    if (bitmap.PixelFormat != TPixelFormat::Bit24)
        throw EImageError("GBlur only works for 24-bit bitmaps");
    const TGaussKernel kernel = BuildGaussKernel(radius, 255, 1);
    if (bitmap.Empty()) return;
    if (bitmap.Data.size() < bitmap.Stride() * static_cast<std::size_t>(bitmap.Height))
        throw EImageError("Picture data shorter than its size");
    TPictureRows rows(bitmap, kernel.Size);
    BlurAllRows(rows, bitmap.Width, bitmap.Height, kernel);
}

void GBlurColours(TBitmap32& bitmap, double radius) {
    const TGaussKernel kernel = BuildGaussKernel(radius, 255, 1);
    if (bitmap.Empty()) return;
    TBitmapRows rows(bitmap.Bits(), bitmap.Width(), kernel.Size);
    BlurAllRows(rows, bitmap.Width(), bitmap.Height(), kernel);
}

} // namespace vz
