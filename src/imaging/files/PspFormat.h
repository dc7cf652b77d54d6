#pragma once

#include "imaging/core/Picture.h"
#include "imaging/files/ByteOrder.h"

#include <string>

namespace vz {

// Paint Shop Pro images (".PSP"), file format major versions 3 (Paint Shop Pro 5)
// to 7 (Paint Shop Pro 9): a 32-byte signature and the version, then blocks marked
// "~BK\0". The general image attributes block gives the canvas, bit depth (1, 4, 8
// or 24) and compression (none, run-length or LZ77). The picture is the layer
// bank's raster layers composited bottom up (normal blending, layer opacity,
// transparency mask); when a visible layer needs what this reader cannot render
// (other blend modes, vector or adjustment layers, active layer masks) and the file
// carries a full-size composite image, that composite is taken instead.
// The result keeps the stored depth: a palette picture for opaque 1/4/8-bit
// images, 24-bit for opaque colour images, 32-bit when any pixel is transparent.
// EImageError for every truncated, inconsistent or unsupported file.
TPicture DecodePsp(const TBytes& file);
void ReadPsp(const std::string& fileName, TPicture& picture);

} // namespace vz
