/*
 * Reads and writes BMP files. Decoding parses the file and info header into TBmpHeader, then picks
 * a path by compression and bit count. Indexed and run-length data keep their palette, layouts the
 * picture type stores natively are copied row by row, and other bit-field layouts are scaled
 * channel by channel into a custom 32-bit picture. DecodeBmpInto fills the bitmap directly for
 * plain 24- and 32-bit data. Writing always produces a bottom-up file with a 40-byte info header,
 * streamed through WriteFilePieces in pieces of about kWritePieceBytes.
 */
#include "imaging/files/BmpFormat.h"

#include "imaging/core/ImageError.h"
#include "imaging/files/FileIO.h"

#include <algorithm>
#include <bit>
#include <functional>

namespace vz {

namespace {

constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;
constexpr std::size_t kFileHeaderSize = 14;
// A byte of run-length data may stand for at most this many pixels before the file
// counts as lying about its size.
constexpr std::uint64_t kRlePixelsPerByte = 1024;

[[noreturn]] void Fail(const std::string& problem) {
    throw EImageError("Invalid BMP file: " + problem);
}

// Reads two bytes without a length check, so the caller must already know that both exist.
std::uint32_t Le16(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8;
}
std::uint32_t Le32(std::span<const std::uint8_t> b, std::size_t at) {
    // Low half first, as little-endian requires: the bytes 01 02 03 04 give 0x04030201.
    return Le16(b, at) | Le16(b, at + 2) << 16;
}

struct TBmpHeader {
    std::int64_t Width = 0;
    std::int64_t Height = 0; // negative for top-down rows
    int BitCount = 0;
    std::uint32_t Compression = kRgb;
    // 0 means the full palette for the bit count.
    std::uint32_t ColorsUsed = 0;
    std::uint32_t Masks[4] = {0, 0, 0, 0}; // red, green, blue, alpha
    // Palette entries start right after the info header, or after the masks that follow a 40-byte
    // header.
    std::size_t PaletteOffset = 0;
    // 4 bytes per entry for info headers, 3 for the 12-byte core header.
    int PaletteEntrySize = 4;
    // Taken from the file header; it is checked against the file size only when pixels are read.
    std::size_t PixelOffset = 0;
};

TBmpHeader ParseHeader(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) Fail("the file is empty");
    // 26 bytes cover the file header and the smallest, 12-byte info header, which is everything
    // read before the header size is known.
    if (bytes.size() < kFileHeaderSize + 12) Fail("the file is truncated");
    if (bytes[0] != 'B' || bytes[1] != 'M') Fail("missing \"BM\" signature");
    TBmpHeader h;
    h.PixelOffset = Le32(bytes, 10);
    const std::uint32_t infoSize = Le32(bytes, kFileHeaderSize);
    const std::size_t info = kFileHeaderSize;
    if (infoSize == 12) {
        h.Width = Le16(bytes, info + 4);
        // The height is sign-extended from 16 bits, so 0xFFF0 reads as -16 (top-down); the width
        // stays unsigned.
        h.Height = std::int16_t(Le16(bytes, info + 6));
        h.BitCount = int(Le16(bytes, info + 10));
        h.PaletteEntrySize = 3;
    } else if (infoSize >= 40 && infoSize <= 1024) {
        // Headers from 40 to 1024 bytes are read through their common first 40 bytes, after
        // checking that the whole header is present.
        if (bytes.size() < info + infoSize) Fail("the file is truncated");
        h.Width = std::int32_t(Le32(bytes, info + 4));
        h.Height = std::int32_t(Le32(bytes, info + 8));
        h.BitCount = int(Le16(bytes, info + 14));
        h.Compression = Le32(bytes, info + 16);
        h.ColorsUsed = Le32(bytes, info + 32);
        // OS/2 2.x headers reuse codes 3 and 4 for Huffman and 24-bit run-length data.
        if (infoSize == 64 && (h.Compression == 3 || h.Compression == 4))
            Fail("unsupported OS/2 compression " + std::to_string(h.Compression));
    } else {
        Fail("unknown header size " + std::to_string(infoSize));
    }
    h.PaletteOffset = info + infoSize;
    if (h.Compression == kBitFields || h.Compression == kAlphaBitFields) {
        const int maskCount = h.Compression == kAlphaBitFields ? 4 : 3;
        // Info headers carry the masks behind them, V2 and later headers inside; both
        // start right after the first 40 bytes.
        const std::size_t at = info + 40;
        if (bytes.size() < at + 4 * maskCount) Fail("the file is truncated");
        for (int i = 0; i < maskCount; ++i)
            h.Masks[i] = Le32(bytes, at + 4 * i);
        // Headers of 56 bytes or more carry an alpha mask at offset 52, even when the compression
        // names only three masks.
        if (infoSize >= 56) h.Masks[3] = Le32(bytes, info + 52);
        // With a 40-byte header the masks sit between the header and the palette, so the palette
        // moves back by 12 or 16 bytes.
        if (infoSize == 40) h.PaletteOffset += 4 * maskCount;
    }
    switch (h.BitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        break;
    default:
        Fail("unsupported bit count " + std::to_string(h.BitCount));
    }
    // The width must be positive. The height may be negative but not zero, and its magnitude is
    // what CheckImageSize sees.
    if (h.Width <= 0 || h.Height == 0) Fail("invalid image size");
    CheckImageSize(h.Width, h.Height < 0 ? -h.Height : h.Height);
    return h;
}

void ReadPalette(std::span<const std::uint8_t> bytes, const TBmpHeader& h, TPicture& picture) {
    // Only called for 1, 4 or 8 bits, so full is 2, 16 or 256.
    const std::uint32_t full = 1u << h.BitCount;
    // A ColorsUsed above full is clamped, so a stored 100000 on an 8-bit file reads just 256
    // entries.
    std::uint32_t count = h.ColorsUsed == 0 ? full : std::min(h.ColorsUsed, full);
    const std::size_t end = h.PaletteOffset + std::size_t(count) * h.PaletteEntrySize;
    if (end > bytes.size()) Fail("the palette is truncated");
    // Entries past count are opaque black, so every index the pixel data can hold has a colour.
    picture.Palette.resize(full, 0xFF000000u);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t at = h.PaletteOffset + std::size_t(i) * h.PaletteEntrySize;
        // Entries are stored blue, green, red (plus a reserved byte in 4-byte entries), and alpha
        // is forced to opaque.
        picture.Palette[i] = 0xFF000000u | std::uint32_t(bytes[at + 2]) << 16 |
                             std::uint32_t(bytes[at + 1]) << 8 | bytes[at];
    }
}

