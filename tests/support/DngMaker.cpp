#include "support/DngMaker.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace vz::test {

namespace {

enum TTagType : std::uint16_t {
    Byte = 1,
    Ascii = 2,
    Short = 3,
    Long = 4,
    Rational = 5,
    SRational = 10
};

struct TTag {
    std::uint16_t Id;
    TTagType Type;
    std::vector<std::uint32_t> Values; // rationals as numerator, denominator pairs
    std::string Text;                  // for Ascii
};

void Put16(TBytes& out, std::uint32_t v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}

void Put32(TBytes& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// The tag's value bytes as stored in the file.
TBytes ValueBytes(const TTag& tag) {
    TBytes bytes;
    if (tag.Type == Ascii) {
        bytes.assign(tag.Text.begin(), tag.Text.end());
        bytes.push_back(0);
    }
    for (std::uint32_t v : tag.Values) {
        if (tag.Type == Byte) bytes.push_back(std::uint8_t(v));
        if (tag.Type == Short) Put16(bytes, v);
        if (tag.Type == Long || tag.Type == Rational || tag.Type == SRational) Put32(bytes, v);
    }
    return bytes;
}

std::uint32_t CountOf(const TTag& tag) {
    if (tag.Type == Ascii) return std::uint32_t(tag.Text.size() + 1);
    if (tag.Type == Rational || tag.Type == SRational) return std::uint32_t(tag.Values.size() / 2);
    return std::uint32_t(tag.Values.size());
}

// Numerator and denominator of a (signed) rational with four decimals.
std::vector<std::uint32_t> Rationals(std::initializer_list<double> values) {
    std::vector<std::uint32_t> out;
    for (double v : values) {
        out.push_back(std::uint32_t(std::int32_t(std::lround(v * 10000))));
        out.push_back(10000);
    }
    return out;
}

} // namespace

TBytes MakeDng(const TDngScene& scene) {
    const int w = scene.Width, h = scene.Height;
    TBytes pixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double rgb[3] = {0, 0, 0};
            if (scene.Light) scene.Light(x, y, rgb);
            // RGGB: red on even rows and columns, blue on odd ones, green between.
            const int channel = (y % 2 == 0) ? (x % 2 == 0 ? 0 : 1) : (x % 2 == 0 ? 1 : 2);
            // The sensor sees the light through the recorded white balance.
            const double v = std::clamp(rgb[channel] * scene.AsShotNeutral[channel], 0.0, 1.0);
            Put16(pixels, std::uint32_t(std::lround(v * scene.WhiteLevel)));
        }
    const std::uint32_t storedW = std::uint32_t(scene.StoredWidth ? scene.StoredWidth : w),
                        storedH = std::uint32_t(scene.StoredHeight ? scene.StoredHeight : h);
    // XYZ to camera: the camera here sees linear sRGB primaries.
    std::vector<TTag> tags{
        {254, Long, {0}, {}},
        {256, Long, {storedW}, {}},
        {257, Long, {storedH}, {}},
        {258, Short, {16}, {}},
        {259, Short, {1}, {}},
        {262, Short, {32803}, {}}, // colour filter array
        {271, Ascii, {}, "Vistello"},
        {272, Ascii, {}, "Test Writer"},
        {273, Long, {0}, {}}, // strip offset, filled in below
        {274, Short, {1}, {}},
        {277, Short, {1}, {}},
        {278, Long, {storedH}, {}},
        {279, Long, {std::uint32_t(pixels.size())}, {}},
        {284, Short, {1}, {}},
        {33421, Short, {2, 2}, {}},
        {33422, Byte, {0, 1, 1, 2}, {}},
        {50706, Byte, {1, 4, 0, 0}, {}},
        {50707, Byte, {1, 1, 0, 0}, {}},
        {50708, Ascii, {}, "Vistello Test Writer"},
        {50717, Long, {std::uint32_t(scene.WhiteLevel)}, {}},
        {50721,
         SRational,
         Rationals({3.2406, -1.5372, -0.4986, -0.9689, 1.8758, 0.0415, 0.0557, -0.2040, 1.0570}),
         {}},
        {50728,
         Rational,
         Rationals({scene.AsShotNeutral[0], scene.AsShotNeutral[1], scene.AsShotNeutral[2]}),
         {}},
        {50778, Short, {21}, {}}, // D65
    };
    // Header, directory, then the values that do not fit in their entries, then pixels.
    const std::uint32_t directorySize = std::uint32_t(2 + 12 * tags.size() + 4);
    std::uint32_t extraAt = 8 + directorySize;
    std::uint32_t extraSize = 0;
    for (const TTag& tag : tags) {
        const std::size_t n = ValueBytes(tag).size();
        if (n > 4) extraSize += std::uint32_t((n + 1) & ~std::size_t(1));
    }
    const std::uint32_t pixelsAt = extraAt + extraSize;
    for (TTag& tag : tags)
        if (tag.Id == 273) tag.Values = {pixelsAt};

    TBytes file{'I', 'I', 42, 0};
    Put32(file, 8);
    Put16(file, std::uint32_t(tags.size()));
    TBytes extra;
    for (const TTag& tag : tags) {
        Put16(file, tag.Id);
        Put16(file, tag.Type);
        Put32(file, CountOf(tag));
        TBytes value = ValueBytes(tag);
        if (value.size() <= 4) {
            value.resize(4, 0);
            Append(file, value);
        } else {
            Put32(file, extraAt + std::uint32_t(extra.size()));
            Append(extra, value);
            if (extra.size() % 2) extra.push_back(0);
        }
    }
    Put32(file, 0);
    Append(file, extra);
    Append(file, pixels);
    return file;
}

} // namespace vz::test
