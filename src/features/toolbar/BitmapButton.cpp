/*
 * Implements a picture button that tracks the mouse as a visual state and paints the matching
 * picture of the image list. Mouse handlers emit signals and switch state. In automatic drag mode,
 * a left press only arms a drag. Moving past the drag distance starts it, and the cursor follows
 * FindDragTarget. Release ends it through EndDrag and DropOnTarget. The custom control-drag events
 * are answered in event through the OnDragOver and OnDragDrop signals.
 */
#include "features/toolbar/BitmapButton.h"

#include "features/toolbar/ControlDrag.h"
#include "features/toolbar/ToolbarImageList.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace vz {

TBitmapButton::TBitmapButton(QWidget* parent) : QWidget(parent) {
    resize(48, 47);
}

void TBitmapButton::SetHint(const QString& hint) {
    hint_ = hint;
    // Both setters write the tool tip, so it holds the hint exactly while showHint_ is on.
    setToolTip(showHint_ ? hint_ : QString());
}

void TBitmapButton::SetShowHint(bool on) {
    showHint_ = on;
    setToolTip(showHint_ ? hint_ : QString());
}

int TBitmapButton::CurrentImageIndex() const {
    switch (visualState_) {
    case Hovered:
        return imageIndexEnter_;
    case Pressed:
        return imageIndexDown_;
    case Normal:
        break;
    }
    return imageIndexUp_;
}

void TBitmapButton::ResetHover() {
    // The leave is posted rather than sent, so leaveEvent runs later from the event loop and emits
    // OnMouseLeave then.
    QCoreApplication::postEvent(this, new QEvent(QEvent::Leave));
}

void TBitmapButton::SetVisualState(TVisualState state) {
    visualState_ = state;
    update();
}

bool TBitmapButton::event(QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == TControlDragEvent::DragOver()) {
        auto* drag = static_cast<TControlDragEvent*>(event);
        bool accept = false;
        emit OnDragOver(this, drag->Source(), accept);
        // The event's accepted state carries the handlers' answer back to whoever sent the drag
        // event.
        drag->setAccepted(accept);
        return true;
    }
    if (type == TControlDragEvent::DragDrop()) {
        auto* drag = static_cast<TControlDragEvent*>(event);
        // A drop is accepted before any handler runs, whatever they do.
        drag->accept();
        emit OnDragDrop(this, drag->Source());
        return true;
    }
    return QWidget::event(event);
}

void TBitmapButton::paintEvent(QPaintEvent*) {
    if (!images_) return;
    QPainter painter(this);
    // A button whose command is unavailable shows faded.
    if (!isEnabled()) painter.setOpacity(0.35);
    images_->Draw(painter, 0, 0, CurrentImageIndex());
}

void TBitmapButton::enterEvent(QEnterEvent*) {
    emit OnMouseEnter(this);
    SetVisualState(Hovered);
}

void TBitmapButton::leaveEvent(QEvent*) {
    emit OnMouseLeave(this);
    SetVisualState(Normal);
}

void TBitmapButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // In automatic mode a press emits no OnMouseDown and shows no pressed picture; it only records
    // the start point.
    if (dragMode_ == TDragMode::Automatic) {
        dragPending_ = true;
        dragStart_ = event->position().toPoint();
        return;
    }
    emit OnMouseDown(this);
    SetVisualState(Pressed);
}

void TBitmapButton::mouseMoveEvent(QMouseEvent* event) {
    emit OnMouseMove(this, event->position().toPoint());
    // OnMouseMove fires on every move, but drag tracking goes on only while a drag is armed and
    // the left button is held.
    if (!dragPending_ || !(event->buttons() & Qt::LeftButton)) return;
    const QPoint global = event->globalPosition().toPoint();
    if (!dragging_) {
        // Example: with a drag distance of 10, moving 6 right and 5 down gives 11 and starts the
        // drag; 4 and 5 give 9 and do not.
        if ((event->position().toPoint() - dragStart_).manhattanLength() <
            QApplication::startDragDistance())
            return;
        dragging_ = true;
        // The cursor is saved once, when the drag starts, so EndDrag can restore it.
        cursorBeforeDrag_ = cursor();
    }
    setCursor(FindDragTarget(this, global) ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
}

void TBitmapButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // A release with a drag armed ends it instead of clicking, even if the pointer never moved far
    // enough.
    if (dragPending_) {
        EndDrag(event->globalPosition().toPoint());
        return;
    }
    // Released outside the button: no OnClick, but OnMouseUp still fires.
    if (rect().contains(event->position().toPoint())) emit OnClick(this);
    emit OnMouseUp(this);
    SetVisualState(Hovered);
}

void TBitmapButton::EndDrag(QPoint globalPos) {
    // A press that never reached the drag distance only disarms the drag; nothing is dropped and
    // the cursor is kept.
    const bool dropped = dragging_;
    dragPending_ = false;
    dragging_ = false;
    if (dropped) setCursor(cursorBeforeDrag_);
    // The drop may move this button to another place; it shows its normal picture.
    SetVisualState(Normal);
    if (dropped) DropOnTarget(this, globalPos);
}

void TBitmapButton::mouseDoubleClickEvent(QMouseEvent* event) {
    // OnDblClick fires before the second press is handled, so in manual mode it comes before that
    // press's OnMouseDown.
    if (event->button() == Qt::LeftButton) emit OnDblClick(this);
    // The second press of a double click presses the button again.
    mousePressEvent(event);
}

void TBitmapButton::contextMenuEvent(QContextMenuEvent* event) {
    if (!popUpMenu_) {
        event->ignore();
        return;
    }
    popUpMenu_->popup(event->globalPos());
}

} // namespace vz
