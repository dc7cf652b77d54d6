/*
 * Sets the wizard's acquire handler, which holds its own copy of the TTwain, hands each scanned
 * picture to the wizard and reports a missing library.
 */
#include "platform/scanner/WizardScanner.h"

#include "imaging/effects/ui/UModify.h"

namespace vz {

void InstallWizardScanner(TModification& wizard, const TTwain& twain) {
    wizard.AcquireImages = [twain](TModification& w) {
        const auto outcome =
            twain.Acquire(&w, [&w](const TBitmap32& picture) { w.TwainTwainAcquire(picture); });
        if (outcome == TTwain::TOutcome::NotInstalled) w.ShowMessage(kTwainNotInstalled);
    };
}

} // namespace vz
