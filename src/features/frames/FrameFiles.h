#pragma once

#include <QString>
#include <QStringList>

namespace vz {

// The files of the frames folder.

// A frame file is one whose extension, upper-cased, is ".ADA"; folders pass too
// (they are browsed, not laid over a picture).
bool FramesEnumFolder(const QString& name, bool isFolder);

// Full paths of the frame files in `folder`, in name order (letter case ignored).
QStringList FrameFilesIn(const QString& folder);

// Copies every file of `picked` into `folder` under its own file name. A file of
// that name already in the folder is never overwritten: such a copy is skipped, as
// is any copy that fails. Returns the paths of the copies made.
QStringList AddFrameFiles(const QStringList& picked, const QString& folder);

} // namespace vz
