// The program entry: the special folders, the hand cursors and the document are
// made before the window; the window goes before the document, which then writes
// the last file and the view settings.

#include "app/document/AppFolders.h"
#include "app/document/Document.h"
#include "app/view/HandCursors.h"
#include "app/window/Application.h"
#include "app/window/MainWindow.h"
#include "features/desktop/InstallDesktopUtilities.h"
#include "features/effect_browser/InstallEffectBrowser.h"
#include "features/frames/InstallFrames.h"
#include "features/image_info/InstallImageInfo.h"
#include "features/lists/FavoritesMenu.h"
#include "features/options/InstallOptions.h"
#include "features/save/InstallSaveDialogs.h"
#include "features/scanner/InstallScanner.h"
#include "features/toolbar/MainToolbar.h"
#include "features/tuning_wizard/InstallTuningWizard.h"
#include "platform/desktop/DisplayProfile.h"
#include "widgets/DisplayColour.h"

int main(int argc, char** argv) {
    // The application object has to exist before any widget, cursor or QApplication call below.
    vz::TApplication application(argc, argv);
    vz::InstallDisplayProfile(vz::DisplayIccProfile());
    // Every special folder is based on the executable's folder, with a trailing slash added.
    vz::TAppFolders folders(vz::WithTrailingSlash(QApplication::applicationDirPath()));
    vz::GrabHandCursor();
    vz::DragHandCursor();
    // The document receives the full argument list, with the program path first.
    vz::TDocument document(QApplication::arguments(), folders);
    int result = 0;
    {
        // Each Install call needs the window and the document already constructed, so all of them
        // come after the window and before show().
        vz::TMainWindow window(document);
        vz::InstallEffectBrowser(window, document);
        vz::InstallTuningWizard(window, document);
        vz::InstallScanner(window, document);
        vz::InstallSaveDialogs(window, document);
        vz::InstallDesktopUtilities(window, document);
        vz::InstallOptions(window, document);
        vz::InstallImageInfo(window, document);
        vz::InstallFrames(window, document);
        vz::InstallFavorites(window, document);
        vz::InstallToolbar(window, document);
        // The maximised flag is OR-ed in, so any other state bits the window already has are kept.
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
        window.show();
        // The result is kept outside the scope so it survives the window's destruction before main
        // returns.
        result = application.exec();
    }
    return result;
}
