#pragma once

#include "imaging/files/ByteOrder.h"

#include <string>

namespace vz {

// Checks what a file's header promises before the general image library
// (MagickBridge.h) sees the file: the library trusts a header's sizes and lengths
// and allocates (and loops) by them, so a small file with a lying header could cost
// gigabytes and minutes. For the coder the file goes to, a picture beyond the
// program's limits raises EImageError("Image too large"), and data or sections the
// file cannot hold raise EImageError("<coder> image: file is truncated"). A header
// the library will refuse anyway (a wrong signature) is left to the library.
void CheckHeaderForMagick(const TBytes& bytes, const std::string& coder);

} // namespace vz
