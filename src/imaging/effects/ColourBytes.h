#pragma once

#include "imaging/core/Bitmap32.h"

#include <cstdint>

namespace vz {

// The colours of 32-bit pixels as 3-byte pixels (blue, green, red) and back, for
// the operations that work on 24-bit rows of a 32-bit bitmap.

// colours[3x..3x+2] = blue, green, red of pixels[x], x < count.
void PackColours(const TColor32* pixels, int count, std::uint8_t* colours);

// out[x] = alpha of alphaFrom[x] with the colours colours[3x..3x+2], x < count.
// `out` may be `alphaFrom`.
void UnpackColours(const std::uint8_t* colours, const TColor32* alphaFrom, int count,
                   TColor32* out);

} // namespace vz
