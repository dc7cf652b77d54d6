#include "imaging/effects/Orientation.h"

#include "imaging/core/ImageError.h"
#include "imaging/effects/ParallelRows.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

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

// Rows [first, last) of an output that keeps the source's sides.
template <int PixelBytes> void MoveRows(const TPlane& p, TSourceMap map, int first, int last) {
    for (int y = first; y < last; ++y) {
        const std::uint8_t* from =
            p.Source + p.SourceStride * std::size_t(map.MirrorY ? p.Height - 1 - y : y);
        std::uint8_t* to = p.Target + p.TargetStride * std::size_t(y);
        if (!map.MirrorX) {
            std::memcpy(to, from, std::size_t(p.Width) * PixelBytes);
            continue;
        }
        for (int x = 0; x < p.Width; ++x)
            CopyPixel<PixelBytes>(to + std::size_t(x) * PixelBytes,
                                  from + std::size_t(p.Width - 1 - x) * PixelBytes);
    }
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

template <int PixelBytes> void Orient(const TPlane& plane, int orientation) {
    const TSourceMap map = MapOf(orientation);
    const int rows = map.Transpose ? plane.Width : plane.Height;
    const int columns = map.Transpose ? plane.Height : plane.Width;
    ParallelRows(rows, columns, [&](int first, int last) {
        if (map.Transpose)
            TransposeRows<PixelBytes>(plane, map, first, last);
        else
            MoveRows<PixelBytes>(plane, map, first, last);
    });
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
    const bool swap = OrientationSwapsSides(orientation);
    TBitmap32 upright(swap ? bitmap.Height() : bitmap.Width(),
                      swap ? bitmap.Width() : bitmap.Height());
    const TBitmap32& source = bitmap;
    const TPlane plane{reinterpret_cast<const std::uint8_t*>(source.Bits()),
                       std::size_t(source.Width()) * 4,
                       source.Width(),
                       source.Height(),
                       reinterpret_cast<std::uint8_t*>(upright.Bits()),
                       std::size_t(upright.Width()) * 4};
    Orient<4>(plane, orientation);
    bitmap = std::move(upright);
}

void OrientPicture(TPicture& picture, int orientation) {
    if (!IsValidOrientation(orientation) || orientation == 1 || picture.Empty()) return;
    if (picture.PixelFormat != TPixelFormat::Bit24 && picture.PixelFormat != TPixelFormat::Bit32)
        throw EImageError("Only 24-bit and 32-bit pictures can be turned upright");
    const bool swap = OrientationSwapsSides(orientation);
    TPicture upright;
    upright.SetSize(picture.PixelFormat, swap ? picture.Height : picture.Width,
                    swap ? picture.Width : picture.Height);
    const TPlane plane{picture.Data.data(), picture.Stride(),    picture.Width,
                       picture.Height,      upright.Data.data(), upright.Stride()};
    if (picture.PixelFormat == TPixelFormat::Bit32)
        Orient<4>(plane, orientation);
    else
        Orient<3>(plane, orientation);
    upright.Palette = std::move(picture.Palette);
    picture = std::move(upright);
}

} // namespace vz
