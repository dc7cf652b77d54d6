/*
 * Writes and reads the clipboard alpha block. Encoding emits the little-endian pixel count and one
 * alpha byte per pixel in bitmap order. Decoding checks that count against the destination before
 * overwriting only the alpha of each pixel.
 */
#include "imaging/files/AlphaChannelBlock.h"

namespace vz {

const char* const kAlphaCountMismatchMessage =
    "Alpha count does not match Bitmap pixel count, PasteBitmap32FromClipboard(const Dest: "
    "TBitmap32); (EG_ClipboardBitmap32, line 128)";

std::vector<std::uint8_t> EncodeAlphaChannel(const TBitmap32& bitmap) {
    const std::size_t count = std::size_t(bitmap.Width()) * std::size_t(bitmap.Height());
    std::vector<std::uint8_t> block;
    block.reserve(4 + count);
    for (int i = 0; i < 4; ++i)
        block.push_back(std::uint8_t(count >> (8 * i)));
    const TColor32* pixels = bitmap.Bits();
    for (std::size_t i = 0; i < count; ++i)
        block.push_back(std::uint8_t(AlphaOf(pixels[i])));
    return block;
}

void DecodeAlphaChannel(std::span<const std::uint8_t> block, TBitmap32& dest) {
    const std::size_t pixelCount = std::size_t(dest.Width()) * std::size_t(dest.Height());
    if (block.size() < 4) throw EAlphaBlockError(kAlphaCountMismatchMessage);
    std::uint32_t count = 0;
    for (int i = 0; i < 4; ++i)
        count |= std::uint32_t(block[i]) << (8 * i);
    // A block shorter than its own count would be read past its end.
    if (count != pixelCount || block.size() - 4 < count)
        throw EAlphaBlockError(kAlphaCountMismatchMessage);
    // An empty block for an empty bitmap is accepted and changes nothing.
    if (count == 0) return;
    TColor32* pixels = dest.Bits();
    for (std::size_t i = 0; i < count; ++i)
        pixels[i] = WithAlpha(pixels[i], block[4 + i]);
}

} // namespace vz
