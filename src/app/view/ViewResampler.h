#pragma once

#include "app/view/ViewGeometry.h"
#include "imaging/core/Bitmap32.h"

namespace vz {

// The one place where the view scales a picture: `source` scaled to fullWidth x
// fullHeight with the Lanczos filter, of which only the pixels inside `region`
// (coordinates of the scaled picture, clipped to it) are computed and returned. A
// region that misses the scaled picture gives an empty bitmap.
TBitmap32 ScaleRegion(const TBitmap32& source, int fullWidth, int fullHeight,
                      const TViewRect& region);

} // namespace vz
