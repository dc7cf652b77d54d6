#pragma once

#include "imaging/core/ImageError.h"
#include "imaging/files/ImagePluginAbi.h"

#include <cstddef>
#include <cstdint>

namespace vz::plugin {

// The camera RAW extensions, as a dialog filter.
const char* RawLoadFilter();

// Largest memory LibRaw may take for the raw data of one file; a file that needs
// more fails instead of exhausting the machine.
constexpr unsigned kRawMemoryLimitMb = 1024;

// Decodes a camera RAW file in memory at full size: demosaiced, with the camera's
// white balance, in sRGB, 8 bits a sample, into a new 24-bit record. Returns a
// plug-in result code; the pixels are released by FreePixels.
// `memoryLimitMb` bounds LibRaw's raw data buffers; pictures of more than
// `maxPixels` are refused as too large.
std::int32_t DecodeRaw(const std::uint8_t* data, std::size_t size, TImageContainer& image,
                       unsigned memoryLimitMb = kRawMemoryLimitMb,
                       long long maxPixels = kMaxImagePixels);

// The camera's embedded preview when its longer side reaches `minSide` (a JPEG
// preview is decoded at the smallest scale that does), turned as the camera was
// held, as a new 24-bit record; kBadFormat when the file has no such preview.
std::int32_t DecodeRawPreview(const std::uint8_t* data, std::size_t size, int minSide,
                              TImageContainer& image, long long maxPixels = kMaxImagePixels);

// The file by its name, read by LibRaw itself (no copy of the whole file):
// the preview when `thumbnailSide` is above 0 and the preview reaches it, else
// the full decode; kCannotOpen when the file cannot be opened.
std::int32_t DecodeRawFile(const char* fileName, int thumbnailSide, TImageContainer& image);

} // namespace vz::plugin
