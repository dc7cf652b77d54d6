#include "imaging/files/Jpeg2000Header.h"

namespace vz {

namespace {

// Same limits as the rest of the program (imaging/core/ImageError.h); repeated here
// because the plug-in is built without the program's libraries.
constexpr std::uint64_t kMaxSide = 30000;
constexpr std::uint64_t kMaxPixels = 400'000'000;
// Tile records times (components + 2) the decoder may set up: a few tens of MB.
constexpr std::uint64_t kMaxTileRecords = 65536;
// Samples of all components together, four bytes each when decoded.
constexpr std::uint64_t kMaxSamples = 4 * kMaxPixels;
// Boxes of a JP2 file looked at before its code stream.
constexpr int kMaxBoxes = 1024;

std::uint64_t BigEndian(const std::uint8_t* p, int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | p[i];
    return v;
}

bool ParseSiz(const TJpeg2000Reader& read, std::uint64_t at, TJpeg2000Size& size) {
    std::uint8_t m[42];
    if (read(at, m, sizeof m) != sizeof m) return false;
    if (BigEndian(m, 2) != 0xFF4F || BigEndian(m + 2, 2) != 0xFF51) return false;
    const std::uint64_t x = BigEndian(m + 8, 4), y = BigEndian(m + 12, 4);
    const std::uint64_t x0 = BigEndian(m + 16, 4), y0 = BigEndian(m + 20, 4);
    const std::uint64_t tw = BigEndian(m + 24, 4), th = BigEndian(m + 28, 4);
    const std::uint64_t tx0 = BigEndian(m + 32, 4), ty0 = BigEndian(m + 36, 4);
    if (x <= x0 || y <= y0 || tw == 0 || th == 0 || tx0 > x0 || ty0 > y0) return false;
    size.Width = x - x0;
    size.Height = y - y0;
    const unsigned __int128 tiles =
        (unsigned __int128)((x - tx0 + tw - 1) / tw) * ((y - ty0 + th - 1) / th);
    size.Tiles = tiles > UINT64_MAX ? UINT64_MAX : std::uint64_t(tiles);
    size.Components = std::uint32_t(BigEndian(m + 40, 2));
    return size.Components > 0;
}

} // namespace

bool ReadJpeg2000Size(const TJpeg2000Reader& read, std::uint64_t fileSize, TJpeg2000Size& size) {
    static const std::uint8_t kSignature[12] = {0, 0, 0, 12, 'j', 'P', ' ', ' ', 13, 10, 0x87, 10};
    std::uint8_t head[16];
    const std::size_t got = read(0, head, sizeof head);
    bool jp2 = got >= 12;
    for (std::size_t i = 0; jp2 && i < 12; ++i)
        jp2 = head[i] == kSignature[i];
    if (!jp2) return ParseSiz(read, 0, size);
    std::uint64_t at = 0;
    for (int box = 0; box < kMaxBoxes && at + 8 <= fileSize; ++box) {
        if (read(at, head, 16) < 8) return false;
        std::uint64_t length = BigEndian(head, 4), header = 8;
        if (length == 1) {
            if (at + 16 > fileSize) return false;
            length = BigEndian(head + 8, 8), header = 16;
        } else if (length == 0) {
            length = fileSize - at; // the last box runs to the end of the file
        }
        if (BigEndian(head + 4, 4) == 0x6A703263) // "jp2c"
            return ParseSiz(read, at + header, size);
        if (length < header || length > fileSize - at) return false;
        at += length;
    }
    return false;
}

bool Jpeg2000SizeAcceptable(const TJpeg2000Size& size) {
    const std::uint64_t pixels = size.Width * size.Height; // both below 2^32
    return size.Width <= kMaxSide && size.Height <= kMaxSide && pixels <= kMaxPixels &&
           size.Tiles <= kMaxTileRecords / (std::uint64_t(size.Components) + 2) &&
           pixels * size.Components <= kMaxSamples;
}

} // namespace vz