// Row of the picture that the n-th stored row fills.
int TargetRow(const TBmpHeader& h, int height, int stored) {
    // Bottom-up files (positive height) store the last picture row first: with height 10, stored
    // row 0 fills row 9.
    return h.Height < 0 ? stored : height - 1 - stored;
}

void CopyPlainRows(std::span<const std::uint8_t> bytes, const TBmpHeader& h, TPicture& picture) {
    // File rows are padded to a multiple of 4 bytes: width 5 at 24 bits gives 15 bytes, padded to
    // 16.
    const std::size_t fileStride = ((std::size_t(picture.Width) * h.BitCount + 31) / 32) * 4;
    const std::size_t rowBytes = picture.Stride();
    // The last row need not carry its padding, so only rowBytes are required for it.
    const std::size_t need = fileStride * std::size_t(picture.Height - 1) + rowBytes;
    // Testing the offset first keeps bytes.size() - PixelOffset from wrapping when the offset
    // points past the end.
    if (h.PixelOffset > bytes.size() || bytes.size() - h.PixelOffset < need)
        Fail("the pixel data is truncated");
    for (int y = 0; y < picture.Height; ++y) {
        const std::uint8_t* src = bytes.data() + h.PixelOffset + fileStride * std::size_t(y);
        std::copy_n(src, rowBytes, picture.ScanLine(TargetRow(h, picture.Height, y)));
    }
}

