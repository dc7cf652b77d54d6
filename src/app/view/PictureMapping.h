#pragma once

#include "imaging/effects/Resampler.h"

#include <QRectF>

namespace vz {

class TImageView;

// A rectangle of view pixels in picture pixels: its edges less the position of the
// view's first layer (the picture's), times `scale` (picture pixels per view pixel),
// rounded half-to-even and kept well inside int; not clipped.
TRect ViewToPictureRect(const QRectF& view, const TImageView& image, double scale);

} // namespace vz
