#pragma once

#include <QByteArray>
#include <QString>

namespace vz {

// base/AtomicFile.h for the Qt side: replaces the content of `path` with `data` so
// that the file is at every moment either wholly old or wholly new (a symbolic link
// stays and its target is replaced); EFileError names the file and the reason.
void WriteFileAtomically(const QString& path, const QByteArray& data);

// The path every temporary file WriteFileAtomically makes for `path` starts with, so
// that a writer holding the file's lock can remove the leftovers of a crashed one.
QString AtomicTempPrefix(const QString& path);

} // namespace vz
