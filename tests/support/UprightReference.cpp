/*
 * Undoes each EXIF orientation 2-8 on the copy it is given, using the program's flips and quarter
 * turns. Orientation 1 and any other value return the bitmap unchanged.
 */
#include "support/UprightReference.h"

#include "imaging/effects/Rotate.h"

namespace vz::test {

TBitmap32 UprightByTurns(TBitmap32 bitmap, int orientation) {
    switch (orientation) {
    case 2:
        FlipHorizontal(bitmap);
        break;
    case 3:
        Rotate180(bitmap);
        break;
    case 4:
        FlipVertical(bitmap);
        break;
    case 5:
        // The transposed cases take a quarter turn followed by a mirror.
        Rotate90(bitmap);
        FlipHorizontal(bitmap);
        break;
    case 6:
        Rotate90(bitmap);
        break;
    case 7:
        Rotate270(bitmap);
        FlipHorizontal(bitmap);
        break;
    case 8:
        Rotate270(bitmap);
        break;
    default:
        break;
    }
    return bitmap;
}

} // namespace vz::test
