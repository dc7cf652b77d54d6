#pragma once

// Files dropped on a widget as a file manager drops them: enter, move and drop, each
// offering copy and move and proposing `proposed`, with the keys held as given.

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace vz::test {

struct TDropResult {
    bool Entered = false;                     // the widget took the drag
    bool Accepted = false;                    // the widget took the drop
    Qt::DropAction Action = Qt::IgnoreAction; // what the widget told the source it did
};

inline TDropResult DropFiles(QWidget* widget, QPoint at, const QStringList& paths,
                             Qt::KeyboardModifiers keys = Qt::NoModifier,
                             Qt::DropAction proposed = Qt::MoveAction) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
    TDropResult result;
    QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, keys);
    enter.setDropAction(proposed);
    QApplication::sendEvent(widget, &enter);
    result.Entered = enter.isAccepted();
    if (!result.Entered) return result;
    // Qt hands move and drop to the widget that took the enter.
    QDragMoveEvent move(at, offered, &data, Qt::LeftButton, keys);
    move.setDropAction(proposed);
    QApplication::sendEvent(widget, &move);
    QDropEvent drop(at, offered, &data, Qt::LeftButton, keys);
    drop.setDropAction(proposed);
    QApplication::sendEvent(widget, &drop);
    result.Accepted = drop.isAccepted();
    result.Action = drop.dropAction();
    return result;
}

} // namespace vz::test
