#pragma once

#include "imaging/core/Bitmap32.h"

namespace vz {

// Laying a picture frame over a picture. The whole frame is stretched to the
// picture's size, each direction on its own (the frame's proportions are not kept),
// resampled with the Lanczos filter and merged over the picture (MergeColor): where
// the frame is transparent the picture stays as it was, where the picture is
// transparent the frame's colour comes through. The result always has the picture's
// size; the picture itself is never changed, so laying another frame over the same
// picture never shows the first one. An empty frame or picture gives the picture.
TBitmap32 FramedPicture(const TBitmap32& picture, const TBitmap32& frame);

} // namespace vz
