#pragma once

#include <cstdint>
#include <vector>

namespace vz {

// The colour profile the desktop set for the screen: on X11 the _ICC_PROFILE
// property of the root window (the convention colour managers follow). Empty on
// other window systems, when no profile is set, or when the property is not a
// plausible profile; the screen is then taken as sRGB.
std::vector<std::uint8_t> DisplayIccProfile();

} // namespace vz
