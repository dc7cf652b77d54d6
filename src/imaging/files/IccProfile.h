#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

struct jpeg_decompress_struct;

namespace vz {

// Largest embedded colour profile a reader keeps. Real profiles, even those with
// big lookup tables, stay well below; anything larger is treated as damage.
constexpr std::size_t kMaxIccProfileBytes = std::size_t(4) << 20;

// `bytes` when they can be an ICC profile: at least a whole header, no larger than
// kMaxIccProfileBytes, the "acsp" signature in place and the header's size field
// equal to the bytes' length. Anything else gives an empty vector, so that a broken
// profile is ignored rather than failing the picture.
std::vector<std::uint8_t> CheckedIccProfile(std::span<const std::uint8_t> bytes);

// Asks libjpeg to keep the APP2 segments that carry a profile; call before the
// header is read.
void KeepJpegIccSegments(jpeg_decompress_struct& info);
// The checked profile of those segments (a large one is split over several);
// empty when there is none or it is damaged.
std::vector<std::uint8_t> JpegIccProfile(jpeg_decompress_struct& info);

// The checked profile of a WebP file's ICCP chunk; empty when the file has none
// or is not a RIFF WebP container.
std::vector<std::uint8_t> IccProfileOfWebp(std::span<const std::uint8_t> bytes);

} // namespace vz
