/*
 * Builds the question asked before trashing files and then trashes them one at a time with
 * QFile::moveToTrash, collecting a "name: reason" line for each failure instead of stopping.
 */
#include "platform/Trash.h"

#include <QFile>
#include <QFileInfo>

namespace vz {

QString TrashQuestion(const QStringList& paths) {
    // One path shows only its bare file name, not the folder; two or more paths show just the
    // count.
    return paths.size() == 1
               ? QStringLiteral("Move \"%1\" to the trash?")
                     .arg(QFileInfo(paths.front()).fileName())
               : QStringLiteral("Move these %1 files to the trash?").arg(paths.size());
}

QStringList MoveFilesToTrash(const QStringList& paths) {
    QStringList failures;
    for (const QString& path : paths) {
        QFile file(path);
        if (!file.moveToTrash())
            failures << QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(),
                                                     file.errorString());
    }
    return failures;
}

} // namespace vz
