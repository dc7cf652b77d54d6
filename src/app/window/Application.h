#pragma once

#include <QApplication>

namespace vz {

// The program's application object. An exception that reaches the event loop from
// any handler is shown in a message box with its text, and the program goes on.
class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace vz
