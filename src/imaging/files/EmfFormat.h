#pragma once

#include "imaging/core/Picture.h"
#include "imaging/files/ByteOrder.h"

#include <string>

namespace vz {

// Windows enhanced metafiles (".EMF") holding bitmaps.

// Draws the bitmap records (StretchDIBits, SetDIBitsToDevice, BitBlt and
// StretchBlt with a source bitmap) on a white picture of the header's bounds and
// gives it as 24-bit. Vector drawing records are not rendered: a metafile without
// any bitmap record is refused rather than shown blank. EImageError for a damaged
// file, records beyond its end, and bounds the file cannot justify.
TPicture DecodeEmf(const TBytes& file);
void ReadEmf(const std::string& fileName, TPicture& picture);

// A metafile of three records: the header (96 dpi reference), one StretchDIBits
// with the picture as a 24-bit bitmap, end of file.
TBytes EncodeEmf(const TPicture& picture);
void WriteEmf(const std::string& fileName, const TPicture& picture);

} // namespace vz
