#include "features/scanner/ScannerAcquisition.h"

#include "features/scanner/ScanProgressDialog.h"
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
        if (looking.Cancelled()) return TOutcome::NoSource;
    } catch (const EScannerNotInstalledError&) {
        return TOutcome::NotInstalled;
    }

    const std::string chosen =
        SelectSource ? SelectSource(sources, parent) : ShowSourceSelect(sources, parent);
    if (chosen.empty()) return TOutcome::NoSource;

    TScanProgressDialog scanning(QStringLiteral("Scanning..."), parent);
    scanning.Run([&](const std::atomic<bool>& cancel, const TScanProgressDialog::TPost& post) {
        const std::unique_ptr<TSaneDevice> device = library->Open(chosen);
        if (SetupSource) SetupSource(*device);
        try {
            ScanPictures(
                *device, cancel,
                [&post, &deliver](const TBitmap32& picture) {
                    post([&deliver, picture] { deliver(picture); });
                },
                [&post, &device, &scanning](int lines) {
                    const int expected = device->Parameters().Lines;
                    post([&scanning, lines, expected] { scanning.ShowLines(lines, expected); });
                });
        } catch (const EScanCancelledError&) {
            // Cancelled by the user or at the scanner: what arrived before stays.
        }
    });
    return TOutcome::Scanned;
}

} // namespace vz
