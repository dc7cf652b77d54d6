/*
 * Reads and writes type-0 WBMP. The file is a header of multi-byte integers (type, one fixed byte,
 * width, height), then rows of packed bits, most significant bit first, each row padded to a whole
 * byte. Decoding copies the rows unchanged into a 1-bit picture whose palette makes set bits
 * white. Encoding sets the bit of each pixel that LightPixel judges light.
 */
#include "imaging/files/WbmpFormat.h"

#include "imaging/core/ImageError.h"
#include "imaging/files/DataChecks.h"
#include "imaging/files/FileIO.h"

#include <algorithm>
#include <optional>

namespace vz {

namespace {

// A multi-byte integer: 7 bits per byte, most significant first, top bit = more.
// Nothing when the data ends or the value needs more than 28 bits.
std::optional<std::uint32_t> ReadMultiByte(const TBytes& file, std::size_t& pos) {
    // At most four bytes are read, hence the 28-bit limit; 0x81 0x00 gives (1 << 7) | 0 = 128.
    std::uint32_t value = 0;
    for (int i = 0; i < 4 && pos < file.size(); ++i) {
        const std::uint8_t b = file[pos++];
        value = (value << 7) | (b & 0x7F);
        if (!(b & 0x80)) return value;
    }
    return std::nullopt;
}

// Finds the highest non-zero 7-bit group, then writes the groups from the top with the more-bit
// set on all but the last: 200 gives 0x81 0x48.
void PutMultiByte(TBytes& out, std::uint32_t value) {
    int shift = 0;
    while (shift < 28 && (value >> (shift + 7)) != 0)
        shift += 7;
    for (; shift > 0; shift -= 7)
        out.push_back(std::uint8_t(0x80 | ((value >> shift) & 0x7F)));
    out.push_back(std::uint8_t(value & 0x7F));
}

// The ordered pattern: whether pixel (x, y) of brightness h = R + G + B is light.
bool LightPixel(unsigned h, int x, int y) {
    // R + G + B runs from 0 to 765. The share of light pixels falls band by band: all, 8 of 9, 3
    // of 4, half, 1 of 9, 1 of 16, 1 of 25, none.
    if (h >= 661) return true;
    if (h >= 586) return x % 3 != 0 || y % 3 != 1;
    if (h >= 481) return (x & 1) || (y & 1);
    if (h >= 376) return (x & 1) != (y & 1);
    if (h >= 271) return x % 3 == 1 && y % 3 == 2;
    if (h >= 181) return x % 4 == 0 && y % 4 == 0;
    if (h >= 61) return x % 5 == 1 && y % 5 == 3;
    return false;
}

} // namespace

bool DecodeWbmp(const TBytes& file, TPicture& picture) {
    std::size_t pos = 0;
    const auto type = ReadMultiByte(file, pos);
    if (!type || *type != 0 || pos >= file.size()) return false;
    ++pos; // fixed header field
    const auto width = ReadMultiByte(file, pos);
    const auto height = ReadMultiByte(file, pos);
    if (!width || !height || *width == 0 || *height == 0) return false;
    CheckImageSize(*width, *height);
    const std::size_t rowBytes = (*width + 7) / 8;
    CheckDataPresent(std::uint64_t(rowBytes) * *height, file.size() - pos, 1, "WBMP image data");

    // The picture is built separately and moved in at the end, so a refusal or an exception leaves
    // the caller's picture untouched.
    TPicture result;
    result.SetSize(TPixelFormat::Bit1, int(*width), int(*height));
    result.Palette = {Color32(0, 0, 0), Color32(255, 255, 255)};
    for (int y = 0; y < result.Height && pos < file.size(); ++y) {
        // The last row read may be partial when the data ends early.
        const std::size_t n = std::min(rowBytes, file.size() - pos);
        std::copy_n(file.begin() + pos, n, result.ScanLine(y));
        pos += n;
    }
    picture = std::move(result);
    return true;
}

bool ReadWbmp(const std::string& fileName, TPicture& picture) {
    return DecodeWbmp(ReadFileBytes(fileName), picture);
}

TBytes EncodeWbmp(const TPicture& picture) {
    TBytes out{0, 0};
    PutMultiByte(out, std::uint32_t(picture.Width));
    PutMultiByte(out, std::uint32_t(picture.Height));
    const std::size_t rowBytes = (std::size_t(picture.Width) + 7) / 8;
    for (int y = 0; y < picture.Height; ++y) {
        const std::size_t rowStart = out.size();
        // Each row starts zeroed, so only light pixels need a bit: x = 10 sets mask 0x20 in the
        // row's second byte.
        out.resize(rowStart + rowBytes, 0);
        for (int x = 0; x < picture.Width; ++x) {
            const TColor32 c = PicturePixel(picture, x, y);
            if (LightPixel(RedOf(c) + GreenOf(c) + BlueOf(c), x, y))
                out[rowStart + x / 8] |= std::uint8_t(0x80 >> (x % 8));
        }
    }
    return out;
}

bool WriteWbmp(const TPicture& picture, const std::string& fileName) {
    if (picture.Empty()) return false;
    WriteFileBytes(fileName, EncodeWbmp(picture));
    return true;
}

} // namespace vz
