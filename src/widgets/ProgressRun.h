#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace vz {

// Work on a picture of at least this many pixels runs behind a progress box; below
// it the work is short enough to wait for.
inline constexpr long long kBackgroundPixels = 1'000'000;

// Runs `work` on a worker thread while the interface stays live; after a moment a
// window-modal progress box with `label` and "Cancel" shows over `parent`. Returns
// true when the work is done (an exception it threw is thrown here), false when the
// user cancelled: the work then ends on its own and whatever it produces must be
// dropped, so it may only touch what it owns (copies, shared pointers).
bool RunWithProgress(QWidget* parent, const QString& label, std::function<void()> work);

} // namespace vz
