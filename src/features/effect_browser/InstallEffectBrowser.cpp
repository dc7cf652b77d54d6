/*
 * Opens the Effect Browser as a modal dialog on the document's picture, colour profile and
 * settings, starting on the requested effect. The document takes the dialog's result only when the
 * dialog is accepted. InstallEffectBrowser binds this to the main window's acEffectBrowser action,
 * passing the action argument as the effect index.
 */
#include "features/effect_browser/InstallEffectBrowser.h"

#include "app/document/Document.h"
#include "app/window/MainWindow.h"
#include "features/effect_browser/EffectBrowserDialog.h"

namespace vz {

bool ShowEffectBrowser(TDocument& document, int index, QWidget* parent) {
    TEffectBrowserDialog browser(document.Settings.get(), parent);
    browser.InitFromImage(document.Bitmap, document.ColourProfile);
    browser.SelectEffect(index);
    const bool confirmed = browser.exec() == QDialog::Accepted;
    if (confirmed) document.AcceptImage(browser.Result());
    return confirmed;
}

void InstallEffectBrowser(TMainWindow& window, TDocument& document) {
    // The handler captures the window and the document by reference, so both must outlive it.
    window.SetActionHandler(acEffectBrowser, [&window, &document](int argument) {
        return ShowEffectBrowser(document, argument, &window);
    });
}

} // namespace vz
