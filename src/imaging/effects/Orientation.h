#pragma once

#include "imaging/core/Bitmap32.h"
#include "imaging/core/Picture.h"

namespace vz {

// The EXIF orientation of a picture: how its stored rows must be turned and
// mirrored to stand upright. 1 is upright already; 2 mirrored left to right; 3 turned
// half round; 4 mirrored top to bottom; 5 mirrored along the main diagonal; 6 needs a
// quarter turn clockwise; 7 mirrored along the other diagonal; 8 needs a quarter turn
// anticlockwise. Any other value is treated as 1.
bool IsValidOrientation(int orientation);
// True for the orientations that exchange width and height (5 to 8).
bool OrientationSwapsSides(int orientation);

// Turns the stored pixels upright; exact pixel moves, alpha kept.
void OrientBitmap(TBitmap32& bitmap, int orientation);
// The same for a 24- or 32-bit picture; other formats raise EImageError.
void OrientPicture(TPicture& picture, int orientation);

} // namespace vz
