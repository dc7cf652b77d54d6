#include "imaging/effects/Orientation.h"

#include "imaging/core/ImageError.h"
#include "imaging/effects/ParallelRows.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>
#include <sys/mman.h>

namespace vz {

namespace {

// Square blocks keep both the rows read and the rows written in the cache while a
// quarter turn walks the source by columns.
constexpr int kBlock = 64;

// Where output pixel (x, y) comes from in a W x H source: for the orientations that
// keep the sides, x or y is mirrored; for the others the axes are exchanged first.
struct TSourceMap {
    bool Transpose = false;
    bool MirrorX = false; // along the output row
    bool MirrorY = false; // down the output column
};

TSourceMap MapOf(int orientation) {
    switch (orientation) {
    case 2:
        return {false, true, false};
    case 3:
        return {false, true, true};
    case 4:
        return {false, false, true};
    case 5:
        return {true, false, false};
    case 6:
        return {true, false, true};
    case 7:
        return {true, true, true};
    case 8:
        return {true, true, false};
    default:
        return {};
    }
}

struct TPlane {
    const std::uint8_t* Source;
    std::size_t SourceStride;
    int Width; // of the source
    int Height;
    std::uint8_t* Target;
    std::size_t TargetStride;
};

template <int PixelBytes> void CopyPixel(std::uint8_t* to, const std::uint8_t* from) {
    std::memcpy(to, from, PixelBytes);
}

template <int PixelBytes> void SwapPixels(std::uint8_t* a, std::uint8_t* b) {
    std::uint8_t keep[PixelBytes];
    std::memcpy(keep, a, PixelBytes);
    std::memcpy(a, b, PixelBytes);
    std::memcpy(b, keep, PixelBytes);
}

template <int PixelBytes> void ReverseRow(std::uint8_t* row, int width) {
    for (int x = 0, mirror = width - 1; x < mirror; ++x, --mirror)
        SwapPixels<PixelBytes>(row + std::size_t(x) * PixelBytes,
                               row + std::size_t(mirror) * PixelBytes);
}

// The orientations that keep the sides only exchange pixels, so they work in place
// (no new picture to allocate): rows [first, last) of the top half swap with their
// mirror rows, or, without a vertical mirror, rows [first, last) are reversed.
template <int PixelBytes>
void FlipRows(std::uint8_t* data, std::size_t stride, int width, int height, TSourceMap map,
              int first, int last) {
    const std::size_t rowBytes = std::size_t(width) * PixelBytes;
    for (int y = first; y < last; ++y) {
        std::uint8_t* row = data + stride * std::size_t(y);
        if (!map.MirrorY) {
            ReverseRow<PixelBytes>(row, width);
            continue;
        }
        const int mirror = height - 1 - y;
        std::uint8_t* other = data + stride * std::size_t(mirror);
        if (mirror != y) std::swap_ranges(row, row + rowBytes, other);
        if (map.MirrorX) {
            ReverseRow<PixelBytes>(row, width);
            if (mirror != y) ReverseRow<PixelBytes>(other, width);
        }
    }
}

template <int PixelBytes>
void FlipInPlace(std::uint8_t* data, std::size_t stride, int width, int height, int orientation) {
    const TSourceMap map = MapOf(orientation);
    // With a vertical mirror each step handles a row and its mirror row.
    const int rows = map.MirrorY ? (height + 1) / 2 : height;
    ParallelRows(rows, width, [&](int first, int last) {
        FlipRows<PixelBytes>(data, stride, width, height, map, first, last);
    });
}

// Rows [first, last) of an output H wide and W high: output (x, y) reads source
// column y (mirrored by MirrorX) of row x (mirrored by MirrorY), block by block.
template <int PixelBytes> void TransposeRows(const TPlane& p, TSourceMap map, int first, int last) {
    const int outWidth = p.Height;
    for (int by = first; by < last; by += kBlock) {
        const int yEnd = std::min(last, by + kBlock);
        for (int bx = 0; bx < outWidth; bx += kBlock) {
            const int xEnd = std::min(outWidth, bx + kBlock);
            for (int y = by; y < yEnd; ++y) {
                const std::size_t column =
                    std::size_t(map.MirrorX ? p.Width - 1 - y : y) * PixelBytes;
                std::uint8_t* to = p.Target + p.TargetStride * std::size_t(y);
                for (int x = bx; x < xEnd; ++x) {
                    const int row = map.MirrorY ? p.Height - 1 - x : x;
                    CopyPixel<PixelBytes>(to + std::size_t(x) * PixelBytes,
                                          p.Source + p.SourceStride * std::size_t(row) + column);
                }
            }
        }
    }
}

template <int PixelBytes> void Transpose(const TPlane& plane, int orientation) {
    const TSourceMap map = MapOf(orientation);
    ParallelRows(plane.Width, plane.Height,
                 [&](int first, int last) { TransposeRows<PixelBytes>(plane, map, first, last); });
}

// `to` gets the `width` pixels of `from`, in reverse order when `reversed`, written past
// the cache (the caller fences): the upright picture is read much later.
void CopyRowPastCache(const TColor32* from, int width, TColor32* to, bool reversed) {
    const auto source = [&](int x) { return reversed ? from[width - 1 - x] : from[x]; };
    int x = 0;
    for (; x < width && reinterpret_cast<std::uintptr_t>(to + x) % 16 != 0; ++x)
        to[x] = source(x);
    for (; x + 4 <= width; x += 4) {
        __m128i four = _mm_loadu_si128(
            reinterpret_cast<const __m128i*>(reversed ? from + width - 4 - x : from + x));
        if (reversed) four = _mm_shuffle_epi32(four, _MM_SHUFFLE(0, 1, 2, 3));
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + x), four);
    }
    for (; x < width; ++x)
        to[x] = source(x);
}

