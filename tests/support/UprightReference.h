#pragma once

// What an EXIF orientation's upright picture is, made with the quarter turns and
// mirrors the program already had, to check the orientation code against.

#include "imaging/core/Bitmap32.h"

namespace vz::test {

// `bitmap` as stored with the tag `orientation` (1-8), turned upright.
TBitmap32 UprightByTurns(TBitmap32 bitmap, int orientation);

} // namespace vz::test
