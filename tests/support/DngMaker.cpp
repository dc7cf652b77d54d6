/*
 * Builds a little-endian DNG in memory. MakeDng samples the scene into an RGGB mosaic of 16-bit
 * values, describes it with tag lists and hands one or two directories to WriteTiff. WriteTiff
 * lays the file out in two passes: it first sums DirectorySize to learn where each directory and
 * each pixel block will land, then patches tags 273 and 330 with those offsets and emits the
 * bytes. Values of up to four bytes sit inside their 12-byte entry; longer ones go to an
 * even-aligned area right after the directory. DirectorySize and the emitting loop must agree on
 * this layout, or every later offset is wrong.
 */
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
    // Low byte first: these helpers write little-endian, matching the II byte order in the header.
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
        // The terminating zero is stored and counted, so an eight-letter string takes 9 bytes and
        // is stored out of line.
        bytes.push_back(0);
    }
    for (std::uint32_t v : tag.Values) {
        // Byte values keep only their low 8 bits.
        if (tag.Type == Byte) bytes.push_back(std::uint8_t(v));
        if (tag.Type == Short) Put16(bytes, v);
        if (tag.Type == Long || tag.Type == Rational || tag.Type == SRational) Put32(bytes, v);
    }
    return bytes;
}

std::uint32_t CountOf(const TTag& tag) {
    // The count is in units of the type: ASCII counts the terminator and rationals count pairs, so
    // three rationals stored as six values give 3.
    if (tag.Type == Ascii) return std::uint32_t(tag.Text.size() + 1);
    if (tag.Type == Rational || tag.Type == SRational) return std::uint32_t(tag.Values.size() / 2);
    return std::uint32_t(tag.Values.size());
}

// Numerator and denominator of a (signed) rational with four decimals.
std::vector<std::uint32_t> Rationals(std::initializer_list<double> values) {
    std::vector<std::uint32_t> out;
    for (double v : values) {
        // Each value is rounded to four decimals and cast through int32, so a negative keeps its
        // two's-complement bits; -1.5372 becomes -15372 over 10000.
        out.push_back(std::uint32_t(std::int32_t(std::lround(v * 10000))));
        out.push_back(10000);
    }
    return out;
}

// One image file directory with its pixel data. Tags 273 (strip offset) and 330
// (sub-directory) get their file offsets once the layout is known.
struct TDirectory {
    std::vector<TTag> Tags;
    TBytes Data;
};

std::uint32_t DirectorySize(const TDirectory& d) {
    // The size is 2 bytes of entry count, 12 bytes per entry, 4 bytes for the next-directory
    // offset, plus each out-of-line value rounded up to even. For example, 14 tags with one 5-byte
    // value give 2+168+4+6 = 180.
    std::uint32_t size = std::uint32_t(2 + 12 * d.Tags.size() + 4);
    for (const TTag& tag : d.Tags) {
        const std::size_t n = ValueBytes(tag).size();
        if (n > 4) size += std::uint32_t((n + 1) & ~std::size_t(1));
    }
    return size;
}

// Writes the directories one after the other (the first is the file's; the
// others are reached only through tag 330), each followed by its values, then all
// pixel data.
TBytes WriteTiff(std::vector<TDirectory> directories) {
    std::vector<std::uint32_t> at(directories.size()), dataAt(directories.size());
    // Directories start right after the 8-byte header.
    std::uint32_t offset = 8;
    for (std::size_t i = 0; i < directories.size(); ++i) {
        at[i] = offset;
        offset += DirectorySize(directories[i]);
    }
    // Pixel data follows all the directories, so its offsets can be set only once every directory
    // size is known.
    for (std::size_t i = 0; i < directories.size(); ++i) {
        dataAt[i] = offset;
        offset += std::uint32_t(directories[i].Data.size());
    }
    for (std::size_t i = 0; i < directories.size(); ++i)
        for (TTag& tag : directories[i].Tags) {
            if (tag.Id == 273) tag.Values = {dataAt[i]};
            // Tag 330 gets the next directory's offset, so it may appear only on a directory that
            // has a successor, since at[i + 1] is read.
            if (tag.Id == 330) tag.Values = {at[i + 1]};
        }
    // The byte order mark and the TIFF magic come first, then 8 as the offset of the first
    // directory.
    TBytes file{'I', 'I', 42, 0};
    Put32(file, 8);
    for (std::size_t i = 0; i < directories.size(); ++i) {
        const std::vector<TTag>& tags = directories[i].Tags;
        // Out-of-line values start right after this directory's fixed part, the same place
        // DirectorySize counts them.
        std::uint32_t extraAt = at[i] + std::uint32_t(2 + 12 * tags.size() + 4);
        Put16(file, std::uint32_t(tags.size()));
        TBytes extra;
        for (const TTag& tag : tags) {
            Put16(file, tag.Id);
            Put16(file, tag.Type);
            Put32(file, CountOf(tag));
            TBytes value = ValueBytes(tag);
            if (value.size() <= 4) {
                // Short values are padded with zeros to four bytes and left-justified in the
                // entry.
                value.resize(4, 0);
                Append(file, value);
            } else {
                Put32(file, extraAt + std::uint32_t(extra.size()));
                Append(extra, value);
                // Padding keeps each out-of-line value at an even offset, matching the rounding in
                // DirectorySize.
                if (extra.size() % 2) extra.push_back(0);
            }
        }
        // Each directory's next link is zero, so a second directory can be reached only through
        // tag 330.
        Put32(file, 0); // no next directory
        Append(file, extra);
    }
    // Pixel blocks are written in directory order, the same order in which dataAt was computed.
    for (const TDirectory& d : directories)
        Append(file, d.Data);
    return file;
}

} // namespace

