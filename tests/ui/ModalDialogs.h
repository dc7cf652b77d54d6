#pragma once

// Answering the dialogs and message boxes a test makes the program open.

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace vz::test {

// Runs `handle` on the next modal dialog of type Dialog once it is shown. The
// returned watch is gone once it handled a dialog; a test that may see none deletes
// it, so that `handle` (and what it refers to) cannot outlive the test.
template <typename Dialog> QPointer<QTimer> OnModal(std::function<void(Dialog*)> handle) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, handle] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        handle(dialog);
    });
    timer->start();
    return timer;
}

// Texts of the message boxes open now; they are closed.
inline QStringList TakeMessages() {
    QStringList texts;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
            texts << box->text();
            box->close();
        }
    QCoreApplication::processEvents();
    return texts;
}

} // namespace vz::test
