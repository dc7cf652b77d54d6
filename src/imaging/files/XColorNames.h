#pragma once

#include "imaging/core/Bitmap32.h"

#include <optional>
#include <string>

namespace vz {

// The X Window System's named colours ("snow", "navajo white", "navajowhite",
// "gray0".."gray100", "grey" spellings...), plus "none" and "none s none" as black.
// The name must already be lower case and trimmed; nothing for an unknown name.
std::optional<TColor32> XColorByName(const std::string& lowerName);

} // namespace vz
