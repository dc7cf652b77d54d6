#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vz {

// The WebP file `file` with `profile` as its colour profile (ICCP chunk), put in and
// the container's flags set by libwebp's muxer, every other chunk kept. Raises
// EImageError when the muxer cannot take the file apart or put it together.
std::vector<std::uint8_t> WebpWithIccProfile(std::span<const std::uint8_t> file,
                                             std::span<const std::uint8_t> profile);

} // namespace vz
