#include "imaging/files/RlaFormat.h"

#include "imaging/core/ImageError.h"
#include "imaging/files/DataChecks.h"
#include "imaging/files/FileIO.h"

#include <algorithm>

namespace vz {

namespace {

constexpr std::size_t kHeaderSize = 740;
constexpr std::size_t kBitsPerChannel = 658;

std::int16_t Short(const std::uint8_t* p) {
    return std::int16_t(GetBE16(p));
}

// Expands one channel's packets into every `step`-th byte of `out`, at most
// `width` values: a negative count byte -n is followed by n literal values, a
// count n >= 0 by one value repeated n + 1 times.
void ExpandChannel(const std::uint8_t* data, std::size_t size, std::uint8_t* out, int width,
                   int step) {
    std::size_t pos = 0;
    int x = 0;
    while (pos < size && x < width) {
        const int count = std::int8_t(data[pos++]);
        if (count < 0) {
            for (int i = 0; i < -count && pos < size && x < width; ++i)
                out[step * x++] = data[pos++];
        } else if (pos < size) {
            const std::uint8_t value = data[pos++];
            for (int i = 0; i <= count && x < width; ++i)
                out[step * x++] = value;
        }
    }
}

} // namespace

TPicture DecodeRla(const TBytes& file) {
    if (file.size() < kHeaderSize) throw EImageError("RLA header: file is truncated");
    const std::uint8_t* h = file.data();
    const long long width = (long long)Short(h + 2) - Short(h) + 1;
    const long long height = (long long)Short(h + 6) - Short(h + 4) + 1;
    int colours = Short(h + 20);
    const int mattes = Short(h + 22);
    if (colours == 0) colours = 3;
    if (colours != 3 || mattes < 0 || mattes > 1 || Short(h + kBitsPerChannel) != 8)
        throw EImageError("Unsupported RLA channels: " + std::to_string(colours) + " colour, " +
                          std::to_string(mattes) + " matte, " +
                          std::to_string(Short(h + kBitsPerChannel)) + " bits");
    CheckImageSize(width, height);
    if (std::uint64_t(height) * 4 > file.size() - kHeaderSize)
        throw EImageError("RLA scan line table: file is truncated");

    const int channels = colours + mattes;
    // A two-byte packet stands for at most 128 values: scan lines that would have to
    // share their data cannot make a tiny file claim a huge picture.
    CheckDataPresent(std::uint64_t(width) * std::uint64_t(height) * channels,
                     file.size() - kHeaderSize, 64, "RLA scan lines");
    TPicture picture;
    picture.SetSize(mattes ? TPixelFormat::Bit32 : TPixelFormat::Bit24, int(width), int(height));
    static constexpr int kByteOfChannel[4] = {2, 1, 0, 3}; // red, green, blue, matte
    for (int line = 0; line < height; ++line) {
        std::size_t pos = GetBE32(file.data() + kHeaderSize + 4 * std::size_t(line));
        std::uint8_t* row = picture.ScanLine(int(height) - 1 - line);
        for (int c = 0; c < channels; ++c) {
            if (pos > file.size() || file.size() - pos < 2)
                throw EImageError("RLA scan line: file is truncated");
            const std::size_t length = GetBE16(file.data() + pos);
            pos += 2;
            if (length > file.size() - pos) throw EImageError("RLA scan line: file is truncated");
            ExpandChannel(file.data() + pos, length, row + kByteOfChannel[c], int(width), channels);
            pos += length;
        }
    }
    return picture;
}

void ReadRla(const std::string& fileName, TPicture& picture) {
    picture = DecodeRla(ReadFileBytes(fileName));
}

} // namespace vz
