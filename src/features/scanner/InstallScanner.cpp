/*
 * Wires the acquire action to scanner acquisition: each run makes a default TScannerAcquisition,
 * puts every delivered picture into the document, forgets the document's file metadata and redraws
 * the viewer. A NotInstalled outcome shows kTwainNotInstalled.
 */
#include "features/scanner/InstallScanner.h"

#include "app/document/Document.h"
#include "app/window/MainWindow.h"
#include "features/scanner/ScannerAcquisition.h"

namespace vz {

namespace {

void TwainTwainAcquire(TMainWindow& window, TDocument& document, const TBitmap32& picture) {
    document.AcceptImage(picture);
    document.ForgetFileMetadata();
    window.ViewerFrame().Render();
}

} // namespace

bool AcquireFromTwain(TMainWindow& window, TDocument& document, const TScannerAcquisition& twain) {
    const auto outcome = twain.Acquire(&window, [&window, &document](const TBitmap32& picture) {
        TwainTwainAcquire(window, document, picture);
    });
    if (outcome == TScannerAcquisition::TOutcome::NotInstalled)
        window.ShowMessage(kTwainNotInstalled);
    return false;
}

void InstallScanner(TMainWindow& window, TDocument& document) {
    window.SetActionHandler(acAcquireImage, [&window, &document](int) {
        // A new default-constructed acquisition is made on each run, so its library name and hooks
        // are always the defaults.
        return AcquireFromTwain(window, document, TScannerAcquisition{});
    });
}

} // namespace vz
