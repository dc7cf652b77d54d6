/*
 * Runs one acquisition in stages. Under one progress window it loads the library and lists the
 * sources. The user then chooses a source, and under a second window the scanner is opened and its
 * options read. The user then chooses settings, and the scan runs under a third window. Each
 * optional hook replaces its default dialog. Settings remembered for the chosen scanner are fitted
 * to the current options before they are offered, and the confirmed ones are stored before
 * scanning. Pictures and line counts go from the worker to the interface thread through post.
 */
#include "features/scanner/ScannerAcquisition.h"

#include "features/scanner/RememberedScanSettings.h"
#include "features/scanner/ScanProgressDialog.h"
#include "features/scanner/ScanSettingsDialog.h"
#include "features/scanner/SourceSelectDialog.h"
#include "platform/scanner/SaneDevice.h"
#include "platform/scanner/ScanJob.h"
#include "platform/scanner/ScannerErrors.h"

#include <memory>

namespace vz {

namespace {

std::string ShowSourceSelect(const std::vector<TScanSource>& sources, QWidget* parent) {
    TSourceSelectDialog select(sources, parent);
    return select.exec() == QDialog::Accepted ? select.Chosen() : std::string();
}

bool ShowScanSettings(const std::vector<TScanOption>& options, TScanSettings& settings,
                      QWidget* parent) {
    TScanSettingsDialog dialog(options, settings, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    settings = dialog.Values();
    return true;
}

} // namespace

TScannerAcquisition::TOutcome
TScannerAcquisition::Acquire(QWidget* parent,
                             const std::function<void(const TBitmap32&)>& deliver) const {
    std::unique_ptr<TSaneLibrary> library;
    std::vector<TScanSource> sources;
    try {
        TScanProgressDialog looking(QStringLiteral("Looking for scanners..."), parent);
        looking.Run([&](const std::atomic<bool>&, const TScanProgressDialog::TPost&) {
            library = std::make_unique<TSaneLibrary>(LibraryName);
            sources = library->Sources();
        });
        // A cancel during the search is reported as NoSource, even though the worker ran to its
        // end.
        if (looking.Cancelled()) return TOutcome::NoSource;
    } catch (const EScannerNotInstalledError&) {
        // Only this stage maps the missing library to NotInstalled; errors of later stages reach
        // the caller.
        return TOutcome::NotInstalled;
    }

    const std::string chosen =
        SelectSource ? SelectSource(sources, parent) : ShowSourceSelect(sources, parent);
    // An empty name, from Cancel or from an empty source list, ends the acquisition here.
    if (chosen.empty()) return TOutcome::NoSource;

    std::unique_ptr<TSaneDevice> device;
    std::vector<TScanOption> options;
    {
        // Gone before the scan's own window opens.
        TScanProgressDialog opening(QStringLiteral("Opening the scanner..."), parent);
        opening.Run([&](const std::atomic<bool>&, const TScanProgressDialog::TPost&) {
            device = library->Open(chosen);
            if (SetupSource) SetupSource(*device);
            options = ScanSettingOptions(*device);
        });
        if (opening.Cancelled()) return TOutcome::NoSource;
    }

    // A copy of the member, because Acquire is const and RememberScanSettings needs a writable
    // TSettings.
    TSettings store = Settings;
    TScanSettings settings = FitScanSettings(options, RememberedScanSettings(store, chosen));
    const bool scan = ChooseSettings ? ChooseSettings(options, settings, parent)
                                     : ShowScanSettings(options, settings, parent);
    if (!scan) return TOutcome::NoSource;
    RememberScanSettings(store, chosen, settings);

    TScanProgressDialog scanning(QStringLiteral("Scanning..."), parent);
    scanning.Run([&](const std::atomic<bool>& cancel, const TScanProgressDialog::TPost& post) {
        // Closed on this thread, like every other call to the scanner.
        const std::unique_ptr<TSaneDevice> scanner = std::move(device);
        // The settings are applied on the worker too, just before the scan.
        ApplyScanSettings(*scanner, settings);
        try {
            ScanPictures(
                *scanner, cancel,
                [&post, &deliver](const TBitmap32& picture) {
                    // The picture is copied into the posted function, which runs later on the
                    // interface thread, after this callback has returned.
                    post([&deliver, picture] { deliver(picture); });
                },
                [&post, &scanner, &scanning](int lines) {
                    // The expected line count is read here on the worker, so the interface thread
                    // never calls the scanner.
                    const int expected = scanner->Parameters().Lines;
                    post([&scanning, lines, expected] { scanning.ShowLines(lines, expected); });
                });
        } catch (const EScanCancelledError&) {
            // Cancelled by the user or at the scanner: what arrived before stays.
        }
    });
    // Scanned is returned even after a cancel, because EScanCancelledError is swallowed inside the
    // work; other errors leave Run as exceptions.
    return TOutcome::Scanned;
}

} // namespace vz
