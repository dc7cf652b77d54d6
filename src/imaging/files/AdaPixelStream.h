#pragma once

#include "imaging/core/Picture.h"
#include "imaging/files/AdaHeader.h"

#include <cstdint>
#include <span>
#include <vector>

namespace vz {

// The pixel stream of an ADA entry: the picture's pixels, rows top to bottom without
// padding, in one of the seven colour models, and its widening to 16- or 32-bit
// channels. Decoding always yields a 24-bit picture.

// Bytes per pixel of a model's stream with 8-bit channels (Paletted: the index byte).
int AdaBytesPerPixel(std::uint32_t model);
bool IsAdaModel(std::uint32_t model);

// Encodes the picture. For Paletted, an 8-bit picture keeps its palette; any other is
// first reduced to at most 256 colours with Stucki dithering.
std::vector<std::uint8_t> EncodePixelStream(const TPicture& picture, std::uint32_t model);

// Decodes width x height pixels of the model from the stream; a stream too short for
// them raises EImageError.
TPicture DecodePixelStream(std::span<const std::uint8_t> stream, std::uint32_t model, int width,
                           int height);

// Each byte v becomes 0,v (16-bit) or 0,0,v,0 (32-bit); 8 leaves the stream as it is.
std::vector<std::uint8_t> WidenChannels(std::vector<std::uint8_t> stream, int channelSize);

// Takes bits 8..15 of every 16-bit value or bits 16..23 of every 32-bit value. A stream
// one value short of `needed` bytes gets its last byte repeated.
std::vector<std::uint8_t> NarrowChannels(std::span<const std::uint8_t> stream, int channelSize,
                                         std::size_t needed);

} // namespace vz
