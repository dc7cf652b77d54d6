#pragma once

#include <QCursor>

namespace vz {

// The view's own hand cursors: the open hand over a picture that can be dragged and
// the closed hand while it is dragged. Loaded once, on first use, after a
// QGuiApplication exists.
const QCursor& GrabHandCursor();
const QCursor& DragHandCursor();

} // namespace vz
