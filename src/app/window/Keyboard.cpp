#include "app/window/Keyboard.h"

#include <QKeyEvent>

namespace vz {

TKeyboard::TKeyboard(QWidget* parent) : QLineEdit(parent) {
    setFixedSize(0, 0);
    setFrame(false);
    setContextMenuPolicy(Qt::NoContextMenu);
}

bool TKeyboard::event(QEvent* event) {
    // An edit claims editing keys (Ctrl+Z, Delete, Home, ...) before shortcuts see
    // them; the catcher lets every shortcut have its key.
    if (event->type() == QEvent::ShortcutOverride) {
        event->ignore();
        return false;
    }
    // Tab would move the focus away from the catcher; it is a key like any other.
    if (event->type() == QEvent::KeyPress) {
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return QLineEdit::event(event);
}

void TKeyboard::keyPressEvent(QKeyEvent* event) {
    if (OnKeyDown) OnKeyDown(*event);
    event->accept();
}

} // namespace vz
