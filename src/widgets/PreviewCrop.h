#pragma once

#include "imaging/core/Bitmap32.h"

namespace vz {

// The crop the effect dialogs preview: `canvas` keeps its size, is cleared to
// transparent white (alpha 0, red, green and blue 255) and receives the pixels of
// `image` placed with its top-left corner at (left, top). Over a fully transparent
// canvas, drawing with blending leaves each image pixel exactly as it is, so the part
// of the image inside the canvas is copied unchanged, alpha included. Only that part
// is visited: the cost follows the canvas, not the picture.
void DrawPreviewCrop(TBitmap32& canvas, const TBitmap32& image, int left, int top);

} // namespace vz
