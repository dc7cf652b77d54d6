/*
 * While the mode is on, an event filter on the view turns presses, moves and releases into
 * SelectionMouseDown, SelectionMouseMove and SelectionMouseUp at floored pixel positions.
 * TSelection holds the rectangle and draws the overlay. A move outside a drag moves the end point
 * and, through DetectPart, records in part_ which part lies under the mouse; the next press then
 * either drags that part or starts a new band. Drag shifts the start and end points by the mouse's
 * travel since lastPoint_.
 */
#include "app/view/ImageSelection.h"

#include "app/view/HandCursors.h"
#include "app/view/ImageView.h"

#include <QEvent>
#include <QMouseEvent>
#include <QObject>

#include <cmath>

namespace vz {

namespace {

// The pixel under the mouse.
QPoint PixelOf(const QMouseEvent& event) {
    const QPointF p = event.position();
    // Flooring keeps negative positions on the correct pixel: -0.5 gives -1, where truncation
    // would give 0.
    return QPoint(int(std::floor(p.x())), int(std::floor(p.y())));
}

} // namespace

// Takes the control's mouse events while the mode is on.
class TImageSelection::TMouseFilter : public QObject {
public:
    explicit TMouseFilter(TImageSelection& owner) : owner_(owner) {}

    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            // Presses and moves are consumed, so neither the control nor its layers see them.
            owner_.SelectionMouseDown(PixelOf(*static_cast<QMouseEvent*>(event)));
            return true;
        case QEvent::MouseMove:
            owner_.SelectionMouseMove(PixelOf(*static_cast<QMouseEvent*>(event)));
            return true;
        case QEvent::MouseButtonRelease:
            owner_.SelectionMouseUp(PixelOf(*static_cast<QMouseEvent*>(event)));
            // The control still sees the release, so a press it was tracking when
            // the mode began ends there; under the veil no layer acts on it.
            return false;
        default:
            return false;
        }
    }

private:
    TImageSelection& owner_;
};

TImageSelection::TImageSelection(TImageView& image)
    : image_(&image), filter_(std::make_unique<TMouseFilter>(*this)) {
    selection_.SetOpacity(192);
}

TImageSelection::~TImageSelection() {
    SetEnabled(false);
}

void TImageSelection::SetEnabled(bool on) {
    // Setting the same state again does nothing, and so does any call once the view has been
    // destroyed and the QPointer reads null.
    if (on == enabled_ || !image_) return;
    selection_.Reset(*image_);
    part_ = spNone;
    dragging_ = false;
    enabled_ = on;
    if (on) {
        // A new mode starts with an empty rectangle: what is veiled is what the
        // edit commands see.
        selection_.SetStartPoint(QPoint());
        selection_.SetEndPoint(QPoint());
        selection_.FinishSelection();
        image_->installEventFilter(filter_.get());
        // The current control cursor is saved before the crosshair replaces it, and switching off
        // restores it.
        savedCursor_ = image_->ControlCursor();
        image_->SetControlCursor(QCursor(Qt::CrossCursor));
        selection_.CreateOverlay(*image_);
    } else {
        image_->removeEventFilter(filter_.get());
        image_->SetControlCursor(savedCursor_);
    }
}

TSelectionPart TImageSelection::DetectPart(QPoint point) {
    // While a band is active, no part is reported and the cursor is left alone.
    if (selection_.Active()) return spNone;
    TSelectionPart found = spNone;
    // Corners are tested before edges and the inside last, so where a corner's area and an edge's
    // overlap, the corner wins.
    for (TSelectionPart part : {spTopLeft, spTopRight, spBottomLeft, spBottomRight, spLeft, spTop,
                                spRight, spBottom, spInside})
        if (selection_.IsOnPart(point, part)) {
            found = part;
            break;
        }
    if (image_) image_->SetControlCursor(CursorOfPart(found));
    return found;
}

void TImageSelection::SelectionMouseDown(QPoint point) {
    // A press on the part found by the last hover starts a drag measured from this point.
    if (part_ != spNone) {
        dragging_ = true;
        lastPoint_ = point;
        return;
    }
    // A new rubber band; a click without a drag leaves an empty rectangle there.
    selection_.SetStartPoint(point);
    selection_.SetEndPoint(point);
    if (image_) selection_.UpdateOverlay(*image_);
}

void TImageSelection::SelectionMouseMove(QPoint point) {
    if (dragging_) {
        Drag(point);
        return;
    }
    selection_.SetEndPoint(point);
    if (image_) selection_.UpdateOverlay(*image_);
    part_ = DetectPart(point);
}

void TImageSelection::Drag(QPoint point) {
    if (image_) image_->setCursor(DragHandCursor());
    selection_.SetActive(true);
    // The travel is measured from the previous event, not from the press, so lastPoint_ is
    // advanced at the end. For example, spTopRight moved from (100, 50) to (104, 47) lowers
    // start.y by 3 and raises end.x by 4.
    const int dx = point.x() - lastPoint_.x();
    const int dy = point.y() - lastPoint_.y();
    QPoint start = selection_.StartPoint();
    QPoint end = selection_.EndPoint();
    switch (part_) {
    case spLeft:
        start.rx() += dx;
        break;
    case spRight:
        end.rx() += dx;
        break;
    case spTop:
        start.ry() += dy;
        break;
    case spBottom:
        end.ry() += dy;
        break;
    case spTopLeft:
        start += QPoint(dx, dy);
        break;
    case spTopRight:
        start.ry() += dy;
        end.rx() += dx;
        break;
    case spBottomLeft:
        start.rx() += dx;
        end.ry() += dy;
        break;
    case spBottomRight:
        end += QPoint(dx, dy);
        break;
    case spInside:
        start += QPoint(dx, dy);
        end += QPoint(dx, dy);
        break;
    case spNone:
        break;
    }
    selection_.SetStartPoint(start);
    selection_.SetEndPoint(end);
    if (image_) selection_.UpdateOverlay(*image_);
    lastPoint_ = point;
}

void TImageSelection::SelectionMouseUp(QPoint) {
    const bool dragged = dragging_;
    dragging_ = false;
    // The drag state is cleared before the selection is finished, so the next move counts as
    // hovering again.
    selection_.FinishSelection();
    // The drag hand lasts as long as the button is held.
    if (dragged && image_) image_->setCursor(image_->ControlCursor());
}

} // namespace vz
