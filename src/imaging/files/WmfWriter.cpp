#include "imaging/files/WmfWriter.h"

#include "imaging/core/ImageError.h"
#include "imaging/files/DibBlock.h"
#include "imaging/files/FileIO.h"

namespace vz {

namespace {

constexpr unsigned kSetWindowOrg = 0x020B, kSetWindowExt = 0x020C, kStretchDib = 0x0F43;
constexpr std::uint32_t kSrcCopy = 0x00CC0020;

// A record: its size in 16-bit words, the function, then the parameter words.
void PutRecord(TBytes& out, unsigned function, std::initializer_list<unsigned> words) {
    PutLE32(out, std::uint32_t(3 + words.size()));
    PutLE16(out, function);
    for (unsigned w : words)
        PutLE16(out, w);
}

} // namespace

TBytes EncodeWmf(const TPicture& picture) {
    if (picture.Empty()) throw EImageError("Cannot write an empty picture");
    if (picture.Width > 32767 || picture.Height > 32767)
        throw EImageError("Image too large for a Windows metafile");
    const unsigned w = unsigned(picture.Width), h = unsigned(picture.Height);
    const TBytes info = Dib24Header(picture), bits = Dib24Bits(picture);
    const std::uint32_t dibWords = std::uint32_t((info.size() + bits.size()) / 2);
    const std::uint32_t stretchWords = 3 + 2 + 9 + dibWords;
    const std::uint32_t totalWords = 9 + 5 + 5 + stretchWords + 3;

    TBytes out;
    out.reserve(22 + 2 * std::size_t(totalWords));
    // Placeable header: key, handle, bounds, units per inch, reserved, checksum.
    const std::uint16_t placeable[10] = {0xCDD7,           0x9AC6,           0,  0, 0,
                                         std::uint16_t(w), std::uint16_t(h), 96, 0, 0};
    std::uint16_t checksum = 0;
    for (std::uint16_t word : placeable) {
        PutLE16(out, word);
        checksum ^= word;
    }
    PutLE16(out, checksum);
    // Metafile header: in memory, 9 words, version 3.0, size, objects, largest record.
    PutLE16(out, 1);
    PutLE16(out, 9);
    PutLE16(out, 0x0300);
    PutLE32(out, totalWords);
    PutLE16(out, 0);
    PutLE32(out, stretchWords);
    PutLE16(out, 0);

    PutRecord(out, kSetWindowOrg, {0, 0});
    PutRecord(out, kSetWindowExt, {h, w});
    // StretchDIB parameters are stored last first: raster operation, colour usage,
    // source height, width, y, x, destination height, width, y, x, then the bitmap.
    PutLE32(out, stretchWords);
    PutLE16(out, kStretchDib);
    PutLE32(out, kSrcCopy);
    for (unsigned v : {0u, h, w, 0u, 0u, h, w, 0u, 0u})
        PutLE16(out, v);
    out.insert(out.end(), info.begin(), info.end());
    out.insert(out.end(), bits.begin(), bits.end());
    PutRecord(out, 0, {}); // end of file
    return out;
}

void WriteWmf(const std::string& fileName, const TPicture& picture) {
    WriteFileBytes(fileName, EncodeWmf(picture));
}

} // namespace vz