// One channel of a bit-field pixel scaled to 0..255.
unsigned FieldValue(std::uint32_t pixel, std::uint32_t mask) {
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    // Fields wider than 16 bits keep only their low 16 bits, which keeps v * 255 within 32 bits.
    const int bits = std::popcount(mask >> shift) > 16 ? 16 : std::popcount(mask >> shift);
    const std::uint32_t max = (1u << bits) - 1;
    const std::uint32_t v = ((pixel & mask) >> shift) & max;
    // Rounded scaling: a 5-bit field with value 31 gives (31*255+15)/31 = 255, and value 16 gives
    // 132.
    return unsigned((v * 255 + max / 2) / max);
}

// Bit-field layouts the picture type stores as they are; any other becomes a
// decoded 32-bit picture in the custom format.
TPixelFormat BitFieldFormat(const TBmpHeader& h) {
    const auto& m = h.Masks;
    // 5-5-5 masks become Bit15, 5-6-5 masks Bit16, and 8-8-8 with or without a top alpha byte
    // Bit32. Any other set, including an alpha mask at 16 bits, is Custom.
    if (h.BitCount == 16 && m[0] == 0x7C00 && m[1] == 0x03E0 && m[2] == 0x001F && m[3] == 0)
        return TPixelFormat::Bit15;
    if (h.BitCount == 16 && m[0] == 0xF800 && m[1] == 0x07E0 && m[2] == 0x001F && m[3] == 0)
        return TPixelFormat::Bit16;
    if (h.BitCount == 32 && m[0] == 0xFF0000 && m[1] == 0xFF00 && m[2] == 0xFF &&
        (m[3] == 0 || m[3] == 0xFF000000u))
        return TPixelFormat::Bit32;
    return TPixelFormat::Custom;
}

void DecodeBitFields(std::span<const std::uint8_t> bytes, const TBmpHeader& h, TPicture& picture) {
    const std::size_t fileStride = ((std::size_t(picture.Width) * h.BitCount + 31) / 32) * 4;
    // As in CopyPlainRows, the last row is only required up to its final pixel.
    const std::size_t need = fileStride * std::size_t(picture.Height - 1) +
                             std::size_t(picture.Width) * (h.BitCount / 8);
    if (h.PixelOffset > bytes.size() || bytes.size() - h.PixelOffset < need)
        Fail("the pixel data is truncated");
    const int bytesPerPixel = h.BitCount / 8;
    for (int y = 0; y < picture.Height; ++y) {
        const std::size_t row = h.PixelOffset + fileStride * std::size_t(y);
        std::uint8_t* d = picture.ScanLine(TargetRow(h, picture.Height, y));
        for (int x = 0; x < picture.Width; ++x, d += 4) {
            const std::size_t at = row + std::size_t(x) * bytesPerPixel;
            const std::uint32_t px = bytesPerPixel == 2 ? Le16(bytes, at) : Le32(bytes, at);
            // The custom picture holds blue, green, red, alpha, four bytes per pixel, so the blue
            // mask fills byte 0.
            d[0] = std::uint8_t(FieldValue(px, h.Masks[2]));
            d[1] = std::uint8_t(FieldValue(px, h.Masks[1]));
            d[2] = std::uint8_t(FieldValue(px, h.Masks[0]));
            // Without an alpha mask every pixel is opaque.
            d[3] = h.Masks[3] ? std::uint8_t(FieldValue(px, h.Masks[3])) : 255;
        }
    }
}

