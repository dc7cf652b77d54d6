/*
 * Parses and builds GIMP pattern headers. The reader takes the big-endian fields at offsets 0, 4,
 * 8, 12 and 16 and the magic at 20, and sets the raw parameters. The writer lays out the same
 * fields for 3-byte RGB pixels.
 */
#include "imaging/files/GimpPattern.h"

#include "imaging/files/ByteOrder.h"

#include <cstring>

namespace vz {

bool ReadGimpPatternHeader(const TBytes& file, TRawImage& raw) {
    if (file.size() < 24) return false;
    const std::uint8_t* p = file.data();
    const std::uint32_t headerSize = GetBE32(p), version = GetBE32(p + 4);
    const std::uint32_t width = GetBE32(p + 8), height = GetBE32(p + 12);
    const std::uint32_t bytesPerPixel = GetBE32(p + 16);
    if (version != 1 || std::memcmp(p + 20, "GPAT", 4) != 0) return false;
    if (bytesPerPixel != 3 && bytesPerPixel != 1) return false;
    // Values above the signed 32-bit range are refused, since they are stored as int32_t.
    if (width > 0x7FFFFFFF || height > 0x7FFFFFFF || headerSize > 0x7FFFFFFF) return false;
    raw.Width = std::int32_t(width);
    raw.Height = std::int32_t(height);
    raw.Layout = bytesPerPixel == 3 ? TRawImage::LayoutRGB : TRawImage::LayoutGray;
    raw.Arrangement = TRawImage::Interleaved;
    raw.BottomUp = false;
    // The pixels start right after the header size, which skips the pattern name.
    raw.DataOffset = std::int32_t(headerSize);
    return true;
}

TBytes GimpPatternHeader(int width, int height) {
    TBytes out;
    PutBE32(out, kGimpPatternDataOffset);
    PutBE32(out, 1);
    PutBE32(out, std::uint32_t(width));
    PutBE32(out, std::uint32_t(height));
    PutBE32(out, 3);
    // Five 4-byte values, then these 19 characters, give 39 bytes before the terminating zero.
    const char* tail = "GPATVistello Zavo 6";
    out.insert(out.end(), tail, tail + std::strlen(tail) + 1); // the zero byte is overwritten
    return out;
}

} // namespace vz
