#pragma once

#include "imaging/core/Bitmap32.h"
#include "imaging/core/Picture.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vz {

// JPEG/JFIF through libjpeg. Colour files decode to 24-bit, greyscale files to an
// 8-bit picture with a grey palette.
void ReadJpeg(const std::string& fileName, TPicture& picture);
TPicture DecodeJpeg(std::span<const std::uint8_t> bytes);
// The same pixels decoded straight into the bitmap (opaque); the picture returned is
// what ReadJpeg would give without its pixels: depth, size, palette and profile.
// After an error the bitmap holds nothing of use.
// Given an EXIF orientation other than 1, the bitmap comes out upright (turned band by
// band while decoding); the picture returned still describes the stored rows.
TPicture ReadJpegInto(const std::string& fileName, TBitmap32& bitmap, int orientation = 1);
TPicture DecodeJpegInto(std::span<const std::uint8_t> bytes, TBitmap32& bitmap,
                        int orientation = 1);

// Encodes a picture of any depth (alpha is dropped) or a bitmap as a colour JPEG
// with quality 0..100 and optionally progressive.
std::vector<std::uint8_t> EncodeJpeg(const TPicture& picture, int quality, bool progressive);
std::vector<std::uint8_t> EncodeJpeg(const TBitmap32& bitmap, int quality, bool progressive);

void WriteJpeg(const std::string& fileName, const TPicture& picture, int quality, bool progressive);

// Refuses, with EImageError, a picture size beyond the program's limits or one the
// file is too small to hold: the reader and the thumbnail maker call it with the
// header's size before libjpeg allocates anything for the picture.
void CheckJpegJustified(std::uint32_t width, std::uint32_t height, bool arithmeticCoded,
                        std::size_t fileBytes);

} // namespace vz