TBytes MakeDng(const TDngScene& scene) {
    const int w = scene.Width, h = scene.Height;
    TDirectory raw;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double rgb[3] = {0, 0, 0};
            // Without a Light function, every sample stays black.
            if (scene.Light) scene.Light(x, y, rgb);
            // RGGB: red on even rows and columns, blue on odd ones, green between.
            const int channel = (y % 2 == 0) ? (x % 2 == 0 ? 0 : 1) : (x % 2 == 0 ? 1 : 2);
            // The sensor sees the light through the recorded white balance.
            const double v = std::clamp(rgb[channel] * scene.AsShotNeutral[channel], 0.0, 1.0);
            // The sample is scaled to WhiteLevel; for example, 0.5 with 4095 gives lround(2047.5)
            // = 2048.
            Put16(raw.Data, std::uint32_t(std::lround(v * scene.WhiteLevel)));
        }
    // Zero means the real size; a nonzero value lets the size tags claim other dimensions, while
    // tag 279 still reports the real data length.
    const std::uint32_t storedW = std::uint32_t(scene.StoredWidth ? scene.StoredWidth : w),
                        storedH = std::uint32_t(scene.StoredHeight ? scene.StoredHeight : h);
    raw.Tags = {
        {254, Long, {0}, {}},
        {256, Long, {storedW}, {}},
        {257, Long, {storedH}, {}},
        {258, Short, {16}, {}},
        {259, Short, {1}, {}},
        {262, Short, {32803}, {}}, // colour filter array
        {273, Long, {0}, {}},      // strip offset, filled in by WriteTiff
        {277, Short, {1}, {}},
        {278, Long, {storedH}, {}},
        {279, Long, {std::uint32_t(raw.Data.size())}, {}},
        {284, Short, {1}, {}},
        {33421, Short, {2, 2}, {}},
        {33422, Byte, {0, 1, 1, 2}, {}},
        {50717, Long, {std::uint32_t(scene.WhiteLevel)}, {}},
    };
    // XYZ to camera: the camera here sees linear sRGB primaries.
    const std::vector<TTag> camera{
        {271, Ascii, {}, "Vistello"},
        {272, Ascii, {}, "Test Writer"},
        {274, Short, {1}, {}},
        {50706, Byte, {1, 4, 0, 0}, {}},
        {50707, Byte, {1, 1, 0, 0}, {}},
        {50708, Ascii, {}, "Vistello Test Writer"},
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
    // The lists are built in an arbitrary order and merged with the camera tags, so they are
    // sorted by id before writing.
    const auto sorted = [](std::vector<TTag> tags) {
        std::sort(tags.begin(), tags.end(),
                  [](const TTag& a, const TTag& b) { return a.Id < b.Id; });
        return tags;
    };
    // Without a preview, the raw mosaic is the only directory.
    if (scene.PreviewWidth < 1 || scene.PreviewHeight < 1) {
        raw.Tags.insert(raw.Tags.end(), camera.begin(), camera.end());
        raw.Tags = sorted(raw.Tags);
        return WriteTiff({raw});
    }
    TDirectory preview;
    // One RGB triple per pixel, red taken from bits 16-23: 0xFF00FF gives FF, 00, FF.
    for (int i = 0; i < scene.PreviewWidth * scene.PreviewHeight; ++i)
        for (int shift : {16, 8, 0})
            preview.Data.push_back(std::uint8_t(scene.PreviewColour >> shift));
    const std::uint32_t pw = std::uint32_t(scene.PreviewWidth),
                        ph = std::uint32_t(scene.PreviewHeight);
    preview.Tags = {
        {254, Long, {1}, {}}, // a reduced picture
        {256, Long, {pw}, {}},       {257, Long, {ph}, {}},
        {258, Short, {8, 8, 8}, {}}, {259, Short, {1}, {}},
        {262, Short, {2}, {}}, // RGB
        {273, Long, {0}, {}},        {277, Short, {3}, {}},
        {278, Long, {ph}, {}},       {279, Long, {std::uint32_t(preview.Data.size())}, {}},
        {284, Short, {1}, {}},       {330, Long, {0}, {}}, // the raw image, filled in by WriteTiff
    };
    preview.Tags.insert(preview.Tags.end(), camera.begin(), camera.end());
    preview.Tags = sorted(preview.Tags);
    // The preview goes first, so it becomes the file's main image; the raw directory is second and
    // is reached through the preview's tag 330.
    return WriteTiff({preview, raw});
}

} // namespace vz::test
