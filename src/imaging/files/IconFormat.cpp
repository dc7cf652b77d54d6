/*
 * Reads and writes ICO files that hold one uncompressed 32-bit image with alpha. LoadFromBytes
 * clears Success first, so any early return leaves it false. It then checks the directory and the
 * first entry's bitmap header and copies the bottom-up BGRA rows into Bitmap. EncodeIcon builds
 * the directory, one entry, the bitmap header, the pixels and an all-zero mask in one buffer, and
 * WriteIcon hands that buffer to WriteFileBytes.
 */
#include "imaging/files/IconFormat.h"

#include "imaging/core/ImageError.h"
#include "imaging/files/DataChecks.h"
#include "imaging/files/FileIO.h"

#include <algorithm>

namespace vz {

namespace {

constexpr std::size_t kDirectoryEntry = 6;
constexpr std::size_t kBitmapHeaderSize = 40;

// Bytes in one row of the 1-bit mask, padded to 32 bits: width 22 gives 4 and width 48 gives 8.
std::size_t MaskRowBytes(int width) {
    return ((std::size_t(width) + 31) / 32) * 4;
}

} // namespace

void TIconFormat::LoadFromBytes(const TBytes& file) {
    Success = false;
    Bitmap = TPicture();
    // The 6-byte directory header is followed by the first 16-byte entry, so a file shorter than
    // 22 bytes holds no entry.
    if (file.size() < kDirectoryEntry + 16) return;
    const std::uint8_t* entry = file.data() + kDirectoryEntry;
    // The directory's type word must be 1 and the first entry's bit count 32; anything else is
    // declined without an error.
    if (GetLE16(file.data() + 2) != 1 || GetLE16(entry + 6) != 32) return;
    const std::uint32_t entrySize = GetLE32(entry + 8);
    const std::uint32_t header = GetLE32(entry + 12);
    if (header > file.size() || file.size() - header < kBitmapHeaderSize) return;
    const std::uint8_t* info = file.data() + header;
    const std::uint32_t infoSize = GetLE32(info);
    if (infoSize < kBitmapHeaderSize || GetLE16(info + 14) != 32 || GetLE32(info + 16) != 0) return;
    const std::int32_t width = std::int32_t(GetLE32(info + 4));
    const std::int32_t doubledHeight = std::int32_t(GetLE32(info + 8));
    // The header height counts the pixel rows and the mask rows, so a stored 64 gives 32 rows; a
    // zero or negative height falls back to the width.
    const std::int32_t height = doubledHeight > 0 ? doubledHeight / 2 : width;
    CheckImageSize(width, height);

    const std::uint64_t start = std::uint64_t(header) + infoSize;
    const std::uint64_t available = start < file.size() ? file.size() - start : 0;
    const std::uint64_t rowBytes = std::uint64_t(width) * 4;
    CheckDataPresent(rowBytes * height, available, 1, "Icon pixels");
    // The image data size bounds the rows as well: the header's, or the entry's
    // size less the header and a small mask when the header's is not filled in.
    std::uint64_t budget = GetLE32(info + 20);
    // Example: a 32 x 32 entry of 4264 bytes with no image size gives a budget of 4160, enough for
    // all 32 rows of 128 bytes.
    if (budget < 100) budget = entrySize > 104 ? entrySize - 104 : 0;
    budget = std::min(budget, available);

    Bitmap.SetSize(TPixelFormat::Bit32, width, height);
    std::uint64_t used = 0;
    // Rows are stored bottom up, so the first row read fills the last scan line; once the budget
    // cannot cover a whole row, the rows above keep what SetSize left.
    for (int y = height - 1; y >= 0 && used + rowBytes <= budget; --y, used += rowBytes)
        std::copy_n(file.data() + start + used, rowBytes, Bitmap.ScanLine(y));
    Success = true;
}

void TIconFormat::LoadFromFile(const std::string& fileName) {
    LoadFromBytes(ReadFileBytes(fileName));
}

TBytes TIconFormat::EncodeIcon(const TPicture& picture) {
    const int size = picture.Width;
    const bool supported =
        picture.Width == picture.Height &&
        (size == 16 || size == 22 || size == 32 || size == 48 || size == 64 || size == 128);
    if (!supported) throw EImageError(kInvalidIconSize);
    // For 16 pixels: 1024 pixel bytes, 64 mask bytes and the 40-byte header make a 1128-byte
    // image, written at offset 22, for a 1150-byte file.
    const std::uint32_t pixelBytes = std::uint32_t(size) * size * 4;
    const std::uint32_t maskBytes = std::uint32_t(MaskRowBytes(size) * size);
    const std::uint32_t imageSize = std::uint32_t(kBitmapHeaderSize) + pixelBytes + maskBytes;

    TBytes out;
    out.reserve(22 + imageSize);
    // Reserved word, type 1 and one image; the entry then gives width and height as single bytes,
    // which 128 still fits.
    PutLE16(out, 0);
    PutLE16(out, 1);
    PutLE16(out, 1);
    out.insert(out.end(), {std::uint8_t(size), std::uint8_t(size), 0, 0});
    PutLE16(out, 1);
    PutLE16(out, 32);
    PutLE32(out, imageSize);
    PutLE32(out, 22);
    PutLE32(out, kBitmapHeaderSize);
    PutLE32(out, std::uint32_t(size));
    // Doubled to count the mask rows that follow the pixels.
    PutLE32(out, std::uint32_t(size) * 2);
    PutLE16(out, 1);
    PutLE16(out, 32);
    PutLE32(out, 0);
    PutLE32(out, pixelBytes);
    out.insert(out.end(), 16, 0);
    for (int y = size - 1; y >= 0; --y)
        for (int x = 0; x < size; ++x) {
            const TColor32 c = PicturePixel(picture, x, y);
            out.insert(out.end(), {std::uint8_t(BlueOf(c)), std::uint8_t(GreenOf(c)),
                                   std::uint8_t(RedOf(c)), std::uint8_t(AlphaOf(c))});
        }
    out.insert(out.end(), maskBytes, 0);
    return out;
}

void TIconFormat::WriteIcon(const std::string& fileName, const TPicture& picture) {
    // Empty pictures are refused before any encoding or file writing.
    RefuseEmptyPicture(picture);
    WriteFileBytes(fileName, EncodeIcon(picture));
}

} // namespace vz
