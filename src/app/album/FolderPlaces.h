#pragma once

#include <QList>
#include <QString>

namespace vz {

// A top-level folder of the album's tree.
struct TFolderPlace {
    QString Name; // as the tree shows it
    QString Path; // absolute, without a trailing "/" (except the root "/")

    bool operator==(const TFolderPlace&) const = default;
};

// The places a Linux file manager shows first, each folder once, in this order: the
// home folder, the XDG user folders for pictures, the desktop and documents (those
// that exist and are not the home folder itself), the mounted removable and extra
// drives, the folders of the GTK bookmarks file ($XDG_CONFIG_HOME/gtk-3.0/bookmarks),
// then the file system's root. Folders that do not exist are left out.
QList<TFolderPlace> FolderPlaces();

// The local folders of a GTK bookmarks file's text ("file:///path Label" per line,
// the label optional), named by their label or else by the folder's name; other
// schemes and lines that are not URLs are left out. Existence is not checked.
QList<TFolderPlace> ParseBookmarks(const QString& text);

} // namespace vz
