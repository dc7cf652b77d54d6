#pragma once

#include "imaging/files/ByteOrder.h"
#include "imaging/files/FileIO.h"

namespace vz {

// Header of the uncompressed 8-bit RGB Photoshop document (".PSD") this program
// writes: the file header, no colour mode data, three image resources (150 dpi
// resolution and two fixed blocks), no layers, compression 0. Three planes red,
// green, blue follow at offset 110.
TBytes PhotoshopHeader(int width, int height);
constexpr int kPhotoshopDataOffset = 110;

} // namespace vz
