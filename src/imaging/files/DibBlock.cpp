/*
 * Builds and reads packed DIB pieces, meaning a 40-byte info header and bottom-up pixel rows.
 * Writing makes a 24-bit header and rows from a picture. Reading prefixes the pieces with a
 * 14-byte file header and hands the result to DecodeBmp.
 */
#include "imaging/files/DibBlock.h"

#include "imaging/files/BmpFormat.h"

namespace vz {

TBytes Dib24Header(const TPicture& picture) {
    // Rows pad to a multiple of 4 bytes: a width of 5 gives 15 bytes, stored as 16.
    const std::uint32_t stride = (std::uint32_t(picture.Width) * 3 + 3) & ~3u;
    TBytes out;
    PutLE32(out, 40);
    PutLE32(out, std::uint32_t(picture.Width));
    // A positive height marks the rows as bottom-up, which Dib24Bits follows.
    PutLE32(out, std::uint32_t(picture.Height));
    PutLE16(out, 1);
    PutLE16(out, 24);
    // Compression 0 means uncompressed. The two zero fields at the end mean no palette and no
    // count of important colours.
    PutLE32(out, 0);
    PutLE32(out, stride * std::uint32_t(picture.Height));
    PutLE32(out, 3780); // 96 dots per inch
    PutLE32(out, 3780);
    PutLE32(out, 0);
    PutLE32(out, 0);
    return out;
}

TBytes Dib24Bits(const TPicture& picture) {
    const std::size_t stride = (std::size_t(picture.Width) * 3 + 3) & ~std::size_t(3);
    TBytes out(stride * picture.Height, 0);
    for (int y = 0; y < picture.Height; ++y) {
        // Picture row y is stored as row Height-1-y. Padding bytes stay at the zero the vector
        // started with.
        std::uint8_t* d = out.data() + stride * std::size_t(picture.Height - 1 - y);
        for (int x = 0; x < picture.Width; ++x, d += 3) {
            const TColor32 c = PicturePixel(picture, x, y);
            d[0] = std::uint8_t(BlueOf(c));
            d[1] = std::uint8_t(GreenOf(c));
            d[2] = std::uint8_t(RedOf(c));
        }
    }
    return out;
}

TPicture DecodeDib(const std::uint8_t* info, std::size_t infoSize, const std::uint8_t* bits,
                   std::size_t bitsSize) {
    // A bitmap file around it: "BM", file size, reserved, offset of the bits.
    TBytes file = {'B', 'M'};
    PutLE32(file, std::uint32_t(14 + infoSize + bitsSize));
    PutLE32(file, 0);
    // The bits are taken to begin right after the info block, so a palette or masks must be
    // included in info.
    PutLE32(file, std::uint32_t(14 + infoSize));
    file.insert(file.end(), info, info + infoSize);
    file.insert(file.end(), bits, bits + bitsSize);
    return DecodeBmp(file);
}

} // namespace vz
