/*
 * Wires a scanner acquisition into the wizard's AcquireImages hook, so each picture the scan
 * delivers becomes the wizard's source through TakeScannedImage.
 */
#include "features/tuning_wizard/WizardScannerSource.h"

#include "features/tuning_wizard/TuningWizard.h"

namespace vz {

void InstallWizardScanner(TTuningWizard& wizard, const TScannerAcquisition& twain) {
    // The acquisition is captured by copy, so the hook still works after the caller's `twain`
    // reference has gone.
    wizard.AcquireImages = [twain](TTuningWizard& w) {
        const auto outcome =
            twain.Acquire(&w, [&w](const TBitmap32& picture) { w.TakeScannedImage(picture); });
        if (outcome == TScannerAcquisition::TOutcome::NotInstalled)
            w.ShowMessage(kTwainNotInstalled);
    };
}

} // namespace vz
