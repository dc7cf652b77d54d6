#pragma once

#include "imaging/core/Bitmap32.h"
#include "imaging/core/PixelAllocator.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vz {

enum class TPixelFormat { Device, Bit1, Bit4, Bit8, Bit15, Bit16, Bit24, Bit32, Custom };

// The picture a reader fills and a writer takes: rows of packed pixels in the
// stored pixel format (top row first, rows padded to whole bytes only), with a
// palette for the indexed formats. 24-bit rows are blue, green, red; 32-bit rows
// blue, green, red, alpha; 15/16-bit rows are little-endian 5-5-5 / 5-6-5 words.
// Palette entries are 0xAARRGGBB.
struct TPicture {
    TPixelFormat PixelFormat = TPixelFormat::Bit24;
    int Width = 0;
    int Height = 0;
    std::vector<TColor32> Palette;
    TPixelBytes Data;
    // The depth the file stores, when the reader widened it to 32-bit to keep its
    // transparency (grey with alpha, a palette with a transparent colour): the depth
    // label names the file's depth, not the widened one.
    std::optional<TPixelFormat> StoredFormat;
    // The file's embedded ICC colour profile; empty when the file has none (sRGB).
    std::vector<std::uint8_t> IccProfile;

    bool Empty() const { return Width == 0 || Height == 0; }
    std::size_t Stride() const;
    std::uint8_t* ScanLine(int y) { return Data.data() + Stride() * std::size_t(y); }
    const std::uint8_t* ScanLine(int y) const { return Data.data() + Stride() * std::size_t(y); }

    // Sizes the pixel storage (zeroed) after checking the image size limits.
    void SetSize(TPixelFormat format, int width, int height);
    // The same with the bytes left as the memory gives them, for a caller that
    // writes every byte of every row next.
    void SetSizeUninitialised(TPixelFormat format, int width, int height);
};

int BitsPerPixel(TPixelFormat format);

// Colour-depth text of a pixel format, as shown in the status bar and dialogs.
std::string DepthLabelOf(TPixelFormat format);

// Converts any stored format to 24-bit, or to 32-bit when it already is 32-bit.
void NormalizeTo24Or32(TPicture& picture);
// The format NormalizeTo24Or32 gives a picture of `format`.
TPixelFormat NormalizedFormatOf(TPixelFormat format);

// A 24/32-bit picture to the document's bitmap: a 32-bit picture keeps its
// fourth byte as alpha, any other becomes opaque.
TBitmap32 PictureToBitmap32(const TPicture& picture);

// The document's bitmap as a 32-bit picture (alpha in the fourth byte).
TPicture Bitmap32ToPicture(const TBitmap32& bitmap);
// The bitmap as a 24-bit picture (alpha dropped) for Bit24, else as Bitmap32ToPicture.
TPicture BitmapToPicture(const TBitmap32& bitmap, TPixelFormat format);

// Reads pixel x of row y of any format as 0xAARRGGBB (opaque unless 32-bit).
TColor32 PicturePixel(const TPicture& picture, int x, int y);

} // namespace vz
