#pragma once

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

namespace vz {

// The hourglass for the lifetime of the object, also when an exception leaves the
// scope; nothing where there is no screen (command-line use of the same code).
// Header only: users link Qt Gui themselves.
class TWaitCursor {
public:
    TWaitCursor() : shown_(qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (shown_) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~TWaitCursor() {
        if (shown_) QGuiApplication::restoreOverrideCursor();
    }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;

private:
    bool shown_;
};

} // namespace vz
