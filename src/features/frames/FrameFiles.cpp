/*
 * Finds and adds frame files. FramesEnumFolder is the extension test, and FrameFilesIn applies it
 * to the plain files of one folder. AddFrameFiles copies picked files into a folder without ever
 * overwriting a name already there.
 */
#include "features/frames/FrameFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vz {

bool FramesEnumFolder(const QString& name, bool isFolder) {
    if (isFolder) return true;
    const QString fileName = QFileInfo(name).fileName();
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // Only the text after the last dot of the bare file name counts, so "a.ada" passes,
    // "a.ada.bak" fails, and a name without a dot fails.
    return dot >= 0 && fileName.mid(dot).toUpper() == QStringLiteral(".ADA");
}

QStringList FrameFilesIn(const QString& folder) {
    const QDir dir(folder);
    QStringList frames;
    // QDir::Files leaves out folders, so the test is always asked with isFolder false here; hidden
    // files are included.
    for (const QFileInfo& info :
         dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase))
        if (FramesEnumFolder(info.fileName(), false)) frames << info.absoluteFilePath();
    return frames;
}

QStringList AddFrameFiles(const QStringList& picked, const QString& folder) {
    QStringList added;
    const QDir target(folder);
    for (const QString& path : picked) {
        const QString copy = target.filePath(QFileInfo(path).fileName());
        // QFile::copy refuses an existing target itself; asking first also keeps a
        // dangling link or a folder of that name untouched.
        if (QFileInfo(copy).exists() || QFileInfo(copy).isSymLink()) continue;
        if (QFile::copy(path, copy)) added << copy;
    }
    return added;
}

} // namespace vz
