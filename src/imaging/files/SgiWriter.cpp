/*
 * Encodes a 24- or 32-bit picture as uncompressed SGI. It builds a 512-byte header and then
 * appends one plane per channel, each plane running from the bottom row up.
 */
#include "imaging/files/SgiWriter.h"

#include "imaging/core/ImageError.h"
#include "imaging/files/ByteOrder.h"
#include "imaging/files/FileIO.h"

namespace vz {

TBytes EncodeSgi(const TPicture& picture) {
    int channels = 0;
    if (picture.PixelFormat == TPixelFormat::Bit24) channels = 3;
    if (picture.PixelFormat == TPixelFormat::Bit32) channels = 4;
    if (channels == 0 || picture.Empty()) throw EImageError("Unsupported pixel format");
    // The header holds width and height as 16-bit fields, so larger sides are refused.
    if (picture.Width > 0xFFFF || picture.Height > 0xFFFF) throw EImageError("Image too large");

    TBytes out;
    // Room for the padded header plus every plane.
    out.reserve(512 + std::size_t(picture.Width) * picture.Height * channels);
    PutBE16(out, 474);
    out.push_back(0); // uncompressed
    out.push_back(1); // bytes per channel
    PutBE16(out, 3);
    PutBE16(out, unsigned(picture.Width));
    PutBE16(out, unsigned(picture.Height));
    PutBE16(out, unsigned(channels));
    // The pixel value range is 0 to 255.
    PutBE32(out, 0);
    PutBE32(out, 255);
    // Zero-pads the header out to its full 512 bytes, so the planes always start at byte 512.
    out.resize(512, 0); // dummy, name, colour map type 0 and the reserved bytes

    // Picture rows hold blue, green, red (then alpha), so red is byte 2. The channel count doubles
    // as bytes per pixel, which is 3 or 4.
    static constexpr int kSourceByte[4] = {2, 1, 0, 3}; // red, green, blue, alpha
    for (int c = 0; c < channels; ++c) {
        for (int y = picture.Height - 1; y >= 0; --y) {
            const std::uint8_t* row = picture.ScanLine(y);
            for (int x = 0; x < picture.Width; ++x)
                out.push_back(row[x * channels + kSourceByte[c]]);
        }
    }
    return out;
}

void WriteSgi(const std::string& fileName, const TPicture& picture) {
    RefuseEmptyPicture(picture);
    WriteFileBytes(fileName, EncodeSgi(picture));
}

} // namespace vz