void PutIndex(TPicture& picture, int bits, int x, int y, unsigned index) {
    // Pixels past the right edge or outside the rows are dropped, so an overlong run or a delta
    // beyond the picture writes nothing.
    if (x >= picture.Width || y < 0 || y >= picture.Height) return;
    std::uint8_t* row = picture.ScanLine(y);
    if (bits == 8) {
        row[x] = std::uint8_t(index);
    } else {
        std::uint8_t& b = row[x >> 1];
        // Two pixels share a byte, the left one in the high nibble: x = 3 changes the low nibble
        // of byte 1.
        b = (x & 1) ? std::uint8_t((b & 0xF0) | (index & 0x0F))
                    : std::uint8_t((b & 0x0F) | index << 4);
    }
}

void DecodeRle(std::span<const std::uint8_t> bytes, const TBmpHeader& h, TPicture& picture) {
    const int bits = h.Compression == kRle8 ? 8 : 4;
    if (h.PixelOffset >= bytes.size()) Fail("the pixel data is truncated");
    const std::span<const std::uint8_t> rle = bytes.subspan(h.PixelOffset);
    // Each byte may stand for at most kRlePixelsPerByte pixels, so a 100-byte stream can justify
    // 102400 pixels and no more.
    if (std::uint64_t(picture.Width) * picture.Height > rle.size() * kRlePixelsPerByte)
        Fail("the run-length data is too short for the image size");
    std::size_t at = 0;
    int x = 0, stored = 0;
    // The padding byte of an odd absolute run may lie past the end of the data.
    auto need = [&](std::size_t n) {
        // Tests at first, so the subtraction cannot wrap once the odd-run padding has moved at
        // past the end.
        if (at > rle.size() || rle.size() - at < n) Fail("the run-length data is truncated");
    };
    while (stored < picture.Height) {
        need(2);
        // Each record is two bytes: a nonzero count repeats value, and a zero count makes value an
        // escape code.
        const unsigned count = rle[at], value = rle[at + 1];
        at += 2;
        const int y = TargetRow(h, picture.Height, stored);
        if (count > 0) {
            for (unsigned i = 0; i < count; ++i, ++x) {
                // In 4-bit runs the two nibbles of value alternate, high first: count 5 with value
                // 0x12 gives 1,2,1,2,1.
                const unsigned index = bits == 8 ? value : ((i & 1) ? value & 0x0F : value >> 4);
                PutIndex(picture, bits, x, y, index);
            }
        } else if (value == 0) {
            // End of line: the next stored row starts again at column 0.
            x = 0;
            ++stored;
        } else if (value == 1) {
            // End of bitmap: decoding stops, and rows not reached are left as they are.
            return;
        } else if (value == 2) {
            need(2);
            // Delta: the two following bytes move right and down; the pixels skipped are left
            // unwritten.
            x += rle[at];
            stored += rle[at + 1];
            at += 2;
        } else {
            // Absolute run of value pixels, taking value bytes at 8 bits or half as many, rounded
            // up, at 4 bits.
            const std::size_t dataBytes = bits == 8 ? value : (value + 1) / 2;
            need(dataBytes);
            for (unsigned i = 0; i < value; ++i, ++x) {
                const unsigned b = rle[at + (bits == 8 ? i : i / 2)];
                PutIndex(picture, bits, x, y, bits == 8 ? b : ((i & 1) ? b & 0x0F : b >> 4));
            }
            // Absolute data is padded to an even byte count, so 3 data bytes advance at by 4.
            at += dataBytes + (dataBytes & 1);
        }
    }
}

TPixelFormat IndexedFormat(int bitCount) {
    switch (bitCount) {
    case 1:
        return TPixelFormat::Bit1;
    case 4:
        return TPixelFormat::Bit4;
    default:
        return TPixelFormat::Bit8;
    }
}

void PutLe16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}
void PutLe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    PutLe16(out, v & 0xFFFF);
    PutLe16(out, v >> 16);
}

} // namespace

