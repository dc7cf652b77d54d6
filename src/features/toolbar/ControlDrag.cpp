/*
 * Routes the program's own control drags inside one window. FindDragTarget climbs from the widget
 * under the pointer through its parents up to the window, sending each a drag-over event until one
 * accepts it. DropOnTarget then sends the drop to that widget. Callers pass the pointer in global
 * coordinates, and each receiver gets it mapped into its own.
 */
#include "features/toolbar/ControlDrag.h"

#include <QApplication>
#include <QWidget>

namespace vz {

QEvent::Type TControlDragEvent::DragOver() {
    // Registered on the first call only, so every later call compares against the same type value.
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

QEvent::Type TControlDragEvent::DragDrop() {
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

TControlDragEvent::TControlDragEvent(QEvent::Type type, QWidget* source, QPoint position)
    : QEvent(type), source_(source), position_(position) {
    // A QEvent starts out accepted, so this is needed: without it, a widget that never handles the
    // event would count as taking the drag.
    ignore();
}

QWidget* FindDragTarget(QWidget* source, QPoint globalPos) {
    QWidget* window = source->window();
    const QPoint local = window->mapFromGlobal(globalPos);
    // A pointer outside the window finds nothing, before childAt is consulted.
    if (!window->rect().contains(local)) return nullptr;
    QWidget* candidate = window->childAt(local);
    if (!candidate) candidate = window;
    for (; candidate; candidate = candidate->parentWidget()) {
        TControlDragEvent over(TControlDragEvent::DragOver(), source,
                               candidate->mapFromGlobal(globalPos));
        QApplication::sendEvent(candidate, &over);
        if (over.isAccepted()) return candidate;
        if (candidate == window) break;
    }
    return nullptr;
}

bool DropOnTarget(QWidget* source, QPoint globalPos) {
    QWidget* target = FindDragTarget(source, globalPos);
    if (!target) return false;
    TControlDragEvent drop(TControlDragEvent::DragDrop(), source, target->mapFromGlobal(globalPos));
    QApplication::sendEvent(target, &drop);
    return true;
}

} // namespace vz
