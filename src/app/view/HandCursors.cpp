/*
 * Loads the two hand cursors from the Qt resources with the hot spot at the picture's centre,
 * falling back to Qt's open hand if loading fails. Each is built once, in a function-local static.
 */
#include "app/view/HandCursors.h"

#include <QPixmap>

// Qt does not allow Q_INIT_RESOURCE inside a namespace, so it is wrapped here at global scope.
static void InitCursorResources() {
    Q_INIT_RESOURCE(cursors);
}

namespace vz {

namespace {

QCursor LoadCursor(const char* path) {
    InitCursorResources();
    QPixmap picture(QString::fromLatin1(path));
    if (picture.isNull()) return QCursor(Qt::OpenHandCursor);
    return QCursor(picture, picture.width() / 2, picture.height() / 2);
}

} // namespace

const QCursor& GrabHandCursor() {
    static const QCursor cursor = LoadCursor(":/cursors/grab.xpm");
    return cursor;
}

const QCursor& DragHandCursor() {
    static const QCursor cursor = LoadCursor(":/cursors/drag.xpm");
    return cursor;
}

} // namespace vz
