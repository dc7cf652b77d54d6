#pragma once

#include "imaging/core/Picture.h"

namespace vz {

// A 24-bit copy of any picture (alpha dropped, palettes resolved).
TPicture Picture24Of(const TPicture& picture);

} // namespace vz
