/*
 * Decodes an Autodesk Animator cel in one pass over the file bytes. It checks the header, widens
 * the 6-bit palette to 8 bits, and copies the index bytes straight into an 8-bit picture.
 */
#include "imaging/files/AutodeskCel.h"

#include "imaging/core/ImageError.h"
#include "imaging/files/DataChecks.h"
#include "imaging/files/FileIO.h"

#include <algorithm>

namespace vz {

namespace {

constexpr std::size_t kHeaderSize = 32;
constexpr std::size_t kPaletteSize = 768;
constexpr unsigned kMagic = 0x9119;

// Repeats the top two of the six bits in the low end, so 63 becomes 255, 32 becomes 130 and 0
// stays 0.
unsigned Expand6(unsigned v) {
    return ((v & 63) << 2) | ((v & 63) >> 4);
}

} // namespace

TPicture DecodeAutodeskCel(const TBytes& file) {
    if (file.size() < kHeaderSize || GetLE16(file.data()) != kMagic)
        throw EImageError("Not an Autodesk Animator cel");
    const int width = GetLE16(file.data() + 2), height = GetLE16(file.data() + 4);
    if (file[10] != 8 || file[11] != 0)
        throw EImageError("Unsupported Autodesk cel: " + std::to_string(file[10]) +
                          " bits, compression " + std::to_string(file[11]));
    CheckImageSize(width, height);
    if (file.size() < kHeaderSize + kPaletteSize)
        throw EImageError("Autodesk cel palette: file is truncated");
    const std::size_t start = kHeaderSize + kPaletteSize;
    const std::uint64_t pixels = std::uint64_t(width) * height;
    CheckDataPresent(pixels, file.size() - start, 1, "Autodesk cel pixels");

    TPicture picture;
    picture.SetSize(TPixelFormat::Bit8, width, height);
    for (int i = 0; i < 256; ++i) {
        // Palette entries start right after the 32-byte header, three bytes each, read as red,
        // green, blue.
        const std::uint8_t* c = file.data() + kHeaderSize + 3 * i;
        picture.Palette.push_back(Color32(Expand6(c[0]), Expand6(c[1]), Expand6(c[2])));
    }
    // Copies only the pixels the file actually holds; the rest of the picture stays as SetSize
    // made it, so a slightly short file loads partly.
    const std::size_t count = std::size_t(std::min<std::uint64_t>(pixels, file.size() - start));
    std::copy_n(file.begin() + start, count, picture.Data.begin());
    return picture;
}

void ReadAutodeskCel(const std::string& fileName, TPicture& picture) {
    picture = DecodeAutodeskCel(ReadFileBytes(fileName));
}

} // namespace vz
