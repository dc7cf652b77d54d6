/*
 * Checks the favorites list helpers. SortedTitles orders titles ignoring letter case and keeps
 * equal titles in list order. LoadFavoritesFile empties the list and creates an empty file when
 * none exists, or loads an existing one without rewriting it, and throws when the file's folder
 * cannot be made.
 */
#include "features/lists/FavoritesList.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace vz;

namespace {

// Each key gets the path "/p/" plus the key, so the list's titles are the keys themselves.
TListFile ListOf(std::initializer_list<const char*> keys) {
    TListFile list;
    for (const char* key : keys)
        list.Add(key, std::string("/p/") + key);
    return list;
}

} // namespace

// "b","B","a","A" becomes a, A, b, B: letters compare equal across case and ties stay in list
// order. The symbol titles already stand in ascending character order, so they come out unchanged.
TEST(FavoritesListTest, TitlesSortWithoutLetterCaseKeepingTiesInListOrder) {
    const struct {
        TListFile list;
        QStringList sorted;
    } cases[] = {
        {ListOf({}), {}},
        {ListOf({"zeta", "Alpha", "beta"}), {"Alpha", "beta", "zeta"}},
        {ListOf({"b", "B", "a", "A"}), {"a", "A", "b", "B"}},
        {ListOf({"B", "b"}), {"B", "b"}},
        {ListOf({"&Z", "/home/x.png", "_u"}), {"&Z", "/home/x.png", "_u"}},
    };
    for (const auto& x : cases)
        EXPECT_EQ(SortedTitles(x.list), x.sorted) << ListTitles(x.list).join(",").toStdString();
}

TEST(FavoritesListTest, MissingFileIsCreatedEmptyAndExistingOneLoadedAsIs) {
    QTemporaryDir dir;
    const QString path = dir.filePath("favorites.dat");
    TListFile list = ListOf({"left over"});
    // The list starts with an entry, so the empty result shows that loading replaces the list
    // rather than adding to it.
    LoadFavoritesFile(list, path);
    EXPECT_EQ(list.Count(), 0);
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(QFileInfo(path).size(), 0);

    const TListFile stored = ListOf({"ü title", "b"});
    // The non-ASCII title checks that the saved text round-trips back to the same UTF-8 title.
    stored.SaveToFile(ToListText(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    LoadFavoritesFile(list, path);
    EXPECT_EQ(ListTitles(list), QStringList({QString::fromUtf8("ü title"), "b"}));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The bytes after loading match those read before, so loading an existing file never writes
    // it.
    EXPECT_EQ(file.readAll(), bytes);
}

TEST(FavoritesListTest, UnwritableFolderIsAnError) {
    TListFile list;
    // A folder under /proc cannot be created, so preparing the file fails and must throw.
    EXPECT_ANY_THROW(LoadFavoritesFile(list, "/proc/no such folder/favorites.dat"));
}
