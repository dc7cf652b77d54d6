#include "imaging/files/GifFormat.h"

#include "imaging/core/ImageError.h"
#include "imaging/files/FileIO.h"
#include "imaging/files/GifStream.h"

#include <algorithm>

namespace vz {

namespace {

// Reads extension records up to the first image, remembering the transparent
// colour of its graphic control block.
int SkipToFirstImage(const TGifStream& gif) {
    int transparent = NO_TRANSPARENT_COLOR;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.Get(), &type) == GIF_ERROR) gif.FailLast();
        if (type == IMAGE_DESC_RECORD_TYPE) return transparent;
        if (type == TERMINATE_RECORD_TYPE) FailGif("the file holds no image");
        if (type != EXTENSION_RECORD_TYPE) FailGif("unknown record");
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif.Get(), &code, &block) == GIF_ERROR) gif.FailLast();
        if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
            GraphicsControlBlock control{};
            DGifExtensionToGCB(block[0], block + 1, &control);
            transparent = control.TransparentColor;
        }
        while (block) {
            if (DGifGetExtensionNext(gif.Get(), &block) == GIF_ERROR) gif.FailLast();
        }
    }
}

// The palette picture as 32-bit pixels, the transparent colour with alpha 0; the
// label still names the palette depth the file has.
TPicture WidenKeepingTransparency(const TPicture& indexed, int transparent) {
    TPicture wide;
    wide.SetSize(TPixelFormat::Bit32, indexed.Width, indexed.Height);
    wide.StoredFormat = TPixelFormat::Bit8;
    std::vector<TColor32> colours = indexed.Palette;
    colours[std::size_t(transparent)] &= 0x00FFFFFFu;
    for (int y = 0; y < indexed.Height; ++y) {
        const std::uint8_t* s = indexed.ScanLine(y);
        auto* d = reinterpret_cast<TColor32*>(wide.ScanLine(y));
        for (int x = 0; x < indexed.Width; ++x)
            d[x] = colours[s[x]];
    }
    return wide;
}

} // namespace

void ReadGif(const std::string& fileName, TPicture& picture) {
    const std::vector<std::uint8_t> bytes = ReadFileBytes(fileName);
    CheckGifSignature(bytes);
    TGifStream gif(bytes);
    const int transparent = SkipToFirstImage(gif);
    if (DGifGetImageDesc(gif.Get()) == GIF_ERROR) gif.FailLast();
    const GifImageDesc& image = gif->Image;
    if (image.Width <= 0 || image.Height <= 0) FailGif("invalid image size");
    const int width = std::max(gif->SWidth, image.Left + image.Width);
    const int height = std::max(gif->SHeight, image.Top + image.Height);
    CheckImageSize(width, height);
    if (std::uint64_t(width) * height > kGifMaxPixelsPerByte * bytes.size())
        FailGif("the data is too short for a " + std::to_string(width) + " x " +
                std::to_string(height) + " image");

    TPicture result;
    result.SetSize(TPixelFormat::Bit8, width, height);
    result.Palette = GifPalette(image.ColorMap ? image.ColorMap : gif->SColorMap);
    // The screen outside the image shows the background colour, or nothing when the
    // image has a transparent colour.
    const bool hasTransparent = transparent >= 0 && transparent < 256;
    const std::uint8_t fill =
        std::uint8_t(hasTransparent ? transparent : std::clamp(gif->SBackGroundColor, 0, 255));
    std::fill(result.Data.begin(), result.Data.end(), fill);

    std::vector<GifPixelType> line(std::size_t(image.Width));
    for (int y : GifRowOrder(image.Height, image.Interlace)) {
        if (DGifGetLine(gif.Get(), line.data(), image.Width) == GIF_ERROR) gif.FailLast();
        std::copy(line.begin(), line.end(), result.ScanLine(image.Top + y) + image.Left);
    }
    picture = hasTransparent ? WidenKeepingTransparency(result, transparent) : std::move(result);
}

} // namespace vz
