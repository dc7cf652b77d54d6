/*
 * Collects the album tree's top-level places. FolderPlaces hands candidates to TPlaceList in a
 * fixed order: home, the standard user folders, mounted drives, GTK bookmarks and the root. The
 * list drops paths that are not existing folders and any path already added, so the first name
 * given to a folder wins. ParseBookmarks only turns bookmark lines into cleaned local paths with
 * names, without checking that they exist.
 */
#include "app/album/FolderPlaces.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QUrl>

namespace vz {

namespace {

QString Clean(const QString& path) {
    // The path is made absolute first and then cleaned, so "/home/u/Pictures/" and
    // "/home/u/./Pictures" both become "/home/u/Pictures".
    return QDir::cleanPath(QDir(path).absolutePath());
}

QString NameOf(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    // The root "/" has an empty file name, so the path itself becomes the name.
    return name.isEmpty() ? path : name;
}

// Volumes a user keeps files on: real devices and the usual mount folders, not the
// system's own (root, boot) nor single files bound into place.
bool IsDrive(const QStorageInfo& volume) {
    if (!volume.isValid() || !volume.isReady()) return false;
    const QString root = volume.rootPath();
    // The root, boot and snap mounts are excluded, and so is any mount whose root is not a
    // directory.
    if (root == QLatin1String("/") || root.startsWith(QLatin1String("/boot")) ||
        root.startsWith(QLatin1String("/snap")) || !QFileInfo(root).isDir())
        return false;
    for (const char* mounts : {"/media/", "/mnt/", "/run/media/"})
        if (root.startsWith(QLatin1String(mounts))) return true;
    // Anywhere else, only a writable volume backed by a /dev device counts.
    return volume.device().startsWith("/dev/") && !volume.isReadOnly();
}

QString DriveName(const QStorageInfo& volume) {
    const QString name = volume.name();
    return name.isEmpty() ? NameOf(volume.rootPath()) : name;
}

QString BookmarksText() {
    QFile file(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
               QStringLiteral("/gtk-3.0/bookmarks"));
    // A missing or unreadable bookmarks file gives empty text, and therefore no bookmarks.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

class TPlaceList {
public:
    void Add(const QString& name, const QString& path) {
        if (path.isEmpty() || !QFileInfo(path).isDir()) return;
        const QString clean = Clean(path);
        // Duplicates are compared after cleaning, so two spellings of one folder collapse to the
        // first.
        for (const TFolderPlace& place : places_)
            if (place.Path == clean) return;
        places_.push_back({name, clean});
    }
    QList<TFolderPlace> Take() { return std::move(places_); }

private:
    QList<TFolderPlace> places_;
};

} // namespace

QList<TFolderPlace> ParseBookmarks(const QString& text) {
    QList<TFolderPlace> places;
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        const QString trimmed = line.trimmed();
        const qsizetype space = trimmed.indexOf(u' ');
        const QUrl url(space < 0 ? trimmed : trimmed.left(space));
        if (!url.isValid() || !url.isLocalFile()) continue;
        const QString path = Clean(url.toLocalFile());
        const QString label = space < 0 ? QString() : trimmed.mid(space + 1).trimmed();
        places.push_back({label.isEmpty() ? NameOf(path) : label, path});
    }
    return places;
}

QList<TFolderPlace> FolderPlaces() {
    TPlaceList list;
    const QString home = Clean(QDir::homePath());
    list.Add(QStringLiteral("Home"), home);
    for (auto location : {QStandardPaths::PicturesLocation, QStandardPaths::DesktopLocation,
                          QStandardPaths::DocumentsLocation}) {
        const QString path = QStandardPaths::writableLocation(location);
        // A user folder that resolves to home is skipped, so home keeps the name "Home".
        if (!path.isEmpty() && Clean(path) != home) list.Add(NameOf(path), path);
    }
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (IsDrive(volume)) list.Add(DriveName(volume), volume.rootPath());
    for (const TFolderPlace& bookmark : ParseBookmarks(BookmarksText()))
        list.Add(bookmark.Name, bookmark.Path);
    // The root comes last, so a bookmark of "/" added earlier keeps its own label.
    list.Add(QStringLiteral("/"), QDir::rootPath());
    return list.Take();
}

} // namespace vz
