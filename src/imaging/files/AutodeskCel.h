#pragma once

#include "imaging/core/Picture.h"
#include "imaging/files/ByteOrder.h"

#include <string>

namespace vz {

// Autodesk Animator cels and pictures (".CEL", ".PIC"): a 32-byte little-endian
// header (magic 0x9119, width, height, x and y offset, 8 bits per pixel,
// compression 0, image size), a 256-entry palette of 6-bit red, green, blue
// values, then one byte per pixel, rows top down. Gives an 8-bit palette picture.
// EImageError for another magic, depth or compression, absurd sizes and pixel data
// far shorter than the header promises; data cut short a little loads partly.
TPicture DecodeAutodeskCel(const TBytes& file);
void ReadAutodeskCel(const std::string& fileName, TPicture& picture);

} // namespace vz
