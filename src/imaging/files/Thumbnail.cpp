#include "imaging/files/Thumbnail.h"

#include "imaging/core/ImageError.h"
#include "imaging/core/PixelMath.h"
#include "imaging/effects/Orientation.h"
#include "imaging/effects/Resampler.h"
#include "imaging/files/ExifThumbnail.h"
#include "imaging/files/FileIO.h"
#include "imaging/files/FormatDispatcher.h"
#include "imaging/files/FormatTable.h"
#include "imaging/files/ImagePlugins.h"
#include "imaging/files/JpegFormat.h"
#include "imaging/files/JpegThumbnail.h"
#include "imaging/files/MetadataOrientation.h"
#include "imaging/files/UnsupportedFormatError.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <vector>

namespace vz {

namespace {

// The resampler's filter is widened by the reduction, so its cost grows with it;
// above this reduction whole blocks are averaged first.
constexpr int kResampleReduction = 2;

bool IsJpegExtension(const std::string& extension) {
    return extension == ".JPG" || extension == ".JPEG" || extension == ".JIF" ||
           extension == ".JFIF";
}

// side * boxSide / otherSide rounded half-to-even, at least 1.
int ScaledSide(int side, int boxSide, int otherSide) {
    return int(std::max<long long>(1, RoundHalfEven(double(side) * boxSide / otherSide)));
}

// Averages factorX x factorY blocks (the last ones may be cut by the edge).
TBitmap32 AverageBlocks(const TBitmap32& src, int factorX, int factorY) {
    const int w = (src.Width() + factorX - 1) / factorX;
    const int h = (src.Height() + factorY - 1) / factorY;
    TBitmap32 dst(w, h);
    std::vector<std::uint32_t> sums(static_cast<std::size_t>(w) * 4);
    std::vector<std::uint32_t> counts(static_cast<std::size_t>(w));
    for (int by = 0; by < h; ++by) {
        std::fill(sums.begin(), sums.end(), 0u);
        std::fill(counts.begin(), counts.end(), 0u);
        const int yEnd = std::min(src.Height(), (by + 1) * factorY);
        for (int y = by * factorY; y < yEnd; ++y) {
            const TColor32* row = src.ScanLine(y);
            for (int x = 0; x < src.Width(); ++x) {
                const TColor32 c = row[x];
                std::uint32_t* s = &sums[std::size_t(x / factorX) * 4];
                s[0] += AlphaOf(c), s[1] += RedOf(c), s[2] += GreenOf(c), s[3] += BlueOf(c);
                ++counts[std::size_t(x / factorX)];
            }
        }
        TColor32* out = dst.ScanLine(by);
        for (int bx = 0; bx < w; ++bx) {
            const std::uint32_t* s = &sums[std::size_t(bx) * 4];
            const std::uint32_t n = counts[std::size_t(bx)], half = n / 2;
            out[bx] =
                Color32((s[1] + half) / n, (s[2] + half) / n, (s[3] + half) / n, (s[0] + half) / n);
        }
    }
    return dst;
}

TThumbnail FromBitmap(const TBitmap32& bitmap, int sourceWidth, int sourceHeight, int boxWidth,
                      int boxHeight) {
    const TThumbnailSize size = ThumbnailSizeOf(sourceWidth, sourceHeight, boxWidth, boxHeight);
    return {StretchBitmap(bitmap, size.Width, size.Height), sourceWidth, sourceHeight};
}

} // namespace

TThumbnailSize ThumbnailSizeOf(int width, int height, int boxWidth, int boxHeight) {
    if (width < 1 || height < 1 || boxWidth < 1 || boxHeight < 1) return {};
    // Width decides when the picture is relatively wider than the box.
    if (std::int64_t(width) * boxHeight >= std::int64_t(height) * boxWidth)
        return {boxWidth, ScaledSide(height, boxWidth, width)};
    return {ScaledSide(width, boxHeight, height), boxHeight};
}

TThumbnailSize FitDownSizeOf(int width, int height, int boxWidth, int boxHeight) {
    if (width <= boxWidth && height <= boxHeight) return {width, height};
    return ThumbnailSizeOf(width, height, boxWidth, boxHeight);
}

TBitmap32 StretchBitmap(const TBitmap32& bitmap, int width, int height) {
    if (bitmap.Empty() || width < 1 || height < 1) return {};
    TBitmap32 source = bitmap;
    const int factorX = std::max(1, source.Width() / (width * kResampleReduction));
    const int factorY = std::max(1, source.Height() / (height * kResampleReduction));
    if (factorX > 1 || factorY > 1) source = AverageBlocks(source, factorX, factorY);
    if (source.Width() == width && source.Height() == height) return source;
    return Resample(source, width, height, TResizeFilter::Lanczos);
}

namespace {

// Whether a thumbnail of thumbWidth x thumbHeight has the proportions of the
// picture: the picture fitted into the thumbnail's size gives that size within a
// pixel of rounding on either side.
bool SameProportions(int thumbWidth, int thumbHeight, int width, int height) {
    const TThumbnailSize fitted = ThumbnailSizeOf(width, height, thumbWidth, thumbHeight);
    return std::abs(fitted.Width - thumbWidth) <= 1 && std::abs(fitted.Height - thumbHeight) <= 1;
}

// The camera's embedded thumbnail, decoded, when it can stand for the picture: it
// covers the thumbnail wanted in the box (already turned to the stored rows) and
// has the picture's proportions, so a letterboxed or too small one is never used.
std::optional<TScaledJpeg> EmbeddedThumbnail(std::span<const std::uint8_t> bytes, int boxWidth,
                                             int boxHeight) {
    TExifThumbnail embedded = FindExifThumbnail(bytes);
    if (embedded.Jpeg.empty() || embedded.PictureWidth < 1 || embedded.PictureHeight < 1)
        return std::nullopt;
    const TThumbnailSize wanted =
        ThumbnailSizeOf(embedded.PictureWidth, embedded.PictureHeight, boxWidth, boxHeight);
    TScaledJpeg thumbnail;
    try {
        // A picture the reader would refuse is refused by the scaled decode too.
        CheckJpegJustified(std::uint32_t(embedded.PictureWidth),
                           std::uint32_t(embedded.PictureHeight), false, bytes.size());
        thumbnail = DecodeJpegScaled(embedded.Jpeg, wanted.Width, wanted.Height);
    } catch (const EImageError&) {
        return std::nullopt;
    }
    if (thumbnail.SourceWidth < wanted.Width || thumbnail.SourceHeight < wanted.Height ||
        !SameProportions(thumbnail.SourceWidth, thumbnail.SourceHeight, embedded.PictureWidth,
                         embedded.PictureHeight))
        return std::nullopt;
    thumbnail.SourceWidth = embedded.PictureWidth;
    thumbnail.SourceHeight = embedded.PictureHeight;
    thumbnail.IccProfile = std::move(embedded.IccProfile);
    return thumbnail;
}

// A JPEG from its embedded thumbnail or decoded at a reduced scale, turned upright
// as the viewer shows it.
TThumbnail JpegThumbnail(const std::string& fileName, int boxWidth, int boxHeight) {
    const std::vector<std::uint8_t> bytes = ReadFileBytes(fileName);
    const int orientation =
        TFormatDispatcher::DefaultApplyOrientation() ? ReadOrientation(bytes, fileName) : 1;
    const bool swap = OrientationSwapsSides(orientation);
    const int storedBoxWidth = swap ? boxHeight : boxWidth;
    const int storedBoxHeight = swap ? boxWidth : boxHeight;
    std::optional<TScaledJpeg> embedded = EmbeddedThumbnail(bytes, storedBoxWidth, storedBoxHeight);
    TScaledJpeg jpeg =
        embedded ? std::move(*embedded) : DecodeJpegScaled(bytes, storedBoxWidth, storedBoxHeight);
    OrientBitmap(jpeg.Bitmap, orientation);
    if (swap) std::swap(jpeg.SourceWidth, jpeg.SourceHeight);
    TThumbnail thumbnail =
        FromBitmap(jpeg.Bitmap, jpeg.SourceWidth, jpeg.SourceHeight, boxWidth, boxHeight);
    thumbnail.IccProfile = std::move(jpeg.IccProfile);
    return thumbnail;
}

} // namespace

TThumbnail MakeThumbnail(const std::string& fileName, int boxWidth, int boxHeight) {
    if (IsJpegExtension(ExtensionOf(fileName))) return JpegThumbnail(fileName, boxWidth, boxHeight);
    const std::string extension = ExtensionOf(fileName);
    const TImagePlugins& plugins = TImagePlugins::ProgramPlugins();
    if (!FindFormat(extension) && extension.size() > 1 && plugins.CanLoad(extension)) {
        // A plug-in may hand over a smaller picture that still covers the box (a
        // camera's embedded preview): its size is then the size shown.
        TPicture picture;
        plugins.Load(fileName, extension, picture,
                     "thumbnail=" + std::to_string(std::max(boxWidth, boxHeight)));
        NormalizeTo24Or32(picture);
        const TBitmap32 bitmap = PictureToBitmap32(picture);
        return FromBitmap(bitmap, bitmap.Width(), bitmap.Height(), boxWidth, boxHeight);
    }
    TFormatDispatcher images; // one registry object per thumbnail: nothing shared between threads
    TBitmap32 bitmap;
    if (!LoadBitmap32(images, fileName, bitmap)) throw EUnsupportedFormatError();
    TThumbnail thumbnail = FromBitmap(bitmap, bitmap.Width(), bitmap.Height(), boxWidth, boxHeight);
    thumbnail.IccProfile = std::move(images.Picture.IccProfile);
    return thumbnail;
}

} // namespace vz