TPicture DecodeBmp(std::span<const std::uint8_t> bytes) {
    const TBmpHeader h = ParseHeader(bytes);
    const int width = int(h.Width);
    const int height = int(h.Height < 0 ? -h.Height : h.Height);
    TPicture picture;
    const bool rle = h.Compression == kRle8 || h.Compression == kRle4;
    if (rle) {
        if ((h.Compression == kRle8 && h.BitCount != 8) ||
            (h.Compression == kRle4 && h.BitCount != 4))
            Fail("run-length compression with " + std::to_string(h.BitCount) + " bits per pixel");
        // Check what the file can justify before the pixel memory is taken.
        if (std::uint64_t(width) * height >
            (bytes.size() - std::min(bytes.size(), h.PixelOffset)) * kRlePixelsPerByte)
            Fail("the run-length data is too short for the image size");
        picture.SetSize(IndexedFormat(h.BitCount), width, height);
        ReadPalette(bytes, h, picture);
        DecodeRle(bytes, h, picture);
        return picture;
    }
    const bool fields = h.Compression == kBitFields || h.Compression == kAlphaBitFields;
    if (!fields && h.Compression != kRgb)
        Fail("unsupported compression " + std::to_string(h.Compression));
    const std::size_t fileStride = ((std::size_t(width) * h.BitCount + 31) / 32) * 4;
    // The rows that fit after the offset, plus one for a last row without padding, must reach the
    // height. The exact size of the last row is checked by the row copier.
    if (h.PixelOffset > bytes.size() ||
        (bytes.size() - h.PixelOffset) / fileStride + 1 < std::size_t(height))
        Fail("the pixel data is truncated");
    switch (h.BitCount) {
    case 1:
    case 4:
    case 8:
        // Indexed depths take no masks; bit fields are accepted only with 16 or 32 bits.
        if (fields) Fail("bit fields with " + std::to_string(h.BitCount) + " bits per pixel");
        picture.SetSize(IndexedFormat(h.BitCount), width, height);
        ReadPalette(bytes, h, picture);
        CopyPlainRows(bytes, h, picture);
        return picture;
    case 16:
    case 32: {
        // Without masks, 16-bit data is taken as 5-5-5 and 32-bit data as blue, green, red plus a
        // byte, both stored as they are.
        TPixelFormat format = h.BitCount == 16 ? TPixelFormat::Bit15 : TPixelFormat::Bit32;
        if (fields) format = BitFieldFormat(h);
        picture.SetSize(format, width, height);
        if (format == TPixelFormat::Custom)
            DecodeBitFields(bytes, h, picture);
        else
            CopyPlainRows(bytes, h, picture);
        return picture;
    }
    case 24:
        if (fields) Fail("bit fields with 24 bits per pixel");
        picture.SetSize(TPixelFormat::Bit24, width, height);
        CopyPlainRows(bytes, h, picture);
        return picture;
    default:
        Fail("unsupported bit count " + std::to_string(h.BitCount));
    }
}

namespace {

// 24-bit and plain 32-bit rows go straight into the bitmap; false for every other
// layout, which goes through a picture.
bool DecodeDirect(std::span<const std::uint8_t> bytes, const TBmpHeader& h, TBitmap32& bitmap,
                  TPicture& description) {
    // 32-bit data counts as plain when it is uncompressed or when its masks match the standard
    // layout that BitFieldFormat maps to Bit32.
    const bool plain32 =
        h.BitCount == 32 && (h.Compression == kRgb ||
                             ((h.Compression == kBitFields || h.Compression == kAlphaBitFields) &&
                              BitFieldFormat(h) == TPixelFormat::Bit32));
    const bool plain24 = h.BitCount == 24 && h.Compression == kRgb;
    if (!plain32 && !plain24) return false;
    const int width = int(h.Width);
    const int height = int(h.Height < 0 ? -h.Height : h.Height);
    const int pixelBytes = plain32 ? 4 : 3;
    const std::size_t fileStride = ((std::size_t(width) * h.BitCount + 31) / 32) * 4;
    const std::size_t need = fileStride * std::size_t(height - 1) + std::size_t(width) * pixelBytes;
    if (h.PixelOffset > bytes.size() || bytes.size() - h.PixelOffset < need)
        Fail("the pixel data is truncated");
    bitmap.SetSizeUninitialised(width, height);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* s = bytes.data() + h.PixelOffset + fileStride * std::size_t(y);
        TColor32* d = bitmap.ScanLine(TargetRow(h, height, y));
        if (plain32) {
            for (int x = 0; x < width; ++x, s += 4)
                d[x] = Color32(s[2], s[1], s[0], s[3]);
        } else {
            for (int x = 0; x < width; ++x, s += 3)
                d[x] = Color32(s[2], s[1], s[0]);
        }
    }
    // Only the format and size of the description are set; it receives no pixel data.
    description.PixelFormat = plain32 ? TPixelFormat::Bit32 : TPixelFormat::Bit24;
    description.Width = width;
    description.Height = height;
    return true;
}

} // namespace

