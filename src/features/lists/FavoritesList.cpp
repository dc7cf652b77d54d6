/*
 * Helpers shared by the favorites menu and the list editors. They convert between QString and the
 * 8-bit text that list files store, give a list's titles in list order or sorted order, and load
 * the favorites file.
 */
#include "features/lists/FavoritesList.h"

#include "platform/DataFolder.h"

#include <QFileInfo>

#include <algorithm>

namespace vz {

std::string ToListText(const QString& text) {
    return text.toLocal8Bit().toStdString();
}

QString FromListText(const std::string& text) {
    return QString::fromLocal8Bit(text.data(), qsizetype(text.size()));
}

QStringList ListTitles(const TListFile& list) {
    QStringList titles;
    for (const TListFileEntry& item : list.Items())
        titles << FromListText(item.key);
    return titles;
}

QStringList SortedTitles(const TListFile& list) {
    QStringList titles = ListTitles(list);
    // stable_sort keeps titles that compare equal, such as "a.jpg" and "A.jpg", in their list
    // order.
    std::stable_sort(titles.begin(), titles.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    return titles;
}

QString FavoritesFileName() {
    return MakeDataFolder() + QStringLiteral("favorites.dat");
}

void LoadFavoritesFile(TListFile& list, const QString& fileName) {
    list.Clear();
    const std::string name = ToListText(fileName);
    // Creating the file first means a missing file loads as an empty list instead of failing.
    if (!QFileInfo::exists(fileName)) list.SaveToFile(name);
    list.LoadFromFile(name);
}

} // namespace vz
