/*
 * Implements a rectangle the mouse moves and sizes. DragAt sorts a point into a corner handle, a
 * side-middle handle, the interior or nothing, and that one answer drives the hit test, the cursor
 * and what a left-button drag does. MouseDown saves that answer, the press point and the starting
 * location. Each move with the left button held rebuilds the location from those three through
 * DraggedLocation, so the rectangle follows the total displacement rather than adding up per-move
 * steps. SetLocation passes every new location on to the bound child layer, and Paint draws the
 * handles on the same centres DragAt tests.
 */
#include "app/view/RubberbandLayer.h"

#include "app/view/ImageView.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vz {

void TRubberbandLayer::SetHandles(unsigned handles) {
    handles_ = handles;
    Changed();
}

void TRubberbandLayer::SetChildLayer(TPositionedLayer* child) {
    child_ = child;
    // The child is moved to the band's current location at once, so the two agree before any drag.
    if (child_) child_->SetLocation(Location());
}

void TRubberbandLayer::SetHandleSize(int size) {
    // Sizes below 1 become 1, so a handle is always at least 3 pixels square (2 * 1 + 1).
    handleSize_ = std::max(size, 1);
    Changed();
}

void TRubberbandLayer::SetFrameColor(const QColor& color) {
    frameColor_ = color;
    Changed();
}

void TRubberbandLayer::SetHandleFill(const QColor& color) {
    handleFill_ = color;
    Changed();
}

void TRubberbandLayer::SetMinSize(double width, double height) {
    // Negative minimums become 0; with a zero minimum an edge can be dragged right onto the
    // opposite one, giving an empty rectangle.
    minWidth_ = std::max(width, 0.0);
    minHeight_ = std::max(height, 0.0);
}

void TRubberbandLayer::SetLocation(const QRectF& location) {
    TPositionedLayer::SetLocation(location);
    if (child_) child_->SetLocation(location);
}

QRectF TRubberbandLayer::HandleRect(QPointF centre) const {
    const double s = handleSize_;
    // A square 2 * size + 1 wide centred on the point: with the default size 3 it is 7 pixels wide
    // and starts 3 left of and 3 above the centre.
    return QRectF(centre.x() - s, centre.y() - s, 2 * s + 1, 2 * s + 1);
}

TRubberbandLayer::TDrag TRubberbandLayer::DragAt(QPointF p) const {
    const QRectF r = Location();
    const double midX = (r.left() + r.right()) / 2;
    const double midY = (r.top() + r.bottom()) / 2;
    // Corners are tested before side middles, and handles before the interior, so where handles
    // overlap on a small rectangle the corner wins.
    if (handles_ & rhCorners) {
        if (HandleRect(r.topLeft()).contains(p)) return TDrag::TopLeft;
        if (HandleRect(r.topRight()).contains(p)) return TDrag::TopRight;
        if (HandleRect(r.bottomLeft()).contains(p)) return TDrag::BottomLeft;
        if (HandleRect(r.bottomRight()).contains(p)) return TDrag::BottomRight;
    }
    if (handles_ & rhSides) {
        if (HandleRect({midX, r.top()}).contains(p)) return TDrag::Top;
        if (HandleRect({midX, r.bottom()}).contains(p)) return TDrag::Bottom;
        if (HandleRect({r.left(), midY}).contains(p)) return TDrag::Left;
        if (HandleRect({r.right(), midY}).contains(p)) return TDrag::Right;
    }
    // The interior counts only with rhCenter; whether the point is inside is left to the base
    // class's hit test.
    if ((handles_ & rhCenter) && TPositionedLayer::HitTest(p)) return TDrag::Move;
    return TDrag::None;
}

bool TRubberbandLayer::HitTest(QPointF point) const {
    // The layer is hit only on a handle or, with rhCenter, inside, so presses anywhere else reach
    // the layers below.
    return DragAt(point) != TDrag::None;
}

std::optional<QCursor> TRubberbandLayer::CursorAt(QPointF point) const {
    switch (DragAt(point)) {
    case TDrag::TopLeft:
    case TDrag::BottomRight:
        return QCursor(Qt::SizeFDiagCursor);
    case TDrag::TopRight:
    case TDrag::BottomLeft:
        return QCursor(Qt::SizeBDiagCursor);
    case TDrag::Left:
    case TDrag::Right:
        return QCursor(Qt::SizeHorCursor);
    case TDrag::Top:
    case TDrag::Bottom:
        return QCursor(Qt::SizeVerCursor);
    // Move and None ask for no cursor, leaving the choice to the control.
    default:
        return std::nullopt;
    }
}

