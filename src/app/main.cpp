// The program entry: the special folders, the hand cursors and the document are
// made before the window; the window goes before the document, which then writes
// the last file and the view settings.

#include "app/Main.h"
#include "app/Application.h"
#include "app/HandCursors.h"
#include "app/ImageDialogs.h"
#include "app/UFolders.h"
#include "app/UMainClass.h"
#include "app/desktop/DesktopUtilities.h"
#include "imaging/files/ui/SaveDialogsInstall.h"
#include "tools/favorites/FavoritesMenu.h"
#include "tools/frames/FramesTool.h"
#include "platform/scanner/InstallScanner.h"
#include "tools/info/InstallPhotoInfo.h"
#include "tools/options/InstallOptions.h"
#include "tools/toolbar/MainToolbar.h"

int main(int argc, char** argv) {
    vz::TApplication application(argc, argv);
    vz::TFolders folders(vz::WithTrailingSlash(QApplication::applicationDirPath()));
    vz::GrabHandCursor();
    vz::DragHandCursor();
    vz::TMainClass document(QApplication::arguments(), folders);
    int result = 0;
    {
        vz::TZavo window(document);
        vz::InstallImageDialogs(window, document);
        vz::InstallScanner(window, document);
        vz::InstallSaveDialogs(window, document);
        vz::InstallDesktopUtilities(window, document);
        vz::InstallOptions(window, document);
        vz::InstallPhotoInfo(window, document);
        vz::InstallFrames(window, document);
        vz::InstallFavorites(window, document);
        vz::InstallToolbar(window, document);
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
        window.show();
        result = application.exec();
    }
    return result;
}
