#pragma once

#include "platform/shell/ApplicationEntry.h"
#include "platform/shell/ShellCommands.h"

#include <QDialog>
#include <QList>

class QDialogButtonBox;
class QLabel;
class QListWidget;

namespace vz {

// The open-with chooser: the applications registered for a file's type, one of
// which the user picks to open the file. "Open" (or a double click) starts the
// chosen application with the file through the launcher and closes the dialog;
// when it cannot be started the dialog says so and stays open.
class TOpenWith : public QDialog {
    Q_OBJECT
public:
    TOpenWith(const QString& file, QList<TApplicationEntry> applications, TLauncher launch,
              QWidget* parent = nullptr);

    QLabel* Prompt = nullptr;
    QListWidget* Programs = nullptr;
    QDialogButtonBox* Buttons = nullptr;

    // The command of the selected application for the file (program first); empty
    // when nothing is selected.
    QStringList Command() const;
    // Starts the selected application; true when it started (the dialog is then
    // accepted).
    bool OpenSelected();

private:
    QString file_;
    QList<TApplicationEntry> applications_;
    TLauncher launch_;
};

// Shows the chooser for the file with the applications registered for its type
// (looked up in the XDG folders of the environment).
void ShowOpenWith(const QString& file, const TLauncher& launch, QWidget* parent = nullptr);

} // namespace vz
