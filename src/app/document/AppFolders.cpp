/*
 * Resolves the program's folders, each ending in a slash. Construction fills in the default data
 * folder, then seeds the frames folder from the program folder's copies when it is missing. Static
 * helpers find the documents and pictures folders. DefaultImage copies the installed default
 * picture into the pictures folder on first use.
 */
#include "app/document/AppFolders.h"

#include "platform/DataFolder.h"
#include "settings/SystemSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace vz {

QString WithTrailingSlash(const QString& path) {
    // "a/b" becomes "a/b/", while "a/b/" and "" are returned as they are.
    if (path.isEmpty() || path.endsWith(u'/')) return path;
    return path + u'/';
}

TAppFolders::TAppFolders(const QString& programFolder, const QString& dataFolder)
    : programFolder_(WithTrailingSlash(programFolder)),
      dataFolder_(WithTrailingSlash(dataFolder.isEmpty() ? DataFolderPath() : dataFolder)) {
    // This runs in the body because it needs both member paths, which the initialiser list sets
    // first.
    EnsureFramesFolder();
}

void TAppFolders::EnsureFramesFolder() const {
    const QString frames = FramesFolder();
    if (FolderExists(frames)) return;
    if (!QDir().mkpath(frames)) return; // the frames dialog then shows an empty list
    const QDir shipped(programFolder_ + QStringLiteral("frames"));
    // A missing shipped folder lists nothing, and failed copies are ignored, so those frames are
    // simply absent.
    for (const QString& name : shipped.entryList(QDir::Files | QDir::Hidden))
        QFile::copy(shipped.filePath(name), frames + name);
}

QString TAppFolders::MyDocuments() {
    return WithTrailingSlash(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

QString TAppFolders::MyPictures() {
    TSystemSettings system;
    QString pictures = system.ShellPictures();
    if (pictures.isEmpty()) {
        pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        if (pictures.isEmpty()) pictures = MyDocuments() + QStringLiteral("My Pictures");
        QDir().mkpath(pictures);
        try {
            system.SetShellPictures(pictures);
        } catch (const EKeyStoreError&) {
            // Not remembered; it is found the same way next time.
        }
    }
    return WithTrailingSlash(pictures);
}

bool TAppFolders::FolderExists(const QString& path) {
    const QFileInfo info(path);
    // Execute permission is required as well, so a folder that cannot be entered counts as
    // missing.
    return !path.isEmpty() && info.isDir() && info.isExecutable();
}

QString TAppFolders::DefaultImage() const {
    const QString name = QString::fromUtf8(DefaultImageName);
    const QString inPictures = MyPictures() + name;
    if (QFileInfo::exists(inPictures)) return inPictures;
    const QString installed = programFolder_ + name;
    // When nothing is installed either, the pictures path is still returned, naming a file that
    // does not exist.
    if (!QFileInfo::exists(installed)) return inPictures;
    // Should the pictures folder refuse the copy, the installed picture is shown.
    return QFile::copy(installed, inPictures) ? inPictures : installed;
}

} // namespace vz
