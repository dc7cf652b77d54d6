/*
 * Opens the two image dialogs on the document's picture and, only when one is confirmed, hands its
 * result to the document through AcceptImage. InstallImageDialogs registers both as the window's
 * action handlers for their two action codes.
 */
#include "app/ImageDialogs.h"

#include "app/Main.h"
#include "app/UMainClass.h"
#include "imaging/effects/ui/UFilters.h"
#include "imaging/effects/ui/UModify.h"
#include "platform/scanner/WizardScanner.h"

namespace vz {

bool ShowEffectBrowser(TMainClass& document, int index, QWidget* parent) {
    TFB browser(document.Settings.get(), parent);
    browser.InitFromImage(document.Bitmap);
    browser.SelectEffect(index);
    const bool confirmed = browser.exec() == QDialog::Accepted;
    if (confirmed) document.AcceptImage(browser.Result());
    // Runs on both confirm and cancel, after Result() has already been taken.
    browser.FormDestroy();
    return confirmed;
}

bool ShowTuningWizard(TMainClass& document, QWidget* parent) {
    TModification wizard(parent);
    InstallWizardScanner(wizard);
    wizard.InitFromImage(document.Bitmap);
    const bool confirmed = wizard.exec() == QDialog::Accepted;
    if (confirmed) document.AcceptImage(wizard.Result());
    return confirmed;
}

void InstallImageDialogs(TZavo& window, TMainClass& document) {
    // The handlers capture the window and document by reference, so both must outlive the
    // registered handlers.
    window.SetActionHandler(acEffectBrowser, [&window, &document](int argument) {
        return ShowEffectBrowser(document, argument, &window);
    });
    // The Tuning Wizard ignores the action argument.
    window.SetActionHandler(acModificationWizard, [&window, &document](int) {
        return ShowTuningWizard(document, &window);
    });
}

} // namespace vz
