/*
 * Reads Red Storm bitmaps into 24-bit pictures and writes them back. The header is a run of 32-bit
 * little-endian fields read in order through Next32: version, width, height, then (for version 0
 * only) a flag that can announce a block to skip, then the red, green, blue and alpha bit counts,
 * and finally the 16-bit pixels. The encoder writes the shorter version 1 header with fixed 5-6-5
 * counts.
 */
#include "imaging/files/RsbFormat.h"

#include "imaging/core/ImageError.h"
#include "imaging/files/DataChecks.h"
#include "imaging/files/FileIO.h"

namespace vz {

namespace {

constexpr const char* kBadVersion = "Unsuported format or version!";

// Reads the next 32-bit little-endian value or raises a truncation error.
std::uint32_t Next32(const TBytes& file, std::size_t& pos) {
    // Every advance of `pos` passes this check, so `pos` never exceeds the size and the
    // subtraction cannot wrap.
    if (file.size() - pos < 4) throw EImageError("RSB header: file is truncated");
    const std::uint32_t v = GetLE32(file.data() + pos);
    pos += 4;
    return v;
}

} // namespace

TPicture DecodeRsb(const TBytes& file) {
    std::size_t pos = 0;
    const std::uint32_t version = Next32(file, pos);
    const std::uint32_t width = Next32(file, pos), height = Next32(file, pos);
    // The version is checked only after width and height, so a header cut short reports truncation
    // first.
    if (version > 1) throw EImageError(kBadVersion);
    CheckImageSize(width, height);
    const std::uint64_t pixels = std::uint64_t(width) * height;
    if (version == 0 && Next32(file, pos) != 0) {
        // A non-zero flag in version 0 means a block of pixels + 1024 bytes follows, which is
        // skipped: a 10x10 image skips 1124 bytes.
        const std::uint64_t skip = pixels + 1024;
        if (skip > file.size() - pos) throw EImageError("RSB data: file is truncated");
        pos += std::size_t(skip);
    }
    const unsigned red = Next32(file, pos), green = Next32(file, pos), blue = Next32(file, pos);
    Next32(file, pos); // alpha bits, above red
    if (red > 8 || green > 8 || blue > 8 || red + green + blue > 16) throw EImageError(kBadVersion);
    CheckDataPresent(pixels * 2, file.size() - pos, 1, "RSB pixels");

    TPicture picture;
    picture.SetSize(TPixelFormat::Bit24, int(width), int(height));
    // Only whole 16-bit words that are present are decoded; any further pixels keep what SetSize
    // gave them.
    const std::uint64_t count = std::min<std::uint64_t>(pixels, (file.size() - pos) / 2);
    auto channel = [](unsigned word, unsigned shift, unsigned bits) {
        // The field is masked and moved to the top of the byte. A 6-bit green at shift 5 in word
        // 0x07E0 gives 63, which becomes 252; a field of 0 bits gives 0.
        return std::uint8_t(((word >> shift) & ((1u << bits) - 1)) << (8 - bits));
    };
    for (std::uint64_t i = 0; i < count; ++i) {
        const unsigned word = GetLE16(file.data() + pos + 2 * i);
        std::uint8_t* d = picture.Data.data() + 3 * i; // 24-bit rows of 3 * width: no padding
        d[0] = channel(word, 0, blue);
        d[1] = channel(word, blue, green);
        // Red lies above blue and green together, so with 5-6-5 it starts at bit 11.
        d[2] = channel(word, blue + green, red);
    }
    return picture;
}

void ReadRsb(const std::string& fileName, TPicture& picture) {
    picture = DecodeRsb(ReadFileBytes(fileName));
}

TBytes EncodeRsb(const TPicture& picture) {
    TBytes out;
    // The header is 7 fields of 4 bytes each.
    out.reserve(28 + 2 * std::size_t(picture.Width) * picture.Height);
    for (std::uint32_t v :
         {1u, std::uint32_t(picture.Width), std::uint32_t(picture.Height), 5u, 6u, 5u, 0u})
        PutLE32(out, v);
    for (int y = 0; y < picture.Height; ++y)
        for (int x = 0; x < picture.Width; ++x) {
            const TColor32 c = PicturePixel(picture, x, y);
            // Red goes to bits 11 and up, green to bits 5 and up, blue to the low bits: 255,128,64
            // becomes 31*2048 + 32*32 + 8 = 64520.
            PutLE16(out, (RedOf(c) / 8) * 2048 + (GreenOf(c) / 4) * 32 + BlueOf(c) / 8);
        }
    return out;
}

void WriteRsb(const std::string& fileName, const TPicture& picture) {
    RefuseEmptyPicture(picture);
    WriteFileBytes(fileName, EncodeRsb(picture));
}

} // namespace vz
