#pragma once

#include "platform/shell/ApplicationEntry.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vz {

// Where desktop applications and their file-type associations are looked up.
struct TApplicationPlaces {
    QStringList DataFolders;   // $XDG_DATA_HOME first, then $XDG_DATA_DIRS
    QStringList ConfigFolders; // $XDG_CONFIG_HOME first, then $XDG_CONFIG_DIRS
    QStringList Desktops;      // $XDG_CURRENT_DESKTOP, lower case
    QString Locale;            // for the names ("de_AT")

    // From the environment, with the XDG defaults for unset variables.
    static TApplicationPlaces FromEnvironment();
};

// The MIME type of the file as the program tells files apart (by the name's
// extension), followed by its aliases and its parent types; application/octet-stream
// only when nothing more specific is known.
QStringList MimeTypesOfFile(const QString& file);

// The applications registered for any of the MIME types, each desktop file ID once:
// first the default applications of the mimeapps.list files, then their added
// associations, then the other entries whose MimeType key names one of the types,
// by name. An entry found earlier in the data folders hides one of the same ID found
// later; entries that are hidden, not applications, run in a terminal, lack a usable
// Exec line, whose TryExec program is missing, or whose association a mimeapps.list
// removes are left out. Unreadable files are skipped.
QList<TApplicationEntry> ApplicationsForTypes(const QStringList& mimeTypes,
                                              const TApplicationPlaces& places);

} // namespace vz
