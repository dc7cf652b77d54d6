#pragma once

#include <array>
#include <cstdint>

namespace vz {

// Colour models of an ADA entry (header offset 36).
enum TAdaModel : std::uint32_t {
    kAdaGrayScale = 1,
    kAdaPaletted = 2,
    kAdaRGB = 3,
    kAdaCMY = 4,
    kAdaCMYK = 5,
    kAdaYCbCr = 6,
    kAdaYUV = 7,
};

// Codecs of an ADA entry (header offset 0); any other code reads as Standard.
enum TAdaCodec : std::uint32_t {
    kAdaStandard = 2,
    kAdaHuffman = 3, // one zlib stream at level 9
    kAdaDelta = 4,   // quantised row deltas with chroma subsampling, then zlib
    kAdaJpeg = 5,
};

// The 66-byte entry header of an ADA image entry, every field little-endian at a
// fixed offset. The reserved fields are kept so that a header read from a file or
// from the save options record is written back byte for byte.
struct TAdaHeader {
    static constexpr int kSize = 66;
    using Bytes = std::array<std::uint8_t, kSize>;

    std::uint32_t Codec = 0;                  // 0
    std::array<std::uint8_t, 16> Reserved4{}; // 4
    std::int32_t Width = 0;                   // 20
    std::int32_t Height = 0;                  // 24
    std::uint32_t Reserved28 = 0;             // 28
    std::uint32_t Reserved32 = 0;             // 32
    std::uint32_t ColorModel = 0;             // 36
    std::uint32_t Reserved40 = 0;             // 40
    std::uint32_t ChannelSize = 0;            // 44, bits per channel: 8, 16 or 32
    std::uint32_t AlphaSize = 0;              // 48
    std::uint32_t Reserved52 = 0;             // 52
    std::uint8_t Reserved56 = 0;              // 56
    std::uint8_t FlagByte = 0;                // 57
    std::uint32_t Reserved58 = 0;             // 58
    std::uint32_t RowLength = 0;              // 62, bytes per row of the pixel stream
    std::uint16_t Reserved64 = 0;             // 64

    // The header of a fresh image object: Standard, RGB, 8-bit channels and the
    // in-memory defaults of the reserved fields.
    static TAdaHeader Defaults();
    static TAdaHeader FromBytes(const Bytes& bytes);
    Bytes ToBytes() const;

    bool operator==(const TAdaHeader&) const = default;
};

} // namespace vz
