#pragma once

#include "imaging/core/Picture.h"
#include "imaging/files/ByteOrder.h"

#include <string>

namespace vz {

// Electronic Arts interleaved bitmap (".IFF", ".LBM"): 1 to 8 planes with the CMAP
// palette (1-bit, 4-bit or 8-bit picture) or 24 planes (24-bit picture),
// uncompressed or byte-run compressed; a mask plane is skipped.
// Errors (EImageError): "Error: No Electronic Arts IFF file!" when the file does
// not start with a FORM ILBM and its bitmap header, "IFF Panic!" when the pixel
// data runs past the end of the file; unsupported plane counts or compressions and
// absurd sizes are refused with their own messages.
void ReadIlbm(const std::string& fileName, TPicture& picture);
TPicture DecodeIlbm(const TBytes& file);

} // namespace vz
