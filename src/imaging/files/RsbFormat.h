#pragma once

#include "imaging/core/Picture.h"
#include "imaging/files/ByteOrder.h"

#include <string>

namespace vz {

// Red Storm bitmap (".RSB"): 16-bit little-endian pixels with the channel bit
// counts given in the header, blue in the lowest bits.

// Reads into a 24-bit picture, each channel shifted up to 8 bits (low bits zero).
// EImageError "Unsuported format or version!" for a version above 1 or channel bit
// counts that do not fit 16 bits, and for absurd sizes or pixel data far shorter
// than promised; data cut short a little loads partly.
void ReadRsb(const std::string& fileName, TPicture& picture);
TPicture DecodeRsb(const TBytes& file);

// Writes version 1 with 5-6-5 bits per pixel.
void WriteRsb(const std::string& fileName, const TPicture& picture);
TBytes EncodeRsb(const TPicture& picture);

} // namespace vz
