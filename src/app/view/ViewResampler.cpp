#include "app/view/ViewResampler.h"

#include "imaging/effects/Resampler.h"

#include <algorithm>

namespace vz {

TBitmap32 ScaleRegion(const TBitmap32& source, int fullWidth, int fullHeight,
                      const TViewRect& region) {
    const int left = std::max(region.Left, 0);
    const int top = std::max(region.Top, 0);
    const int right = std::min(region.Right, fullWidth);
    const int bottom = std::min(region.Bottom, fullHeight);
    if (source.Empty() || right <= left || bottom <= top) return {};
    // The whole picture is stretched onto a destination placed so that only the
    // region falls inside it; the resampler computes just that part.
    TBitmap32 part(right - left, bottom - top);
    ResampleRect(source, {0.0, 0.0, double(source.Width()), double(source.Height())}, part,
                 {-left, -top, fullWidth - left, fullHeight - top}, TResizeFilter::Lanczos);
    return part;
}

} // namespace vz
