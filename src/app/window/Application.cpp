/*
 * Catches a std::exception thrown by any event handler and shows its text.
 */
#include "app/window/Application.h"

#include <QMessageBox>

#include <exception>

namespace vz {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        QMessageBox::critical(activeWindow(), QStringLiteral("Vistello Zavo"),
                              QString::fromStdString(e.what()));
    }
    // After an exception the event is reported as unhandled.
    return false;
}

} // namespace vz
