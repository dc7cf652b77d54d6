#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vz {

// Largest embedded colour profile a reader keeps. Real profiles, even those with
// big lookup tables, stay well below; anything larger is treated as damage.
constexpr std::size_t kMaxIccProfileBytes = std::size_t(4) << 20;

// `bytes` when they can be an ICC profile: at least a whole header, no larger than
// kMaxIccProfileBytes, the "acsp" signature in place and the header's size field
// equal to the bytes' length. Anything else gives an empty vector, so that a broken
// profile is ignored rather than failing the picture.
std::vector<std::uint8_t> CheckedIccProfile(std::span<const std::uint8_t> bytes);

// The checked profile of a WebP file's ICCP chunk; empty when the file has none
// or is not a RIFF WebP container.
std::vector<std::uint8_t> IccProfileOfWebp(std::span<const std::uint8_t> bytes);

} // namespace vz
