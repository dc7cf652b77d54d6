/*
 * Decodes the first frame of a HIPS file. A line reader walks the text header by newlines, and the
 * decoder takes the fixed fields in order and skips lines up to ".". The pixel format and the bit
 * size are then checked. The pixels present after the header are copied into an 8-bit grey or
 * 24-bit picture.
 */
#include "imaging/files/HipsFormat.h"

#include "imaging/core/ImageError.h"
#include "imaging/files/DataChecks.h"
#include "imaging/files/FileIO.h"

#include <algorithm>
#include <string_view>

namespace vz {

namespace {

constexpr int kByte = 0, kRgb = 35, kRgbz = 36, kBgr = 41, kBgrz = 42;
constexpr std::size_t kMaxHeaderLine = 4096;

// Header lines one by one; EImageError when the file ends inside the header.
class THeaderLines {
public:
    explicit THeaderLines(const TBytes& file) : file_(file) {}
    // Returns the line up to the next newline and moves past it. A missing newline or a line
    // longer than kMaxHeaderLine raises EImageError.
    std::string Next() {
        const auto begin = file_.begin() + std::ptrdiff_t(pos_);
        const auto end = std::find(begin, file_.end(), std::uint8_t('\n'));
        if (end == file_.end()) throw EImageError("HIPS header: file is truncated");
        std::string line(begin, end);
        if (line.size() > kMaxHeaderLine) throw EImageError("Invalid HIPS header");
        pos_ = std::size_t(end - file_.begin()) + 1;
        return line;
    }
    std::size_t Position() const { return pos_; }

private:
    const TBytes& file_;
    std::size_t pos_ = 0;
};

} // namespace

TPicture DecodeHips(const TBytes& file) {
    THeaderLines lines(file);
    // A first line of exactly "HIPS" marks the newer header, which is refused.
    if (lines.Next() == "HIPS") throw EImageError("Unsupported HIPS version 2 header");
    lines.Next(); // sequence name
    const int frames = StrToInt(lines.Next());
    lines.Next(); // date
    const int rows = StrToInt(lines.Next());
    const int cols = StrToInt(lines.Next());
    const int bits = StrToInt(lines.Next());
    const int packing = StrToInt(lines.Next());
    const int format = StrToInt(lines.Next());
    while (lines.Next() != ".") {
    }
    const bool rgb = format == kRgb || format == kRgbz || format == kBgr || format == kBgrz;
    if ((format != kByte && !rgb) || packing != 0 || frames < 1)
        throw EImageError("Unsupported HIPS pixel format " + std::to_string(format));
    const int pixelBytes = format == kByte ? 1 : (format == kRgb || format == kBgr) ? 3 : 4;
    // Colour formats also accept 8, meaning bits per channel; grey must be exactly 8.
    if (bits != 8 * pixelBytes && !(rgb && bits == 8))
        throw EImageError("Unsupported HIPS pixel size " + std::to_string(bits));
    CheckImageSize(cols, rows);
    const std::size_t start = lines.Position();
    const std::uint64_t needed = std::uint64_t(cols) * rows * pixelBytes;
    CheckDataPresent(needed, file.size() - start, 1, "HIPS pixels");

    TPicture picture;
    picture.SetSize(format == kByte ? TPixelFormat::Bit8 : TPixelFormat::Bit24, cols, rows);
    if (format == kByte)
        for (unsigned i = 0; i < 256; ++i)
            picture.Palette.push_back(Color32(i, i, i));
    // Only whole pixels actually present are copied. For a 10 x 2 RGB image needing 60 bytes with
    // 45 left, 15 pixels are copied.
    const std::size_t count =
        std::size_t(std::min<std::uint64_t>(needed, file.size() - start)) / pixelBytes;
    const std::uint8_t* s = file.data() + start;
    const bool blueFirst = format == kBgr || format == kBgrz;
    for (std::size_t i = 0; i < count; ++i, s += pixelBytes) {
        if (format == kByte) {
            picture.Data[i] = s[0];
            continue;
        }
        std::uint8_t* d = picture.Data.data() + 3 * i;
        // Picture bytes go blue first, so RGB input is swapped and BGR copied as is; the fourth Z
        // byte of RGBZ and BGRZ is skipped by the stride.
        d[0] = blueFirst ? s[0] : s[2];
        d[1] = s[1];
        d[2] = blueFirst ? s[2] : s[0];
    }
    return picture;
}

void ReadHips(const std::string& fileName, TPicture& picture) {
    picture = DecodeHips(ReadFileBytes(fileName));
}

} // namespace vz