// Sizes a picture that is about to be written whole. A photo's worth of fresh memory
// costs more in page faults than the turn itself; asking for huge pages before the
// memory is first touched cuts the faults about five hundredfold where the system
// grants them (and changes nothing where it does not).
void SizeForWriting(TPicture& picture, TPixelFormat format, int width, int height) {
    CheckImageSize(width, height);
    picture.PixelFormat = format;
    picture.Width = width;
    picture.Height = height;
    const std::size_t bytes = picture.Stride() * std::size_t(height);
    picture.Data.clear();
    picture.Data.reserve(bytes);
    constexpr std::uintptr_t kPage = 4096;
    const auto start = reinterpret_cast<std::uintptr_t>(picture.Data.data());
    const std::uintptr_t first = (start + kPage - 1) & ~(kPage - 1);
    if (first < start + bytes)
        ::madvise(reinterpret_cast<void*>(first), start + bytes - first, MADV_HUGEPAGE);
    picture.Data.resize(bytes);
}

} // namespace

bool IsValidOrientation(int orientation) {
    return orientation >= 1 && orientation <= 8;
}

bool OrientationSwapsSides(int orientation) {
    return orientation >= 5 && orientation <= 8;
}

void OrientBitmap(TBitmap32& bitmap, int orientation) {
    if (!IsValidOrientation(orientation) || orientation == 1 || bitmap.Empty()) return;
    const int width = bitmap.Width(), height = bitmap.Height();
    if (!OrientationSwapsSides(orientation)) {
        FlipInPlace<4>(reinterpret_cast<std::uint8_t*>(bitmap.Bits()), std::size_t(width) * 4,
                       width, height, orientation);
        return;
    }
    TBitmap32 upright;
    upright.SetSizeUninitialised(height, width); // every pixel is written by the turn
    const TBitmap32& source = bitmap;
    const TPlane plane{
        reinterpret_cast<const std::uint8_t*>(source.Bits()), std::size_t(width) * 4, width, height,
        reinterpret_cast<std::uint8_t*>(upright.Bits()),      std::size_t(height) * 4};
    Transpose<4>(plane, orientation);
    bitmap = std::move(upright);
}

TUprightPlacer::TUprightPlacer(int storedWidth, int storedHeight, int orientation,
                               TBitmap32& target)
    : width_(storedWidth), height_(storedHeight), target_(target) {
    const TSourceMap map = MapOf(IsValidOrientation(orientation) ? orientation : 1);
    transpose_ = map.Transpose, mirrorX_ = map.MirrorX, mirrorY_ = map.MirrorY;
    if (transpose_)
        target_.SetSizeUninitialised(storedHeight, storedWidth);
    else
        target_.SetSizeUninitialised(storedWidth, storedHeight);
}

