#pragma once

#include "imaging/core/Picture.h"

namespace vz {

// Reduces a picture to an 8-bit picture of at most 256 colours. A picture with 256
// colours or fewer keeps them exactly; otherwise the palette is chosen by median cut
// (splitting the colour box with the largest squared error) refined by k-means, and
// the pixels are mapped with Stucki error diffusion.
TPicture QuantizeTo256Colors(const TPicture& source);

} // namespace vz
