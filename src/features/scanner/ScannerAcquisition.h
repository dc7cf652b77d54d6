#pragma once

#include "imaging/core/Bitmap32.h"
#include "platform/scanner/SaneLibrary.h"
#include "platform/scanner/ScanSettings.h"
#include "settings/Settings.h"

#include <QString>

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace vz {

class TSaneDevice;

// The program's message when the scanner library cannot be loaded.
inline const QString kTwainNotInstalled = QStringLiteral("Twain is not installed.");

// The program's scanner acquisition: loads the scanner library, lets the user choose
// a scanner in the source selection, lets the user set it up in the scan settings
// (mode, area, resolution: the scanner's own options, starting on those last chosen
// for that scanner, fitted to what it takes now), scans with it and hands every picture it
// delivers (one, or each page of a document feeder) to the caller on the
// user-interface thread. The library and the scanner are only touched on a worker
// thread while a small window with "Cancel" keeps the program live; cancelling there
// stops the scan, and pictures already handed over stay handed over.
class TScannerAcquisition {
public:
    enum class TOutcome { NotInstalled, NoSource, Scanned };

    // The scanner library's file.
    std::string LibraryName = TSaneLibrary::kDefaultName;
    // The source selection: the chosen scanner's name, "" for none. Shows
    // TSourceSelectDialog unless replaced.
    std::function<std::string(const std::vector<TScanSource>& sources, QWidget* parent)>
        SelectSource;
    // Sets the chosen scanner's options before the scan settings read them; nothing
    // unless set.
    std::function<void(TSaneDevice& device)> SetupSource;
    // The scan settings: changes `settings` (one value per option, fitted to it) and
    // returns false to scan nothing. Shows TScanSettingsDialog unless replaced.
    std::function<bool(const std::vector<TScanOption>& options, TScanSettings& settings,
                       QWidget* parent)>
        ChooseSettings;
    // Where the settings chosen for each scanner are kept (the user's store).
    TSettings Settings;

    // NotInstalled when the library cannot be loaded (nothing else happens), NoSource
    // when the selection or the scan settings were cancelled, else Scanned (also when the scan was
    // cancelled). A failing scanner raises EScannerError.
    TOutcome Acquire(QWidget* parent, const std::function<void(const TBitmap32&)>& deliver) const;
};

} // namespace vz
