#pragma once

#include "base/ListFile.h"

#include <QString>
#include <QStringList>

namespace vz {

// Titles and paths are kept in list files in the system's 8-bit encoding.
std::string ToListText(const QString& text);
QString FromListText(const std::string& text);

// The keys of a list in list order, as text.
QStringList ListTitles(const TListFile& list);

// The keys ordered alphabetically without regard to letter case; keys that compare
// equal keep their list order. The entries themselves are not reordered.
QStringList SortedTitles(const TListFile& list);

// "favorites.dat" in the data folder; the folder is created when missing (EFileError
// naming it when it cannot be).
QString FavoritesFileName();

// Loads the favorites file into `list`, first creating it empty when it does not
// exist. EFileError when it cannot be created or read (`list` is then empty).
void LoadFavoritesFile(TListFile& list, const QString& fileName);

} // namespace vz
