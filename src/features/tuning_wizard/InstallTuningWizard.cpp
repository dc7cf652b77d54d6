/*
 * Runs the Tuning Wizard modally on the document's bitmap and colour profile, and gives its result
 * to the document only when the wizard is accepted. It also registers that run as the main
 * window's handler for acModificationWizard.
 */
#include "features/tuning_wizard/InstallTuningWizard.h"

#include "app/document/Document.h"
#include "app/window/MainWindow.h"
#include "features/tuning_wizard/TuningWizard.h"
#include "features/tuning_wizard/WizardScannerSource.h"

namespace vz {

bool ShowTuningWizard(TDocument& document, QWidget* parent) {
    TTuningWizard wizard(parent);
    InstallWizardScanner(wizard);
    wizard.InitFromImage(document.Bitmap, document.ColourProfile);
    const bool confirmed = wizard.exec() == QDialog::Accepted;
    if (confirmed) {
        document.AcceptImage(wizard.Result());
        // A picture from another source is not the document's file, so the file's metadata no
        // longer applies.
        if (!wizard.SourceIsThisImage()) document.ForgetFileMetadata();
    }
    return confirmed;
}

void InstallTuningWizard(TMainWindow& window, TDocument& document) {
    // The handler keeps window and document by reference, so both must outlive it.
    window.SetActionHandler(acModificationWizard, [&window, &document](int) {
        return ShowTuningWizard(document, &window);
    });
}

} // namespace vz
