#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vz {

// Codec 4 of ADA entries, for three-byte pixel streams (YCbCr, YUV): every byte is
// quantised to a multiple of 3 in 1..254, bytes equal to the one a row above become 0,
// the chroma of each group of three pixels is subsampled to one value of each kind,
// and the result is one zlib stream at the default level. Lossy.

// The quantisation of one byte: nearest multiple of 3, then 255 -> 254 and 0 -> 1.
std::uint8_t QuantiseDeltaByte(std::uint8_t v);

// Codes a pixel stream whose rows are rowLength bytes long.
std::vector<std::uint8_t> EncodeDeltaCodec(std::span<const std::uint8_t> stream,
                                           std::size_t rowLength);

// Decodes coded data back into a pixel stream of at most streamSize bytes (fewer when
// the data ends early). rowLength 0 raises EImageError.
std::vector<std::uint8_t> DecodeDeltaCodec(std::span<const std::uint8_t> coded,
                                           std::size_t rowLength, std::size_t streamSize);

// Length of the subsampled stream of a pixel stream of `pixels` three-byte pixels.
std::size_t SubsampledSize(std::size_t pixels);

} // namespace vz
