/*
 * Wires the Options dialog into the main window. ShowOptions hands the settings store to the
 * dialog while the dialog runs, then makes the document and the window take up the new values.
 * InstallOptions registers ShowOptions as the handler of the options action.
 */
#include "features/options/InstallOptions.h"

#include "app/document/Document.h"
#include "app/window/MainWindow.h"
#include "features/options/OptionsDialog.h"
#include "platform/DataFolder.h"
#include "settings/Settings.h"

#include <QApplication>
#include <QScopeGuard>

namespace vz {

QString RunningProgramFolder() {
    // applicationDirPath has no trailing separator; the "/" lets callers append file names
    // directly.
    return QApplication::applicationDirPath() + QLatin1Char('/');
}

bool ShowOptions(TMainWindow& window, TDocument& document, int page, const QString& programFolder) {
    // 1.
    const int zoom = document.Zoom;
    const bool swapped = document.Settings->Read(kMouseFlipButtons);
    // 2. The window has written the album's thumbnail cache before this runs.
    document.CloseSettings();
    // The document never stays without its settings, whatever happens below.
    auto reopen = qScopeGuard([&] {
        // On the normal path the settings are already open again by now, so this only acts when
        // something throws before OpenSettings is reached below.
        if (!document.Settings) document.OpenSettings();
    });
    TOptionsDialog options(programFolder, DataFolderPath(), &window);
    // 3.
    options.SelectPage(page);
    const bool confirmed = options.exec() == QDialog::Accepted;
    // 4. and 5.
    document.OpenSettings();
    // When cancelled, nothing is read again, and the document keeps the view values it had.
    if (!confirmed) return false;
    const bool swap = document.Settings->Read(kMouseFlipButtons);
    // SwapButtons may be empty; then no swap happens even when the choice changed.
    if (swap != swapped && window.SwapButtons) window.SwapButtons(swap);
    document.ReadViewSettings();
    window.ApplySettings();
    emit window.OptionsApplied();
    // Set after ReadViewSettings and ApplySettings, so the zoom shown afterwards is the one from
    // before the dialog.
    document.Zoom = zoom;
    window.ViewerFrame().RefreshView();
    return true;
}

void InstallOptions(TMainWindow& window, TDocument& document, const QString& programFolder) {
    // window and document are captured by reference and must outlive the handler; programFolder is
    // copied. The result of ShowOptions is dropped.
    window.SetActionHandler(acApplicationOptions, [&window, &document, programFolder](int page) {
        ShowOptions(window, document, page, programFolder);
        // The view was refreshed when needed.
        return false;
    });
}

} // namespace vz
