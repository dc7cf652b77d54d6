/*
 * Reads the first image of a GIF into an 8-bit palette picture. The file is read whole into
 * memory, and giflib decodes it through a callback that copies from a cursor over those bytes. A
 * small wrapper owns the giflib handle, closes it and turns its errors into EImageError. The
 * reader skips extensions up to the first image, keeping its transparent index. It then sizes the
 * picture to the logical screen, enlarged to hold the image, fills it with the background or
 * transparent index, and decodes the rows in stored order into place.
 */
#include "imaging/files/GifFormat.h"

#include "imaging/core/ImageError.h"
#include "imaging/files/FileIO.h"

#include <algorithm>
#include <cstring>

#include <gif_lib.h>

namespace vz {

namespace {

// LZW codes of at most 12 bits stand for strings of at most 4096 pixels, so a
// byte of the file cannot stand for more than this many pixels.
constexpr std::uint64_t kMaxPixelsPerByte = 4096;
// Opaque white, used in place of the transparent colour.
constexpr TColor32 kWhite = 0xFFFFFFFFu;

[[noreturn]] void Fail(const std::string& problem) {
    throw EImageError("Invalid GIF file: " + problem);
}

// The library's text for an error code; it has none for some codes (a damaged
// image descriptor leaves the code at 0).
std::string GifMessage(int code) {
    const char* text = GifErrorString(code);
    return text ? text : "the image data is damaged";
}

struct TMemoryInput {
    std::span<const std::uint8_t> Bytes;
    std::size_t At = 0;
};

// Copies at most what is left after the cursor; at the end it returns fewer bytes than asked, and
// giflib takes that as a short read.
int ReadFromMemory(GifFileType* gif, GifByteType* out, int count) {
    auto* input = static_cast<TMemoryInput*>(gif->UserData);
    const std::size_t n =
        std::min<std::size_t>(std::size_t(count), input->Bytes.size() - input->At);
    std::memcpy(out, input->Bytes.data() + input->At, n);
    input->At += n;
    return int(n);
}

class TGifFile {
public:
    // The handle keeps a pointer to `input`, which must outlive this object.
    explicit TGifFile(TMemoryInput& input) {
        int error = 0;
        gif_ = DGifOpen(&input, ReadFromMemory, &error);
        if (!gif_) Fail(GifMessage(error));
    }
    ~TGifFile() {
        int error = 0;
        DGifCloseFile(gif_, &error);
    }
    TGifFile(const TGifFile&) = delete;
    TGifFile& operator=(const TGifFile&) = delete;

    GifFileType* operator->() const { return gif_; }
    GifFileType* Get() const { return gif_; }
    [[noreturn]] void FailLast() const { Fail(GifMessage(gif_->Error)); }

private:
    GifFileType* gif_ = nullptr;
};

// Reads extension records up to the first image, remembering the transparent
// colour of its graphic control block.
int SkipToFirstImage(const TGifFile& gif) {
    int transparent = NO_TRANSPARENT_COLOR;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.Get(), &type) == GIF_ERROR) gif.FailLast();
        if (type == IMAGE_DESC_RECORD_TYPE) return transparent;
        if (type == TERMINATE_RECORD_TYPE) Fail("the file holds no image");
        if (type != EXTENSION_RECORD_TYPE) Fail("unknown record");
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

// Stored row order of an interlaced image: rows 0, 8, 16, ..., then 4, 12, ...,
// then 2, 6, ..., then 1, 3, ...
std::vector<int> RowOrder(int height, bool interlaced) {
    std::vector<int> order;
    order.reserve(std::size_t(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y)
            order.push_back(y);
        return order;
    }
    const int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = starts[pass]; y < height; y += steps[pass])
            order.push_back(y);
    return order;
}

std::vector<TColor32> PaletteOf(const ColorMapObject* map) {
    // Entries the colour table does not supply stay opaque black.
    std::vector<TColor32> palette(256, 0xFF000000u);
    if (!map) return palette;
    for (int i = 0; i < map->ColorCount && i < 256; ++i)
        palette[i] = Color32(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue);
    return palette;
}

} // namespace

void ReadGif(const std::string& fileName, TPicture& picture) {
    const std::vector<std::uint8_t> bytes = ReadFileBytes(fileName);
    if (bytes.empty()) Fail("the file is empty");
    // At least six bytes, the first three being "GIF", are required before giflib sees the data.
    if (bytes.size() < 6 || std::memcmp(bytes.data(), "GIF", 3) != 0) Fail("missing GIF signature");
    TMemoryInput input{bytes, 0};
    TGifFile gif(input);
    const int transparent = SkipToFirstImage(gif);
    if (DGifGetImageDesc(gif.Get()) == GIF_ERROR) gif.FailLast();
    const GifImageDesc& image = gif->Image;
    if (image.Width <= 0 || image.Height <= 0) Fail("invalid image size");
    // The screen is enlarged to hold the image. A 100 x 50 screen with an image at left 90, 20
    // wide, gives width 110.
    const int width = std::max(gif->SWidth, image.Left + image.Width);
    const int height = std::max(gif->SHeight, image.Top + image.Height);
    CheckImageSize(width, height);
    // Refuses sizes the file is too short to encode; see kMaxPixelsPerByte.
    if (std::uint64_t(width) * height > kMaxPixelsPerByte * bytes.size())
        Fail("the data is too short for a " + std::to_string(width) + " x " +
             std::to_string(height) + " image");

    TPicture result;
    result.SetSize(TPixelFormat::Bit8, width, height);
    result.Palette = PaletteOf(image.ColorMap ? image.ColorMap : gif->SColorMap);
    // Transparent parts are flattened onto white; the rest of the screen shows the
    // background colour (white too when the image is transparent).
    const bool hasTransparent = transparent >= 0 && transparent < 256;
    if (hasTransparent) result.Palette[std::size_t(transparent)] = kWhite;
    // With a transparent colour, the uncovered screen uses its index, which now shows white.
    // Otherwise it uses the background index, clamped into the palette.
    const std::uint8_t fill =
        std::uint8_t(hasTransparent ? transparent : std::clamp(gif->SBackGroundColor, 0, 255));
    std::fill(result.Data.begin(), result.Data.end(), fill);

    std::vector<GifPixelType> line(std::size_t(image.Width));
    for (int y : RowOrder(image.Height, image.Interlace)) {
        if (DGifGetLine(gif.Get(), line.data(), image.Width) == GIF_ERROR) gif.FailLast();
        // Each row lands at the image's offset; the sizing above keeps Left + Width and Top +
        // Height inside the picture.
        std::copy(line.begin(), line.end(), result.ScanLine(image.Top + y) + image.Left);
    }
    picture = std::move(result);
}

} // namespace vz
