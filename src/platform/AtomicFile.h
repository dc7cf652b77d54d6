#pragma once

#include <QByteArray>
#include <QString>

namespace vz {

// Replaces the content of `path` with `data` so that the file is at every moment
// either wholly old or wholly new: the data goes to a temporary file beside it
// ("<name>.tmp.XXXXXX"), is flushed to the disk, gets the old file's permissions (a
// new file: 0666 less the umask) and is renamed over `path`; then the folder is
// flushed. A symbolic link at `path` is followed and its target replaced. On any
// failure the temporary file is removed, `path` is left untouched and EFileError
// names the file and the reason.
void WriteFileAtomically(const QString& path, const QByteArray& data);

// The prefix of the temporary files WriteFileAtomically creates for `path`, so that
// a writer holding the file's lock can remove the leftovers of a crashed one.
QString AtomicTempPrefix(const QString& path);

} // namespace vz
