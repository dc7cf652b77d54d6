#pragma once

#include "imaging/core/Picture.h"

#include <cstdint>
#include <string>

namespace vz {

// TIFF through libtiff. Reading gives the first image as a 32-bit picture with
// alpha (255 where the file has none), whatever its layout and compression.
void ReadTiff(const std::string& fileName, TPicture& picture);

// How WriteTiff treats alpha: keep the picture's depth (32-bit pictures keep alpha),
// write 24-bit RGB, or force 32-bit RGBA.
enum class TTiffAlphaMode { KeepDepth = 0, Rgb = 1, Rgba = 2 };

// Writes 8-bit RGB or RGBA (associated alpha), one row per strip, with the given
// TIFF compression code: 1 none, 5 LZW, 32773 PackBits, 32946 Deflate, 8 Adobe Deflate.
void WriteTiff(const std::string& fileName, const TPicture& picture, TTiffAlphaMode alphaMode,
               std::uint32_t compression);

} // namespace vz
