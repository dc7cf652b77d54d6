#pragma once

class QWidget;

namespace vz {

// Keeps a dialog centred on the window of its parent: each time it is shown it is
// moved there once it has its final size (a message box sizes itself only as it is
// shown), and kept on that window's screen. Without an explicit move the window
// manager may place it anywhere.
void CentreOnOwner(QWidget* dialog);

} // namespace vz
