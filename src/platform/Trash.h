#pragma once

#include <QString>
#include <QStringList>

namespace vz {

// The confirmation asked before files go to the trash: the file's name for one file,
// the count for several.
QString TrashQuestion(const QStringList& paths);

// Moves each file to the desktop's trash and goes on after a failure; the result holds
// "name: reason" for every file that could not be moved.
QStringList MoveFilesToTrash(const QStringList& paths);

} // namespace vz