void ReadBmp(const std::string& fileName, TPicture& picture) {
    picture = DecodeBmp(ReadFileBuffer(fileName));
}

TPicture DecodeBmpInto(std::span<const std::uint8_t> bytes, TBitmap32& bitmap) {
    TPicture description;
    // ParseHeader runs here and again inside DecodeBmp on the fallback path, but it reads no
    // pixels, so the repeat costs only the header.
    if (DecodeDirect(bytes, ParseHeader(bytes), bitmap, description)) return description;
    TPicture picture = DecodeBmp(bytes);
    description.PixelFormat = picture.PixelFormat;
    description.Width = picture.Width;
    description.Height = picture.Height;
    // The description keeps the format and palette from before the picture is normalised for
    // conversion.
    description.Palette = picture.Palette;
    NormalizeTo24Or32(picture);
    bitmap = PictureToBitmap32(picture);
    return description;
}

TPicture ReadBmpInto(const std::string& fileName, TBitmap32& bitmap) {
    return DecodeBmpInto(ReadFileBuffer(fileName), bitmap);
}

namespace {

// Rows handed out bottom row first, each `Stride` bytes without the file's padding.
struct TBmpSource {
    TPixelFormat Format = TPixelFormat::Bit24;
    int Width = 0;
    int Height = 0;
    const std::vector<TColor32>* Palette = nullptr;
    std::size_t Stride = 0;
    std::function<void(int y, std::uint8_t* into)> Row;
};

// Big enough that the file goes out in a few hundred writes, small enough to stay
// in the cache while it is filled.
constexpr std::size_t kWritePieceBytes = std::size_t(1) << 20;

void WriteBmpRows(const std::string& fileName, const TBmpSource& p) {
    // Only Bit16 gets masks, so 5-6-5 data is not read back as the default 5-5-5 that plain 16-bit
    // files are taken to be.
    const int bits = BitsPerPixel(p.Format);
    const bool indexed = bits <= 8;
    const bool masks = p.Format == TPixelFormat::Bit16;
    const std::uint32_t paletteCount = indexed ? 1u << bits : 0;
    const std::size_t fileStride = ((std::size_t(p.Width) * bits + 31) / 32) * 4;
    // A 14-byte file header, a 40-byte info header, 12 bytes of masks and 4 bytes per palette
    // entry: an 8-bit picture needs 14+40+1024 = 1078 bytes.
    const std::size_t headerBytes = kFileHeaderSize + 40 + (masks ? 12 : 0) + paletteCount * 4;
    const std::size_t imageBytes = fileStride * std::size_t(p.Height);
    // The size fields are 32 bits, so a larger file cannot be described.
    if (headerBytes + imageBytes > 0xFFFFFFFFu) throw EImageError("Image too large for a BMP file");

    std::vector<std::uint8_t> out;
    // Room for the header, or one piece plus a row, whichever is larger, so the buffer rarely has
    // to grow inside the row loop.
    out.reserve(std::max(headerBytes, std::min(kWritePieceBytes, imageBytes) + fileStride));
    out.push_back('B');
    out.push_back('M');
    PutLe32(out, std::uint32_t(headerBytes + imageBytes));
    PutLe32(out, 0);
    PutLe32(out, std::uint32_t(headerBytes));
    PutLe32(out, 40);
    PutLe32(out, std::uint32_t(p.Width));
    PutLe32(out, std::uint32_t(p.Height)); // bottom-up
    PutLe16(out, 1);
    PutLe16(out, std::uint32_t(bits));
    PutLe32(out, masks ? kBitFields : kRgb);
    PutLe32(out, std::uint32_t(imageBytes));
    PutLe32(out, 2835); // 72 dpi
    PutLe32(out, 2835);
    PutLe32(out, paletteCount);
    PutLe32(out, 0);
    if (masks) {
        PutLe32(out, 0xF800);
        PutLe32(out, 0x07E0);
        PutLe32(out, 0x001F);
    }
    for (std::uint32_t i = 0; i < paletteCount; ++i) {
        // Missing palette entries, or no palette at all, are written as black.
        const TColor32 c = p.Palette && i < p.Palette->size() ? (*p.Palette)[i] : 0;
        out.push_back(std::uint8_t(BlueOf(c)));
        out.push_back(std::uint8_t(GreenOf(c)));
        out.push_back(std::uint8_t(RedOf(c)));
        out.push_back(0);
    }
    // The header already in out goes out with the first piece; after each flush the buffer starts
    // empty again.
    WriteFilePieces(fileName, [&](const TBytesSink& put) {
        // Rows go out from the bottom up, matching the positive height written above.
        for (int y = p.Height - 1; y >= 0; --y) {
            const std::size_t at = out.size();
            out.resize(at + fileStride); // the padding stays zero
            p.Row(y, out.data() + at);
            if (out.size() >= kWritePieceBytes) {
                put(out);
                out.clear();
            }
        }
        // The last, partly filled piece, which is empty when the previous flush took everything.
        put(out);
    });
}

} // namespace

