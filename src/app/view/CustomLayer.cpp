/*
 * Default behaviour shared by layers: visibility and position changes ask the owning view to
 * repaint only when the value really changes, and the mouse hooks just call the bound handlers. By
 * default a layer asks for no cursor of its own.
 */
#include "app/view/CustomLayer.h"

#include "app/view/ImageView.h"

namespace vz {

void TCustomLayer::SetVisible(bool visible) {
    if (visible_ == visible) return;
    visible_ = visible;
    Changed();
}

std::optional<QCursor> TCustomLayer::CursorAt(QPointF) const {
    return std::nullopt;
}

void TCustomLayer::MouseDown(QMouseEvent& event) {
    if (OnMouseDown) OnMouseDown(*this, event);
}

void TCustomLayer::MouseMove(QMouseEvent& event) {
    if (OnMouseMove) OnMouseMove(*this, event);
}

void TCustomLayer::MouseUp(QMouseEvent& event) {
    if (OnMouseUp) OnMouseUp(*this, event);
}

void TCustomLayer::Changed() {
    owner_.Changed();
}

void TPositionedLayer::SetLocation(const QRectF& location) {
    if (location_ == location) return;
    location_ = location;
    Changed();
}

bool TPositionedLayer::HitTest(QPointF point) const {
    // Right and bottom edges are excluded: for a 10x10 location at (0, 0), x = 10 misses.
    return point.x() >= location_.left() && point.x() < location_.right() &&
           point.y() >= location_.top() && point.y() < location_.bottom();
}

} // namespace vz
