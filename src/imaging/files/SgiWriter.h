#pragma once

#include "imaging/core/Picture.h"
#include "imaging/files/ByteOrder.h"
#include "imaging/files/FileIO.h"

#include <string>

namespace vz {

// Uncompressed SGI image writer: a 512-byte big-endian header, then the planes red,
// green, blue (and alpha for a 32-bit picture), each from the bottom row up. A
// 24-bit picture gives three channels, a 32-bit one four; other depths raise
// EImageError("Unsupported pixel format").
TBytes EncodeSgi(const TPicture& picture);
void WriteSgi(const std::string& fileName, const TPicture& picture);

} // namespace vz
