#pragma once

// Mouse events delivered straight to a widget (through its event filters), with the
// buttons held as given, so drags need no real pointer.

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace vz::test {

inline void SendMouse(QWidget* widget, QEvent::Type type, QPoint point,
                      Qt::MouseButton button = Qt::LeftButton) {
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(point), QPointF(widget->mapToGlobal(point)),
                      type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A move with no button held.
inline void Hover(QWidget* widget, QPoint point) {
    QMouseEvent event(QEvent::MouseMove, QPointF(point), QPointF(widget->mapToGlobal(point)),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Press at `from`, move with the button held to `to` (in `steps` moves), release.
inline void Drag(QWidget* widget, QPoint from, QPoint to, int steps = 3) {
    SendMouse(widget, QEvent::MouseButtonPress, from);
    for (int i = 1; i <= steps; ++i)
        SendMouse(widget, QEvent::MouseMove, from + (to - from) * i / steps);
    SendMouse(widget, QEvent::MouseButtonRelease, to);
}

} // namespace vz::test
