#pragma once

#include "imaging/core/Picture.h"
#include "imaging/files/ByteOrder.h"

#include <string>

namespace vz {

// Windows icons with 32-bit colour and alpha (".ICO"). Reading takes the first
// image of the file when it is an uncompressed 32-bit bitmap and declines any other
// (the caller then uses another icon reader); writing makes a one-image icon.
class TIconFormat {
public:
    // Fills `Bitmap` (32-bit with alpha) and sets `Success`; declines (Success
    // false) other icons. EImageError for an unreadable file, absurd sizes, or
    // pixel data far shorter than the header promises.
    void LoadFromFile(const std::string& fileName);
    void LoadFromBytes(const TBytes& file);

    // Writes a square picture of 16, 22, 32, 48, 64 or 128 pixels; any other size
    // raises EImageError with kInvalidIconSize and writes nothing.
    static void WriteIcon(const std::string& fileName, const TPicture& picture);
    static TBytes EncodeIcon(const TPicture& picture);

    TPicture Bitmap;
    bool Success = false;
};

inline constexpr const char* kInvalidIconSize =
    "Invalid icon size!\r\nSupported: [16,22,32,48,64,128] pixels";

} // namespace vz
