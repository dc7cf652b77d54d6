#pragma once

#include "imaging/core/Picture.h"
#include "imaging/files/ByteOrder.h"

#include <string>

namespace vz {

// Windows metafile (".WMF") with the picture embedded as a 24-bit bitmap: the
// placeable header (96 units per inch), the metafile header, the window origin and
// extent, one StretchDIB record and the end record. Sides above 32767 pixels
// cannot be expressed and raise EImageError.
TBytes EncodeWmf(const TPicture& picture);
void WriteWmf(const std::string& fileName, const TPicture& picture);

} // namespace vz
