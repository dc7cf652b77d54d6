#pragma once

#include "imaging/files/RawImage.h"

namespace vz {

// GIMP pattern (".PAT"): six 32-bit big-endian values (header size, version 1,
// width, height, bytes per pixel, magic "GPAT"), the pattern name, then the pixels.

// Accepts version 1 with the magic and 3 (RGB) or 1 (grey) bytes per pixel and sets
// the raw parameters; false for any other header.
bool ReadGimpPatternHeader(const TBytes& file, TRawImage& raw);

// The 39-byte header this program writes; the pixels start at offset 39.
TBytes GimpPatternHeader(int width, int height);
constexpr int kGimpPatternDataOffset = 39;

} // namespace vz
