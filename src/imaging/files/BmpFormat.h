#pragma once

#include "imaging/core/Bitmap32.h"
#include "imaging/core/Picture.h"

#include <cstdint>
#include <span>
#include <string>

namespace vz {

// Windows bitmaps (".BMP", ".DIB"): core, info and V4/V5 headers, 1/4/8/16/24/32
// bits, uncompressed, bit fields, RLE8 and RLE4, bottom-up and top-down. A 32-bit
// file keeps its fourth byte, which becomes alpha.
void ReadBmp(const std::string& fileName, TPicture& picture);
TPicture DecodeBmp(std::span<const std::uint8_t> bytes);
// The file as the document's bitmap (what ReadBmp's picture becomes once widened to
// 24 or 32 bits); 24-bit and plain 32-bit rows are decoded straight into it. The
// picture returned describes the file without pixels: depth, size, palette. After an
// error the bitmap holds nothing of use.
TPicture ReadBmpInto(const std::string& fileName, TBitmap32& bitmap);
TPicture DecodeBmpInto(std::span<const std::uint8_t> bytes, TBitmap32& bitmap);

// Writes the picture in its own depth (palette formats with their palette, 15/16 bit
// as bit fields, 32-bit with the alpha in the fourth byte).
void WriteBmp(const std::string& fileName, const TPicture& picture);
// Writes a bitmap as the 24-bit (alpha dropped) or 32-bit picture of `format`
// would be written, without making that picture.
void WriteBmp(const std::string& fileName, const TBitmap32& bitmap, TPixelFormat format);

} // namespace vz
