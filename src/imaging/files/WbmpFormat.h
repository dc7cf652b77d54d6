#pragma once

#include "imaging/core/Picture.h"
#include "imaging/files/ByteOrder.h"

#include <string>

namespace vz {

// WAP bitmap, type 0 (".WBMP"): a 1-bit picture, set bits light.

// Reads into a 1-bit picture (palette black, white). False, picture unchanged, for a
// bad header (type not 0, zero width or height); EImageError for an unreadable
// file, absurd sizes and pixel data far shorter than the header promises. Data cut
// short a little loads partly.
bool ReadWbmp(const std::string& fileName, TPicture& picture);
bool DecodeWbmp(const TBytes& file, TPicture& picture);

// Writes the picture's brightness as an ordered pattern of light and dark pixels;
// false (nothing written) for an empty picture.
bool WriteWbmp(const TPicture& picture, const std::string& fileName);
TBytes EncodeWbmp(const TPicture& picture);

} // namespace vz
