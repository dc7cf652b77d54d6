#pragma once

#include "imaging/files/RawImage.h"

namespace vz {

// Rayshade MTV picture (".MTV"): "width height" in decimal on one line, a zero
// byte, then RGB pixels top down.

// Accepts the header when the byte after its line is 0; numbers that are not
// decimal integers raise EImageError.
bool ReadMtvHeader(const TBytes& file, TRawImage& raw);
TBytes MtvHeader(int width, int height);

} // namespace vz
