/*
 * Converts between the packed pictures that readers and writers exchange and the 32-bit document
 * bitmap. PicturePixel decodes one pixel of any stored format to 0xAARRGGBB and is the general
 * path: NormalizeTo24Or32 and PictureToBitmap32 fall back to it for formats without a direct byte
 * loop, while 24- and 32-bit rows are copied byte by byte. Sizing goes through SetSize or
 * SetSizeUninitialised, which check the size limits first and take the buffer length from Stride.
 */
#include "imaging/core/Picture.h"

#include "imaging/core/ImageError.h"

namespace vz {

// Bit15 is stored in whole 16-bit words, and Device and Custom are laid out as four bytes a pixel
// like Bit32; the fallback after the switch also gives 32.
int BitsPerPixel(TPixelFormat format) {
    switch (format) {
    case TPixelFormat::Bit1:
        return 1;
    case TPixelFormat::Bit4:
        return 4;
    case TPixelFormat::Bit8:
        return 8;
    case TPixelFormat::Bit15:
    case TPixelFormat::Bit16:
        return 16;
    case TPixelFormat::Bit24:
        return 24;
    case TPixelFormat::Bit32:
    case TPixelFormat::Device:
    case TPixelFormat::Custom:
        return 32;
    }
    return 32;
}

std::size_t TPicture::Stride() const {
    // Rows are rounded up to whole bytes only, with no further alignment: a 10-pixel Bit1 row is
    // (10 + 7) / 8 = 2 bytes, a 3-pixel Bit4 row (12 + 7) / 8 = 2.
    return (std::size_t(Width) * BitsPerPixel(PixelFormat) + 7) / 8;
}

void TPicture::SetSize(TPixelFormat format, int width, int height) {
    // The check throws before any field changes, so a refused size leaves the picture as it was.
    CheckImageSize(width, height);
    PixelFormat = format;
    Width = width;
    Height = height;
    Data.assign(Stride() * std::size_t(height), 0);
}

void TPicture::SetSizeUninitialised(TPixelFormat format, int width, int height) {
    CheckImageSize(width, height);
    PixelFormat = format;
    Width = width;
    Height = height;
    // A buffer of another size is let go before the new one is taken.
    const std::size_t bytes = Stride() * std::size_t(height);
    // Swapping with an empty buffer is what releases the capacity, which clearing alone would
    // keep; a buffer of the same size is reused without allocating.
    if (Data.size() != bytes) TPixelBytes().swap(Data);
    Data.resize(bytes);
}

std::string DepthLabelOf(TPixelFormat format) {
    switch (format) {
    case TPixelFormat::Device:
        return "Device Colors";
    case TPixelFormat::Bit1:
        return "1 bit Black && White";
    case TPixelFormat::Bit4:
        return "4 bit Pal Colors";
    case TPixelFormat::Bit8:
        return "8 bit Pal Colors";
    case TPixelFormat::Bit15:
        return "15 bit High Colors";
    case TPixelFormat::Bit16:
        return "16 bit High Colors";
    case TPixelFormat::Bit24:
        return "24 bit True Colors";
    case TPixelFormat::Bit32:
        return "32 bit True Colors";
    case TPixelFormat::Custom:
        return "Undefined Mode";
    }
    return "Undefined Mode";
}

namespace {

TColor32 PaletteEntry(const TPicture& p, unsigned index) {
    // Palette colours are forced opaque, and an index past the palette's end reads as opaque
    // black.
    if (index < p.Palette.size()) return p.Palette[index] | 0xFF000000u;
    return 0xFF000000u;
}

// Widens a 5-bit level to 8 bits by repeating its top bits in the low ones, so 0 stays 0 and 31
// gives 248 | 7 = 255; Expand6 does the same for 6 bits.
unsigned Expand5(unsigned v) {
    return (v << 3) | (v >> 2);
}
unsigned Expand6(unsigned v) {
    return (v << 2) | (v >> 4);
}

} // namespace

TColor32 PicturePixel(const TPicture& p, int x, int y) {
    const std::uint8_t* row = p.ScanLine(y);
    switch (p.PixelFormat) {
    case TPixelFormat::Bit1:
        // The leftmost pixel is the byte's high bit: x = 9 reads byte 1, shifted right by 6.
        return PaletteEntry(p, (row[x >> 3] >> (7 - (x & 7))) & 1);
    case TPixelFormat::Bit4:
        // Even x takes the high nibble, odd x the low one.
        return PaletteEntry(p, (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4);
    case TPixelFormat::Bit8:
        return PaletteEntry(p, row[x]);
    case TPixelFormat::Bit15: {
        unsigned w = row[2 * x] | (row[2 * x + 1] << 8);
        return Color32(Expand5((w >> 10) & 31), Expand5((w >> 5) & 31), Expand5(w & 31));
    }
    case TPixelFormat::Bit16: {
        unsigned w = row[2 * x] | (row[2 * x + 1] << 8);
        return Color32(Expand5((w >> 11) & 31), Expand6((w >> 5) & 63), Expand5(w & 31));
    }
    case TPixelFormat::Bit24: {
        const std::uint8_t* s = row + 3 * x;
        return Color32(s[2], s[1], s[0]);
    }
    // Bit32, Device and Custom all land here and read four bytes, the fourth as alpha.
    default: {
        const std::uint8_t* s = row + 4 * x;
        return Color32(s[2], s[1], s[0], s[3]);
    }
    }
}

TPixelFormat NormalizedFormatOf(TPixelFormat format) {
    switch (format) {
    case TPixelFormat::Bit32:
    case TPixelFormat::Device:
    case TPixelFormat::Custom:
        return TPixelFormat::Bit32;
    default:
        return TPixelFormat::Bit24;
    }
}

void NormalizeTo24Or32(TPicture& picture) {
    if (picture.PixelFormat == TPixelFormat::Bit24 || picture.PixelFormat == TPixelFormat::Bit32)
        return;
    const TPixelFormat format = NormalizedFormatOf(picture.PixelFormat);
    const bool keepAlpha = format == TPixelFormat::Bit32;
    // The fresh picture carries no palette and no StoredFormat, so only the ICC profile is taken
    // over from the old one.
    TPicture out;
    out.SetSizeUninitialised(format, picture.Width, picture.Height);
    const int bytes = keepAlpha ? 4 : 3;
    for (int y = 0; y < picture.Height; ++y) {
        std::uint8_t* d = out.ScanLine(y);
        for (int x = 0; x < picture.Width; ++x, d += bytes) {
            TColor32 c = PicturePixel(picture, x, y);
            d[0] = BlueOf(c);
            d[1] = GreenOf(c);
            d[2] = RedOf(c);
            if (keepAlpha) d[3] = AlphaOf(c);
        }
    }
    out.IccProfile = std::move(picture.IccProfile);
    picture = std::move(out);
}

TBitmap32 PictureToBitmap32(const TPicture& picture) {
    TBitmap32 bitmap;
    if (picture.Empty()) return bitmap;
    bitmap.SetSizeUninitialised(picture.Width, picture.Height);
    const bool is32 = picture.PixelFormat == TPixelFormat::Bit32;
    const bool is24 = picture.PixelFormat == TPixelFormat::Bit24;
    for (int y = 0; y < picture.Height; ++y) {
        const std::uint8_t* s = picture.ScanLine(y);
        TColor32* d = bitmap.ScanLine(y);
        if (is32) {
            for (int x = 0; x < picture.Width; ++x, s += 4)
                d[x] = Color32(s[2], s[1], s[0], s[3]);
        } else if (is24) {
            for (int x = 0; x < picture.Width; ++x, s += 3)
                d[x] = Color32(s[2], s[1], s[0]);
        } else {
            // Indexed, 15/16-bit, Device and Custom pictures go through PicturePixel and are
            // forced opaque, so only Bit32 keeps its alpha.
            for (int x = 0; x < picture.Width; ++x)
                d[x] = PicturePixel(picture, x, y) | 0xFF000000u;
        }
    }
    return bitmap;
}

TPicture Bitmap32ToPicture(const TBitmap32& bitmap) {
    TPicture picture;
    if (bitmap.Empty()) return picture;
    picture.SetSizeUninitialised(TPixelFormat::Bit32, bitmap.Width(), bitmap.Height());
    for (int y = 0; y < bitmap.Height(); ++y) {
        const TColor32* s = bitmap.ScanLine(y);
        std::uint8_t* d = picture.ScanLine(y);
        for (int x = 0; x < bitmap.Width(); ++x, d += 4) {
            d[0] = BlueOf(s[x]);
            d[1] = GreenOf(s[x]);
            d[2] = RedOf(s[x]);
            d[3] = AlphaOf(s[x]);
        }
    }
    return picture;
}

TPicture BitmapToPicture(const TBitmap32& bitmap, TPixelFormat format) {
    // Every format other than Bit24 gives a 32-bit picture with alpha.
    if (format != TPixelFormat::Bit24) return Bitmap32ToPicture(bitmap);
    TPicture picture;
    if (bitmap.Empty()) return picture;
    picture.SetSizeUninitialised(TPixelFormat::Bit24, bitmap.Width(), bitmap.Height());
    for (int y = 0; y < bitmap.Height(); ++y) {
        const TColor32* s = bitmap.ScanLine(y);
        std::uint8_t* d = picture.ScanLine(y);
        for (int x = 0; x < bitmap.Width(); ++x, d += 3) {
            d[0] = BlueOf(s[x]);
            d[1] = GreenOf(s[x]);
            d[2] = RedOf(s[x]);
        }
    }
    return picture;
}

} // namespace vz
