#pragma once

#include "imaging/core/Bitmap32.h"
#include "imaging/core/Picture.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vz {

// JPEG/JFIF through libjpeg. Colour files decode to 24-bit, greyscale files to an
// 8-bit picture with a grey palette.
void ReadJpeg(const std::string& fileName, TPicture& picture);
TPicture DecodeJpeg(std::span<const std::uint8_t> bytes);

// Encodes a picture of any depth (alpha is dropped) or a bitmap as a colour JPEG
// with quality 0..100 and optionally progressive.
std::vector<std::uint8_t> EncodeJpeg(const TPicture& picture, int quality, bool progressive);
std::vector<std::uint8_t> EncodeJpeg(const TBitmap32& bitmap, int quality, bool progressive);

void WriteJpeg(const std::string& fileName, const TPicture& picture, int quality, bool progressive);

} // namespace vz
