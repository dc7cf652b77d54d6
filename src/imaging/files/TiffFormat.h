#pragma once

#include "imaging/core/Picture.h"
#include "imaging/files/ByteOrder.h"

#include <cstdint>
#include <string>

namespace vz {

// TIFF through libtiff. Reading gives the first image as a 32-bit picture with
// alpha (255 where the file has none), whatever its layout and compression.
void ReadTiff(const std::string& fileName, TPicture& picture);

// The checks ReadTiff makes before decoding, on a file in memory that another
// reader will decode: EImageError for a first picture beyond the size limits
// ("Image too large") or larger than its data could be. A file the library cannot
// open at all is left to that reader.
void CheckTiffHeader(const TBytes& bytes);

// How WriteTiff treats alpha: keep the picture's depth (32-bit pictures keep alpha),
// write 24-bit RGB, or force 32-bit RGBA.
enum class TTiffAlphaMode { KeepDepth = 0, Rgb = 1, Rgba = 2 };

// Writes 8-bit RGB or RGBA (associated alpha), one row per strip, with the given
// TIFF compression code: 1 none, 5 LZW, 32773 PackBits, 32946 Deflate, 8 Adobe Deflate.
void WriteTiff(const std::string& fileName, const TPicture& picture, TTiffAlphaMode alphaMode,
               std::uint32_t compression);

} // namespace vz
