/*
 * Hooks the acquire action up to a scan through TWAIN. The handler builds a new TTwain on each
 * call and asks it to acquire. Each picture it hands back goes into the document, and the main
 * frame is then redrawn. When TWAIN is not installed, a message is shown.
 */
#include "platform/scanner/InstallScanner.h"

#include "app/Main.h"
#include "app/UMainClass.h"
#include "platform/scanner/Twain.h"

namespace vz {

namespace {

void TwainTwainAcquire(TZavo& window, TMainClass& document, const TBitmap32& picture) {
    document.AcceptImage(picture);
    window.MainFrame->Render();
}

} // namespace

bool AcquireFromTwain(TZavo& window, TMainClass& document, const TTwain& twain) {
    // The callback holds the window and the document by reference. It runs once for each picture
    // that Acquire passes back.
    const auto outcome = twain.Acquire(&window, [&window, &document](const TBitmap32& picture) {
        TwainTwainAcquire(window, document, picture);
    });
    if (outcome == TTwain::TOutcome::NotInstalled) window.ShowMessage(kTwainNotInstalled);
    return false;
}

void InstallScanner(TZavo& window, TMainClass& document) {
    // The handler ignores its int argument.
    window.SetActionHandler(acAcquireImage, [&window, &document](int) {
        return AcquireFromTwain(window, document, TTwain{});
    });
}

} // namespace vz
