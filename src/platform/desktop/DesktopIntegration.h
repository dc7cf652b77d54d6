#pragma once

#include "platform/desktop/MimePackage.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace vz {

// The user's applications folder of the desktop: $XDG_DATA_HOME/applications/
// (by default ~/.local/share/applications/), with a trailing "/".
QString UserApplicationsFolder();

// The user's list of default applications: $XDG_CONFIG_HOME/mimeapps.list (by
// default ~/.config/mimeapps.list).
QString MimeAppsListPath();

// Makes the desktop open files of `defaultTypes` with `program`: writes the desktop
// entry (reading `mimeTypes`) into the user's applications folder and makes it the
// default application of `defaultTypes` in the user's mimeapps.list (and no longer
// the default of the other `mimeTypes`), keeping every other entry there. Each file is replaced
// atomically, so a failure leaves it as it was; EFileError names the file and the reason
// (EProgramEntryError for a program path no entry can name, before anything is written).
void RegisterDesktopApplication(const QString& program, const QStringList& mimeTypes,
                                const QStringList& defaultTypes);

// The folder of the user's own MIME definitions: $XDG_DATA_HOME/mime/, with a
// trailing "/".
QString UserMimeFolder();

// The MIME types (and their aliases) the shared MIME databases define: those of
// $XDG_DATA_DIRS, not the user's own.
QSet<QString> SharedMimeTypes();

// `globs` without the entries of `types`.
TMimeGlobs WithoutTypes(TMimeGlobs globs, const QSet<QString>& types);

// Teaches the desktop file name patterns of types it does not know: adds `globs` to
// the program's package in the user's MIME folder (what the package defined stays),
// leaving out every type the shared MIME database defines (SharedMimeTypes), also
// one an existing package declares; a package left without types is removed. When
// the package changed, update-mime-database rebuilds the user's MIME database if the
// tool is installed (otherwise the next update of the database reads the package).
// EFileError when the package cannot be read, written or removed.
void AddMimeDefinitions(const TMimeGlobs& globs);

} // namespace vz
