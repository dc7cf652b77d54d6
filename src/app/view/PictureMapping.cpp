/*
 * Converts a rectangle in view pixels into picture pixels. Each edge is taken relative to the
 * top-left of the control's first layer, multiplied by the scale and rounded half-to-even into a
 * clamped int. If the control has no layers, or its first layer is not a positioned one, the
 * origin is (0, 0).
 */
#include "app/view/PictureMapping.h"

#include "app/view/CustomLayer.h"
#include "app/view/ImageView.h"
#include "imaging/core/PixelMath.h"

#include <algorithm>

namespace vz {

namespace {

// Kept well inside int so that differences of two edges cannot overflow.
int PictureEdge(double viewOffset, double scale) {
    // 2^30 bounds each edge to ±2^30, so the difference of any two edges still fits in an int.
    constexpr long long kLimit = 1LL << 30;
    return int(std::clamp(RoundHalfEven(viewOffset * scale), -kLimit, kLimit));
}

QPointF PictureLayerPosition(const TImageView& image) {
    if (image.LayerCount() == 0) return {};
    const auto* layer = dynamic_cast<const TPositionedLayer*>(&image.Layer(0));
    return layer ? layer->Location().topLeft() : QPointF();
}

} // namespace

TRect ViewToPictureRect(const QRectF& view, const TImageView& image, double scale) {
    const QPointF origin = PictureLayerPosition(image);
    return {PictureEdge(view.left() - origin.x(), scale),
            PictureEdge(view.top() - origin.y(), scale),
            PictureEdge(view.right() - origin.x(), scale),
            PictureEdge(view.bottom() - origin.y(), scale)};
}

} // namespace vz