void TUprightPlacer::Place(const TColor32* rows, int first, int count) {
    if (!transpose_) {
        for (int i = 0; i < count; ++i) {
            const TColor32* from = rows + std::size_t(i) * std::size_t(width_);
            const int r = first + i;
            CopyRowPastCache(from, width_, target_.ScanLine(mirrorY_ ? height_ - 1 - r : r),
                             mirrorX_);
        }
        _mm_sfence();
        return;
    }
    // Stored column c becomes upright row c (mirrored by MirrorX); the band's rows become
    // `count` neighbouring pixels of that row, so each write fills whole cache lines.
    TColor32* bits = target_.Bits();
    const std::size_t outWidth = std::size_t(height_);
    const int x0 = mirrorY_ ? height_ - first - count : first;
    if (count == kLine && (reinterpret_cast<std::uintptr_t>(bits) % 16) == 0 &&
        (outWidth * 4) % 16 == 0 && x0 % 4 == 0) {
        PlaceFullLines(rows, x0);
        return;
    }
    for (int c = 0; c < width_; ++c) {
        TColor32* to = bits + std::size_t(mirrorX_ ? width_ - 1 - c : c) * outWidth;
        for (int i = 0; i < count; ++i) {
            const int r = first + i;
            to[mirrorY_ ? height_ - 1 - r : r] = rows[std::size_t(i) * std::size_t(width_) + c];
        }
    }
}

// Writes whole 64-byte lines past the cache: a turned photo's rows are written once and
// read much later, so fetching each line before filling it would double the traffic.
// Four stored columns at a time: four 4 x 4 blocks turned in registers give four lines.
void TUprightPlacer::PlaceFullLines(const TColor32* rows, int x0) {
    static_assert(kLine == 16, "a line is four blocks of four pixels");
    TColor32* bits = target_.Bits();
    const std::size_t outWidth = std::size_t(height_);
    const TColor32* row[kLine]; // the band row that lands at each place of a line
    for (int i = 0; i < kLine; ++i)
        row[i] = rows + std::size_t(mirrorY_ ? kLine - 1 - i : i) * std::size_t(width_);
    const auto lineOf = [&](int c) {
        return reinterpret_cast<__m128i*>(
            bits + std::size_t(mirrorX_ ? width_ - 1 - c : c) * outWidth + std::size_t(x0));
    };
    int c = 0;
    for (; c + 4 <= width_; c += 4) {
        __m128i* to[4] = {lineOf(c), lineOf(c + 1), lineOf(c + 2), lineOf(c + 3)};
        for (int g = 0; g < 4; ++g) {
            const auto load = [&](int i) {
                return _mm_loadu_si128(reinterpret_cast<const __m128i*>(row[4 * g + i] + c));
            };
            const __m128i r0 = load(0), r1 = load(1), r2 = load(2), r3 = load(3);
            const __m128i low01 = _mm_unpacklo_epi32(r0, r1), low23 = _mm_unpacklo_epi32(r2, r3);
            const __m128i high01 = _mm_unpackhi_epi32(r0, r1), high23 = _mm_unpackhi_epi32(r2, r3);
            _mm_stream_si128(to[0] + g, _mm_unpacklo_epi64(low01, low23));
            _mm_stream_si128(to[1] + g, _mm_unpackhi_epi64(low01, low23));
            _mm_stream_si128(to[2] + g, _mm_unpacklo_epi64(high01, high23));
            _mm_stream_si128(to[3] + g, _mm_unpackhi_epi64(high01, high23));
        }
    }
    alignas(16) TColor32 line[kLine];
    for (; c < width_; ++c) {
        for (int i = 0; i < kLine; ++i)
            line[i] = row[i][c];
        __m128i* to = lineOf(c);
        const auto* from = reinterpret_cast<const __m128i*>(line);
        for (int k = 0; k < kLine / 4; ++k)
            _mm_stream_si128(to + k, _mm_load_si128(from + k));
    }
    _mm_sfence();
}

void OrientPicture(TPicture& picture, int orientation) {
    if (!IsValidOrientation(orientation) || orientation == 1 || picture.Empty()) return;
    if (picture.PixelFormat != TPixelFormat::Bit24 && picture.PixelFormat != TPixelFormat::Bit32)
        throw EImageError("Only 24-bit and 32-bit pictures can be turned upright");
    const bool wide = picture.PixelFormat == TPixelFormat::Bit32;
    if (!OrientationSwapsSides(orientation)) {
        if (wide)
            FlipInPlace<4>(picture.Data.data(), picture.Stride(), picture.Width, picture.Height,
                           orientation);
        else
            FlipInPlace<3>(picture.Data.data(), picture.Stride(), picture.Width, picture.Height,
                           orientation);
        return;
    }
    TPicture upright;
    SizeForWriting(upright, picture.PixelFormat, picture.Height, picture.Width);
    const TPlane plane{picture.Data.data(), picture.Stride(),    picture.Width,
                       picture.Height,      upright.Data.data(), upright.Stride()};
    if (wide)
        Transpose<4>(plane, orientation);
    else
        Transpose<3>(plane, orientation);
    upright.Palette = std::move(picture.Palette);
    picture = std::move(upright);
}

} // namespace vz
