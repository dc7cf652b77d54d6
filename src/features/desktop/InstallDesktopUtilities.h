#pragma once

#include "app/window/MenuCommand.h"
#include "platform/shell/DesktopBackground.h"
#include "platform/shell/ShellCommands.h"

#include <QObject>
#include <QString>

#include <functional>

class QPrinter;

namespace vz {

class TDocument;
class TMainWindow;

// What "S&end e-mail" says when the desktop has no mail program for mailto links.
inline const QString kNoMailProgram =
    QStringLiteral("No e-mail program is set up on this computer. Install one, or choose "
                   "one as the desktop's default e-mail program, to send pictures by mail.");

// The desktop utilities of the main window: printing ("&Print Image...", action 13),
// the wallpaper ("&Centred", "&Tiled", "&Stretch"), the screen capture ("Capture",
// "Hide And Capture "), mail ("S&end e-mail", action 17), "Open With..." and
// "Proper&ties...". It lives as long as the window, which owns it.
//
// The outside world is reached through replaceable hooks, so that the commands can
// run unattended: the print dialog, the starting of programs, and the commands that
// set the desktop's background.
class TDesktopUtilities : public QObject {
    Q_OBJECT
public:
    TDesktopUtilities(TMainWindow& window, TDocument& document);

    // The print dialog on the printer; true when confirmed.
    std::function<bool(QPrinter& printer)> AskPrinter;
    // Starts the mail client and the programs chosen in "Open With...".
    TLauncher Launch;
    // Runs gsettings for the desktop's background.
    TCommandRunner RunCommand;

    const QString& WallpaperFile() const { return wallpaperFile_; }

    // The operations behind the items.
    bool PrintClick();
    void WallpaperClick(bool tile, bool stretch);
    void CaptureClick();
    // "Capture" from the menu: CaptureClick once the menus are off the screen.
    void CaptureAfterMenusClick();
    void HideAndCaptureClick();
    // Without a mail program for mailto links, or when the mail command cannot be
    // started, a message says so.
    bool SendMailClick();
    void OpenWithClick();
    void PropertiesClick();

private:
    void Connect(TMenuCommand command, std::function<void()> operation);

    TMainWindow& window_;
    TDocument& document_;
    QString wallpaperFile_; // fixed when the program starts
};

// Installs the desktop utilities into the window and enables their items.
void InstallDesktopUtilities(TMainWindow& window, TDocument& document);

} // namespace vz