void WriteBmp(const std::string& fileName, const TPicture& picture) {
    if (picture.Empty()) throw EImageError("Cannot write an empty picture");
    // The custom and device formats are stored as blue, green, red, alpha.
    const bool wide =
        picture.PixelFormat == TPixelFormat::Device || picture.PixelFormat == TPixelFormat::Custom;
    const std::size_t stride = picture.Stride();
    WriteBmpRows(fileName,
                 {wide ? TPixelFormat::Bit32 : picture.PixelFormat, picture.Width, picture.Height,
                  &picture.Palette, stride, [&](int y, std::uint8_t* into) {
                      // The picture's row bytes go out unchanged; WriteBmpRows has already zeroed
                      // the padding after them.
                      std::copy_n(picture.ScanLine(y), stride, into);
                  }});
}

void WriteBmp(const std::string& fileName, const TBitmap32& bitmap, TPixelFormat format) {
    if (bitmap.Empty()) throw EImageError("Cannot write an empty picture");
    // Any format other than Bit24 writes 32 bits per pixel, including alpha.
    const bool with24 = format == TPixelFormat::Bit24;
    const int width = bitmap.Width();
    WriteBmpRows(fileName,
                 {with24 ? TPixelFormat::Bit24 : TPixelFormat::Bit32, width, bitmap.Height(),
                  nullptr, std::size_t(width) * (with24 ? 3 : 4), [&](int y, std::uint8_t* d) {
                      const TColor32* s = bitmap.ScanLine(y);
                      if (with24) {
                          for (int x = 0; x < width; ++x, d += 3) {
                              d[0] = std::uint8_t(BlueOf(s[x]));
                              d[1] = std::uint8_t(GreenOf(s[x]));
                              d[2] = std::uint8_t(RedOf(s[x]));
                          }
                          return;
                      }
                      for (int x = 0; x < width; ++x, d += 4) {
                          d[0] = std::uint8_t(BlueOf(s[x]));
                          d[1] = std::uint8_t(GreenOf(s[x]));
                          d[2] = std::uint8_t(RedOf(s[x]));
                          d[3] = std::uint8_t(AlphaOf(s[x]));
                      }
                  }});
}

} // namespace vz
