/*
 * Decodes ILBM files held in memory into 1-, 4-, 8- or 24-bit pictures. ReadHeader checks the
 * FORM, ILBM and BMHD markers and takes the bitmap header. DecodeIlbm then walks the chunks from
 * offset 40 to BODY, collecting the CMAP palette, and works out the size of a plane row. ReadBody
 * expands or copies the plane data, and each pixel is built from one bit per plane with
 * GatherPlanes and StoreIndex.
 */
#include "imaging/files/IlbmFormat.h"

#include "imaging/core/ImageError.h"
#include "imaging/files/DataChecks.h"
#include "imaging/files/FileIO.h"

#include <algorithm>
#include <cstring>

namespace vz {

namespace {

constexpr const char* kNotIlbm = "Error: No Electronic Arts IFF file!";
constexpr const char* kPanic = "IFF Panic!";
// The first byte after a BMHD chunk of 20 data bytes at offset 12.
constexpr std::size_t kBodySearchStart = 40;
// A byte-run control pair (2 bytes) gives at most 128 bytes.
constexpr unsigned kByteRunExpansion = 64;

struct TBitmapHeader {
    int Width, Height, Planes, Masking, Compression;
};

// The body's plane rows: `needed` bytes, byte-run expanded or stored. Runs may
// cross row boundaries; data that ends before `needed` bytes is "IFF Panic!".
TBytes ReadBody(const TBytes& file, std::size_t pos, std::size_t end, bool compressed,
                std::size_t needed) {
    if (!compressed) {
        if (end - pos < needed) throw EImageError(kPanic);
        return TBytes(file.begin() + pos, file.begin() + pos + needed);
    }
    TBytes out;
    out.reserve(needed);
    while (out.size() < needed) {
        if (pos >= end) throw EImageError(kPanic);
        // Example: control 254 repeats the next byte 3 times, and control 2 copies the next 3
        // bytes.
        const unsigned control = file[pos++];
        if (control >= 128) {
            if (pos >= end) throw EImageError(kPanic);
            // Runs are cut at needed, so a run crossing the end of the plane data drops its
            // surplus.
            const std::size_t n = std::min<std::size_t>(257 - control, needed - out.size());
            out.insert(out.end(), n, file[pos++]);
        } else {
            const std::size_t n = control + 1;
            // A literal run must lie wholly in the file even when only part of it is kept.
            if (end - pos < n) throw EImageError(kPanic);
            const std::size_t kept = std::min(n, needed - out.size());
            out.insert(out.end(), file.begin() + pos, file.begin() + pos + kept);
            pos += n;
        }
    }
    return out;
}

TBitmapHeader ReadHeader(const TBytes& file) {
    if (file.size() < 40 || std::memcmp(file.data(), "FORM", 4) != 0 ||
        std::memcmp(file.data() + 8, "ILBM", 4) != 0 ||
        std::memcmp(file.data() + 12, "BMHD", 4) != 0)
        throw EImageError(kNotIlbm);
    const std::uint8_t* h = file.data() + 20;
    // Width and height are big-endian words at the header's start; plane count, masking and
    // compression are single bytes at offsets 8, 9 and 10.
    return {GetBE16(h), GetBE16(h + 2), h[8], h[9], h[10]};
}

// Pixel index x of a row from its planes: bit p of the pixel from plane p.
void GatherPlanes(const std::uint8_t* planes, std::size_t rowBytes, int firstPlane, int count,
                  int x, unsigned& value) {
    // Pixels run from the most significant bit: x = 10 reads byte 1 of each plane row with mask
    // 0x20.
    const std::uint8_t mask = std::uint8_t(0x80 >> (x & 7));
    for (int p = 0; p < count; ++p)
        if (planes[(firstPlane + p) * rowBytes + (x >> 3)] & mask) value |= 1u << p;
}

// Bits are ORed in, so the row must start at zero; in a 4-bit row an even x takes the high nibble.
void StoreIndex(TPicture& picture, std::uint8_t* row, int x, unsigned index) {
    switch (picture.PixelFormat) {
    case TPixelFormat::Bit1:
        if (index) row[x >> 3] |= std::uint8_t(0x80 >> (x & 7));
        break;
    case TPixelFormat::Bit4:
        row[x >> 1] |= std::uint8_t((x & 1) ? index : index << 4);
        break;
    default:
        row[x] = std::uint8_t(index);
        break;
    }
}

} // namespace

TPicture DecodeIlbm(const TBytes& file) {
    const TBitmapHeader header = ReadHeader(file);
    const bool indexed = header.Planes >= 1 && header.Planes <= 8;
    if (!indexed && header.Planes != 24)
        throw EImageError("Unsupported ILBM plane count " + std::to_string(header.Planes));
    if (header.Compression > 1)
        throw EImageError("Unsupported ILBM compression " + std::to_string(header.Compression));
    CheckImageSize(header.Width, header.Height);

    // Chunks up to BODY; CMAP gives the palette. Chunks are padded to even lengths.
    std::vector<TColor32> palette;
    std::size_t pos = kBodySearchStart, bodyEnd = 0;
    for (;;) {
        if (pos > file.size() || file.size() - pos < 8) throw EImageError(kPanic);
        const std::uint8_t* chunk = file.data() + pos;
        const std::uint64_t length = GetBE32(chunk + 4);
        const std::size_t dataStart = pos + 8;
        const std::size_t available = file.size() - dataStart;
        if (std::memcmp(chunk, "BODY", 4) == 0) {
            pos = dataStart;
            // The body is cut to what the file holds; ReadBody then fails if that is too short.
            bodyEnd = dataStart + std::size_t(std::min<std::uint64_t>(length, available));
            break;
        }
        // Chunks other than BODY must lie wholly inside the file.
        if (length > available) throw EImageError(kPanic);
        if (std::memcmp(chunk, "CMAP", 4) == 0) {
            // At most 256 whole triples are taken; trailing bytes are ignored.
            for (std::size_t i = 0; i + 3 <= length && palette.size() < 256; i += 3)
                palette.push_back(Color32(chunk[8 + i], chunk[8 + i + 1], chunk[8 + i + 2]));
        }
        // A chunk of odd length is followed by a pad byte.
        pos = dataStart + std::size_t(length) + (length & 1);
    }

    // With masking 1, a mask plane follows the colour planes of each row; it is read but never
    // gathered.
    const int storedPlanes = header.Planes + (header.Masking == 1 ? 1 : 0);
    // Compressed rows are padded to 16 bits: width 20 gives 4 bytes per plane row.
    std::size_t rowBytes = 2 * ((std::size_t(header.Width) + 15) / 16);
    if (header.Compression == 0) {
        // Uncompressed rows are sized from the body: 4000 body bytes for 100 rows of 5 stored
        // planes give 8 bytes, which must cover the width, here up to 64 pixels.
        rowBytes = (bodyEnd - pos) / header.Height / storedPlanes;
        if (rowBytes * 8 < std::size_t(header.Width)) throw EImageError(kPanic);
    }
    CheckDataPresent(std::uint64_t(rowBytes) * storedPlanes * header.Height, bodyEnd - pos,
                     header.Compression ? kByteRunExpansion : 1, "ILBM body");

    TPicture picture;
    const TPixelFormat format = !indexed             ? TPixelFormat::Bit24
                                : header.Planes == 1 ? TPixelFormat::Bit1
                                : header.Planes <= 4 ? TPixelFormat::Bit4
                                                     : TPixelFormat::Bit8;
    picture.SetSize(format, header.Width, header.Height);
    if (indexed) {
        picture.Palette = palette;
        // The palette gets exactly 2^Planes entries: without a CMAP all are black, and a longer
        // CMAP is cut, so 4 planes keep 16 colours.
        picture.Palette.resize(std::size_t(1) << header.Planes, Color32(0, 0, 0));
    }
    const std::size_t lineBytes = rowBytes * storedPlanes;
    const TBytes body = ReadBody(file, pos, bodyEnd, header.Compression == 1,
                                 lineBytes * std::size_t(header.Height));
    for (int y = 0; y < header.Height; ++y) {
        const std::uint8_t* planes = body.data() + lineBytes * y;
        std::uint8_t* row = picture.ScanLine(y);
        for (int x = 0; x < header.Width; ++x) {
            if (indexed) {
                unsigned index = 0;
                GatherPlanes(planes, rowBytes, 0, header.Planes, x, index);
                StoreIndex(picture, row, x, index);
                continue;
            }
            unsigned rgb[3] = {0, 0, 0};
            for (int c = 0; c < 3; ++c)
                GatherPlanes(planes, rowBytes, 8 * c, 8, x, rgb[c]);
            row[3 * x] = std::uint8_t(rgb[2]);
            row[3 * x + 1] = std::uint8_t(rgb[1]);
            row[3 * x + 2] = std::uint8_t(rgb[0]);
        }
    }
    return picture;
}

void ReadIlbm(const std::string& fileName, TPicture& picture) {
    picture = DecodeIlbm(ReadFileBytes(fileName));
}

} // namespace vz
