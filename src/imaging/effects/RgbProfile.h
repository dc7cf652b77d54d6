#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vz {

// The colour profile that describes `profile`'s picture once its pixels are held as
// red, green and blue, as every picture of this program is: an RGB profile is that
// profile; a greyscale profile becomes the RGB profile that gives each grey (red =
// green = blue) the same shade (its tone curve on all three channels, sRGB primaries
// around the profile connection white); any other kind (CMYK, Lab, a device link) or
// a profile that cannot be read gives an empty vector, as such a profile does not
// describe RGB pixels.
std::vector<std::uint8_t> ProfileForRgbPixels(std::span<const std::uint8_t> profile);

} // namespace vz
