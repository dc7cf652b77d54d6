/*
 * Copies the picture and merges the frame, stretched over the copy's full area, leaving both
 * inputs unchanged.
 */
#include "imaging/effects/FrameOverlay.h"

#include "imaging/effects/EditOperations.h"

namespace vz {

TBitmap32 FramedPicture(const TBitmap32& picture, const TBitmap32& frame) {
    TBitmap32 result = picture;
    MergeStretched(frame, result, TRect{0, 0, picture.Width(), picture.Height()});
    return result;
}

} // namespace vz
