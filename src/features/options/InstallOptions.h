#pragma once

#include <QString>

namespace vz {

class TDocument;
class TMainWindow;

// The folder of the running program, with a trailing "/".
QString RunningProgramFolder();

// Opens the Options dialog on page `page` (0 "Album" .. 4 "Viewer") for the
// window's document. While it is open the document's settings object is released
// (its view values written first) so the dialog alone works on the store. Confirmed,
// the document opens its settings again and reads its view values, the window
// applies the settings (keeping the zoom it had and its full-screen view), parts
// holding their own state reload it (OptionsApplied) and the view is refreshed; the
// result is true. Cancelled, the settings are opened again and the result is false.
// The desktop's mouse buttons are swapped (or swapped back) through the window's
// SwapButtons only when the user changed "Flip Buttons" and pressed OK.
bool ShowOptions(TMainWindow& window, TDocument& document, int page, const QString& programFolder);

// Makes RunAction(1, page) open the Options dialog, which enables "Optio&ns...",
// and so lets the first start open it on "File Types". `programFolder` holds
// "Extensions.inf" and the program file the associations start.
void InstallOptions(TMainWindow& window, TDocument& document,
                    const QString& programFolder = RunningProgramFolder());

} // namespace vz
