#pragma once

#include "imaging/core/Picture.h"
#include "imaging/files/ByteOrder.h"

#include <string>

namespace vz {

// HIPS image sequences (".HIPS"), the classic header: text lines with the original
// name, sequence name, frame count, date, rows, columns, bits per pixel, bit
// packing and pixel format, then the history and description lines up to a line
// ".", then the frames. The first frame is read: byte pixels (format 0) as 8-bit
// grey, RGB (35), RGBZ (36), BGR (41) and BGRZ (42) bytes as 24-bit.
// EImageError for other headers and formats, absurd sizes and pixel data far
// shorter than the header promises; data cut short a little loads partly.
TPicture DecodeHips(const TBytes& file);
void ReadHips(const std::string& fileName, TPicture& picture);

} // namespace vz
