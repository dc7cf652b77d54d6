/*
 * Converts any picture to 24 bits by reading each pixel as a 32-bit colour and storing it as blue,
 * green, red bytes; 24-bit and empty pictures are returned as copies.
 */
#include "imaging/files/Picture24.h"

namespace vz {

TPicture Picture24Of(const TPicture& picture) {
    if (picture.PixelFormat == TPixelFormat::Bit24 || picture.Empty()) return picture;
    TPicture out;
    out.SetSize(TPixelFormat::Bit24, picture.Width, picture.Height);
    for (int y = 0; y < picture.Height; ++y) {
        std::uint8_t* d = out.ScanLine(y);
        for (int x = 0; x < picture.Width; ++x, d += 3) {
            const TColor32 c = PicturePixel(picture, x, y);
            d[0] = std::uint8_t(BlueOf(c));
            d[1] = std::uint8_t(GreenOf(c));
            d[2] = std::uint8_t(RedOf(c));
        }
    }
    return out;
}

} // namespace vz