QRectF TRubberbandLayer::DraggedLocation(QPointF point) const {
    const QPointF d = point - dragStart_;
    QRectF r = startLocation_;
    // A move shifts the whole start rectangle by the displacement, and its size stays as it was.
    if (drag_ == TDrag::Move) return r.translated(d);
    const bool left = drag_ == TDrag::Left || drag_ == TDrag::TopLeft || drag_ == TDrag::BottomLeft;
    const bool right =
        drag_ == TDrag::Right || drag_ == TDrag::TopRight || drag_ == TDrag::BottomRight;
    const bool top = drag_ == TDrag::Top || drag_ == TDrag::TopLeft || drag_ == TDrag::TopRight;
    const bool bottom =
        drag_ == TDrag::Bottom || drag_ == TDrag::BottomLeft || drag_ == TDrag::BottomRight;
    // Each dragged edge moves by the displacement but stops the minimum size short of the opposite
    // edge. Example: left 10, right 50, minimum width 1, handle dragged 60 to the right: min(70,
    // 49) gives left 49 and a width of 1.
    if (left) r.setLeft(std::min(r.left() + d.x(), r.right() - minWidth_));
    if (right) r.setRight(std::max(r.right() + d.x(), r.left() + minWidth_));
    if (top) r.setTop(std::min(r.top() + d.y(), r.bottom() - minHeight_));
    if (bottom) r.setBottom(std::max(r.bottom() + d.y(), r.top() + minHeight_));
    return r;
}

void TRubberbandLayer::MouseDown(QMouseEvent& event) {
    if (event.button() == Qt::LeftButton) {
        drag_ = DragAt(event.position());
        dragStart_ = event.position();
        // The press point and start location are kept, so every move is measured from the press
        // and not from the previous move.
        startLocation_ = Location();
    }
    TCustomLayer::MouseDown(event);
}

void TRubberbandLayer::MouseMove(QMouseEvent& event) {
    // Moves without the left button only reach the base class, so hovering never changes the
    // rectangle.
    if (drag_ != TDrag::None && (event.buttons() & Qt::LeftButton)) {
        SetLocation(DraggedLocation(event.position()));
        if (OnResizing) OnResizing(*this);
    }
    TCustomLayer::MouseMove(event);
}

void TRubberbandLayer::MouseUp(QMouseEvent& event) {
    if (event.button() == Qt::LeftButton) drag_ = TDrag::None;
    TCustomLayer::MouseUp(event);
}

void TRubberbandLayer::Paint(QPainter& painter, const QRect&) {
    // With only rhCenter set there is nothing to draw.
    if (!(handles_ & (rhFrame | rhCorners | rhSides))) return;
    const QRectF r = Location();
    painter.save();
    // With antialiasing off, the one-pixel lines are drawn without blended edges.
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (handles_ & rhFrame) {
        // Black and white dashes stay visible on any picture.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::white, 1));
        // Shrinking by one puts the outline on the rectangle's last column and row instead of one
        // pixel past them.
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        painter.setPen(QPen(frameColor_, 1, Qt::DashLine));
        painter.drawRect(r.adjusted(0, 0, -1, -1));
    }
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(handleFill_);
    const double midX = (r.left() + r.right()) / 2;
    const double midY = (r.top() + r.bottom()) / 2;
    // The same one-pixel shrink makes each drawn handle exactly cover the square DragAt tests.
    auto handle = [&](QPointF c) { painter.drawRect(HandleRect(c).adjusted(0, 0, -1, -1)); };
    if (handles_ & rhCorners) {
        handle(r.topLeft());
        handle(r.topRight());
        handle(r.bottomLeft());
        handle(r.bottomRight());
    }
    if (handles_ & rhSides) {
        handle({midX, r.top()});
        handle({midX, r.bottom()});
        handle({r.left(), midY});
        handle({r.right(), midY});
    }
    painter.restore();
}

} // namespace vz
