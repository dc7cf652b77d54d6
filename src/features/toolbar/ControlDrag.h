#pragma once

#include <QEvent>
#include <QPoint>

class QWidget;

namespace vz {

// The program's own dragging of a control onto another control of the same window
// (not the desktop's drag and drop). While a control is dragged, the control under
// the pointer is asked with a drag-over event whether it takes it; on release the
// control that took it receives the drop. A control that does not handle these
// events (or ignores them) does not take the drag; the question then goes to its
// parent, and so on up to the window.
class TControlDragEvent : public QEvent {
public:
    static QEvent::Type DragOver();
    static QEvent::Type DragDrop();

    // Starts ignored: a target takes the drag by accepting the event.
    TControlDragEvent(QEvent::Type type, QWidget* source, QPoint position);

    // The dragged control.
    QWidget* Source() const { return source_; }
    // The pointer in the coordinates of the control that receives the event.
    QPoint Position() const { return position_; }
    void SetPosition(QPoint position) { position_ = position; }

private:
    QWidget* source_;
    QPoint position_;
};

// The control that takes `source` dragged to `globalPos` within source's window, or
// null when none does.
QWidget* FindDragTarget(QWidget* source, QPoint globalPos);

// Drops `source` on the control that takes it at `globalPos`; false when none does.
bool DropOnTarget(QWidget* source, QPoint globalPos);

} // namespace vz
