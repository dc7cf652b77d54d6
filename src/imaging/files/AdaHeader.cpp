/*
 * Converts the 66-byte ADA entry header between its byte form and the TAdaHeader fields, and
 * supplies the header a new image object starts from. FromBytes and ToBytes visit the same offsets
 * in the same order. Multi-byte fields pass through two little-endian helpers that collect the
 * bytes in a 64-bit accumulator.
 */
#include "imaging/files/AdaHeader.h"

#include <algorithm>
#include <type_traits>

namespace vz {

namespace {

// Starts at the highest byte of the field and shifts each earlier byte in below it, so the first
// byte lands lowest. For example, a uint16 whose bytes are 01 02 reads as 0x0201. The final cast
// keeps only sizeof(T) bytes, so an int32 stored as FF FF FF FF reads as -1.
template <typename T> T GetLittle(const TAdaHeader::Bytes& b, int offset) {
    std::uint64_t v = 0;
    for (int i = int(sizeof(T)) - 1; i >= 0; --i)
        v = (v << 8) | b[offset + i];
    return static_cast<T>(v);
}

// The value goes through the unsigned type of its own size before it is widened to 64 bits. The
// loop then writes only sizeof(T) bytes, low byte first, so a Width of -1 becomes FF FF FF FF.
template <typename T> void PutLittle(TAdaHeader::Bytes& b, int offset, T value) {
    auto v = static_cast<std::uint64_t>(static_cast<std::make_unsigned_t<T>>(value));
    for (int i = 0; i < int(sizeof(T)); ++i, v >>= 8)
        b[offset + i] = std::uint8_t(v);
}

} // namespace

// Width, Height, RowLength and the remaining fields stay zero here. EntryHeaderFor fills in the
// size and row length for each entry it writes.
TAdaHeader TAdaHeader::Defaults() {
    TAdaHeader h;
    h.Codec = kAdaStandard;
    h.Reserved28 = 300;
    h.Reserved32 = 300;
    h.ColorModel = kAdaRGB;
    h.ChannelSize = 8;
    h.Reserved52 = 255;
    return h;
}

TAdaHeader TAdaHeader::FromBytes(const Bytes& b) {
    TAdaHeader h;
    h.Codec = GetLittle<std::uint32_t>(b, 0);
    std::copy_n(b.begin() + 4, h.Reserved4.size(), h.Reserved4.begin());
    h.Width = GetLittle<std::int32_t>(b, 20);
    h.Height = GetLittle<std::int32_t>(b, 24);
    h.Reserved28 = GetLittle<std::uint32_t>(b, 28);
    h.Reserved32 = GetLittle<std::uint32_t>(b, 32);
    h.ColorModel = GetLittle<std::uint32_t>(b, 36);
    h.Reserved40 = GetLittle<std::uint32_t>(b, 40);
    h.ChannelSize = GetLittle<std::uint32_t>(b, 44);
    h.AlphaSize = GetLittle<std::uint32_t>(b, 48);
    h.Reserved52 = GetLittle<std::uint32_t>(b, 52);
    h.Reserved56 = b[56];
    h.FlagByte = b[57];
    h.Reserved58 = GetLittle<std::uint32_t>(b, 58);
    h.RowLength = GetLittle<std::uint32_t>(b, 62);
    h.Reserved64 = GetLittle<std::uint16_t>(b, 64);
    return h;
}

TAdaHeader::Bytes TAdaHeader::ToBytes() const {
    // The array starts zeroed before any field is written into it.
    Bytes b{};
    PutLittle(b, 0, Codec);
    std::copy(Reserved4.begin(), Reserved4.end(), b.begin() + 4);
    PutLittle(b, 20, Width);
    PutLittle(b, 24, Height);
    PutLittle(b, 28, Reserved28);
    PutLittle(b, 32, Reserved32);
    PutLittle(b, 36, ColorModel);
    PutLittle(b, 40, Reserved40);
    PutLittle(b, 44, ChannelSize);
    PutLittle(b, 48, AlphaSize);
    PutLittle(b, 52, Reserved52);
    b[56] = Reserved56;
    b[57] = FlagByte;
    PutLittle(b, 58, Reserved58);
    PutLittle(b, 62, RowLength);
    PutLittle(b, 64, Reserved64);
    return b;
}

} // namespace vz
