/*
 * Tests TFolderNavigator, which lists the files of a folder that match its masks in natural order
 * (letter case ignored, numbers by value) and steps through them with Next, Previous, First and
 * Last, setting Wrapped when a step would pass an end. Each test works in a fresh temporary folder
 * inside the test home. Tests check that Added and Removed keep Files equal to a fresh ListFolder,
 * and that SetFileUnlisted leaves Files empty until SetListing or SetFile supplies a listing. The
 * static RecycleFile and RenameFile are checked against the real trash and file systems.
 */
#include "app/document/FolderNavigator.h"
#include "platform/NaturalOrder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace vz {
namespace {

// A folder inside the test home (so the trash is the test home's trash).
class TFolderNavigatorTest : public ::testing::Test {
protected:
    // HOME must be set by the test environment; mkpath creates it if it is missing. The XXXXXX
    // template gives each test its own folder, which is deleted when folder_ is destroyed.
    void SetUp() override {
        const QString home = qEnvironmentVariable("HOME");
        ASSERT_FALSE(home.isEmpty());
        QDir().mkpath(home);
        folder_ = std::make_unique<QTemporaryDir>(home + "/changefile-XXXXXX");
        ASSERT_TRUE(folder_->isValid());
        // The trailing slash lets bare names be appended to form full paths.
        dir_ = folder_->path() + "/";
    }

    // Uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions that
    // return void. The QFile closes when it goes out of scope, so the content is on disk once this
    // returns.
    QString Touch(const QString& name, const QByteArray& content = "x") {
        QFile file(dir_ + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return dir_ + name;
    }

    // Keeps the order of the names, so callers write the expected listing already sorted.
    QStringList Paths(const QStringList& names) {
        QStringList paths;
        for (const QString& name : names)
            paths << dir_ + name;
        return paths;
    }

    // Held by pointer because its path depends on HOME, which is only read in SetUp.
    std::unique_ptr<QTemporaryDir> folder_;
    QString dir_;
};

// B.png sorts between a.jpg and c.gif, so letter case is ignored. A navigator built from a file
// path starts with the "*.*" masks.
TEST_F(TFolderNavigatorTest, SortsWithoutRegardToCaseAndSteps) {
    for (const char* name : {"c.gif", "B.png", "a.jpg"})
        Touch(name);
    TFolderNavigator list(dir_ + "B.png");
    EXPECT_EQ(list.Folder, dir_);
    EXPECT_EQ(list.Masks, "*.*");
    EXPECT_EQ(list.Files, Paths({"a.jpg", "B.png", "c.gif"}));

    list.Next();
    EXPECT_EQ(list.FileName, dir_ + "c.gif");
    EXPECT_FALSE(list.Wrapped);
    list.Next(); // past the end: stays on the last and says so
    EXPECT_EQ(list.FileName, dir_ + "c.gif");
    EXPECT_TRUE(list.Wrapped);
    list.First();
    EXPECT_FALSE(list.Wrapped);
    EXPECT_EQ(list.FileName, dir_ + "a.jpg");
    list.Previous(); // before the start
    EXPECT_EQ(list.FileName, dir_ + "a.jpg");
    EXPECT_TRUE(list.Wrapped);
    list.Last();
    EXPECT_EQ(list.FileName, dir_ + "c.gif");
    EXPECT_FALSE(list.Wrapped);
}

// Each case names a file that is not on disk and sorts at a different place among b, d and f.
TEST_F(TFolderNavigatorTest, StepsFromAFileThatIsNotListedToItsNeighbours) {
    // The file was just moved to the trash: Next goes to the file that followed it,
    // Previous to the one before it; past an end the step reports the wrap.
    for (const char* name : {"b.jpg", "d.jpg", "f.jpg"})
        Touch(name);
    struct Case {
        const char* gone;
        const char* next;
        bool nextWrapped;
        const char* previous;
        bool previousWrapped;
    };
    // For a.jpg nothing comes before it, so Previous lands on the first file, b.jpg, and reports
    // the wrap. E.JPG falls between d and f when case is ignored. For g.jpg, Next can only reach
    // f.jpg, so it wraps.
    const Case cases[] = {
        {"a.jpg", "b.jpg", false, "b.jpg", true},
        {"c.jpg", "d.jpg", false, "b.jpg", false},
        {"E.JPG", "f.jpg", false, "d.jpg", false},
        {"g.jpg", "f.jpg", true, "f.jpg", false},
    };
    for (const Case& c : cases) {
        TFolderNavigator list(dir_ + c.gone);
        ASSERT_EQ(list.Files.size(), 3);
        list.Next();
        EXPECT_EQ(list.FileName, dir_ + c.next) << c.gone;
        EXPECT_EQ(list.Wrapped, c.nextWrapped) << c.gone;
        // Next moved the position, so the navigator is reset to the missing name before Previous
        // is checked.
        list.SetFile(dir_ + c.gone);
        list.Previous();
        EXPECT_EQ(list.FileName, dir_ + c.previous) << c.gone;
        EXPECT_EQ(list.Wrapped, c.previousWrapped) << c.gone;
    }
}

// img1 < IMG2 < img02b < img9 < img10 < Img100 by number value. img02b follows IMG2 because both
// hold the value 2 and it has the extra "b". photo follows all of them because p sorts after i.
TEST_F(TFolderNavigatorTest, SortsNumbersByValueWithoutRegardToCase) {
    for (const char* name :
         {"img10.png", "IMG2.png", "img1.png", "img02b.png", "Img100.png", "photo.png", "img9.png"})
        Touch(name);
    TFolderNavigator list(dir_ + "img1.png");
    EXPECT_EQ(list.Files, Paths({"img1.png", "IMG2.png", "img02b.png", "img9.png", "img10.png",
                                 "Img100.png", "photo.png"}));
    list.Next();
    EXPECT_EQ(list.FileName, dir_ + "IMG2.png");
}

// The expected list comes from std::sort with TNaturalOrder on the full paths. Both the static
// ListFolder and the constructor must produce exactly that order.
TEST_F(TFolderNavigatorTest, ListingSortsAsTheNaturalOrderComparesEveryPair) {
    // Names where keys made once must still agree with comparing the names: letter
    // case, numbers by value with leading zeros, accents, punctuation, spaces.
    const QStringList names{"img10.png", "IMG2.png", "img1.png",   "img02b.png", "Img100.png",
                            "img9.png",  "Éte.png",  "ete.png",    "Ete.png",    "été 2.png",
                            "a b.png",   "a-b.png",  "a_b.png",    "ab.png",     "AB.png",
                            "x007.png",  "x7.png",   "x0007a.png", "_x.png",     "10.png",
                            "9.png",     "zz.png",   "Zz1.png",    "zZ01.png"};
    for (const QString& name : names)
        Touch(name);
    QStringList expected = Paths(names);
    std::sort(expected.begin(), expected.end(), TNaturalOrder());
    const QStringList listed = TFolderNavigator::ListFolder(dir_, "*.png");
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(TFolderNavigator(dir_ + "ab.png").Files, expected);
}

// After each change on disk, the in-place update must equal a fresh listing, so the insert
// position agrees with the sort for every name.
TEST_F(TFolderNavigatorTest, ChangesInPlaceGiveWhatANewListingGives) {
    // Names that stress the sort: case, numbers by value, accents, punctuation.
    const QStringList present{"img10.png", "IMG2.png", "Éte.png", "a b.png", "x007.png",
                              "zz.png",    "_x.png",   "9.png",   "AB.png"};
    for (const QString& name : present)
        Touch(name);
    struct Case {
        const char* name;
        bool create; // else the name is deleted
    };
    const Case cases[] = {
        {"img9.png", true},   {"img02.png", true}, {"ete.png", true},   {"ab.png", true},
        {"a-b.png", true},    {"x7.png", true},    {"Zz1.png", true},   {"10.png", true},
        {"img10.png", false}, {"Éte.png", false},  {"_x.png", false},   {"zz.png", false},
        {"AA.PNG", true},     {"first.png", true}, {"img9.png", false}, {"AB.png", false},
    };
    // Masks is set before SetFile so the first listing already uses "*.png".
    TFolderNavigator list;
    list.Masks = "*.png";
    list.SetFile(dir_ + "9.png");
    for (const Case& c : cases) {
        const QString path = dir_ + QString::fromUtf8(c.name);
        if (c.create) {
            Touch(QString::fromUtf8(c.name));
            list.Added(path);
            // The second Added of the same path must not add a duplicate entry.
            list.Added(path); // once only
        } else {
            ASSERT_TRUE(QFile::remove(path));
            list.Removed(path);
        }
        ASSERT_EQ(list.Files, TFolderNavigator::ListFolder(dir_, "*.png")) << c.name;
        // IndexOf on the new path must find that exact path in Files.
        if (c.create) EXPECT_EQ(list.Files.value(list.IndexOf(path)), path) << c.name;
    }

    // Only what a listing would hold: not another folder, another mask, a missing
    // file or a folder.
    const QStringList before = list.Files;
    // Each of these is something a listing leaves out: a file in a subfolder, a name that does not
    // match the mask, a missing file, and a folder whose name matches the mask.
    QDir().mkpath(dir_ + "sub");
    Touch("sub/in-sub.png");
    Touch("notes.txt");
    QDir().mkpath(dir_ + "dir.png");
    for (const QString& name : {"sub/in-sub.png", "notes.txt", "missing.png", "dir.png"})
        list.Added(dir_ + name);
    list.Removed(dir_ + "missing.png");
    EXPECT_EQ(list.Files, before);

    // Before the folder is listed there is nothing to change.
    list.SetFileUnlisted(dir_ + "9.png");
    list.Added(dir_ + "ab.png");
    EXPECT_TRUE(list.Files.isEmpty());
    EXPECT_FALSE(list.Listed());
}

// A navigator with no listing knows its Folder and FileName but has no Files. A listing handed to
// it with SetListing is used as is, and here the "*.jpg" mask keeps out c.txt.
TEST_F(TFolderNavigatorTest, UnlistedNavigatorTakesTheListingItIsHanded) {
    for (const char* name : {"b.jpg", "a.jpg", "c.txt"})
        Touch(name);
    TFolderNavigator list;
    list.Masks = "*.jpg";
    list.SetFileUnlisted(dir_ + "b.jpg");
    EXPECT_FALSE(list.Listed());
    EXPECT_TRUE(list.Files.isEmpty());
    EXPECT_EQ(list.Folder, dir_);
    list.Next(); // nothing to step through yet
    EXPECT_EQ(list.FileName, dir_ + "b.jpg");
    list.SetListing(TFolderNavigator::ListFolder(list.Folder, list.Masks));
    EXPECT_TRUE(list.Listed());
    EXPECT_EQ(list.Files, Paths({"a.jpg", "b.jpg"}));
    list.Previous();
    EXPECT_EQ(list.FileName, dir_ + "a.jpg");
    // SetFileUnlisted clears the listing again, and SetFile reads the folder once more.
    list.SetFileUnlisted(dir_ + "a.jpg");
    EXPECT_FALSE(list.Listed());
    list.SetFile(dir_ + "a.jpg");
    EXPECT_TRUE(list.Listed());
}

// Masks are separated by semicolons and match without regard to case. A file that matches several
// masks is listed once. "*.*" also lists README, which has no dot. The folder folder.jpg is never
// listed, and empty masks list nothing. Changing the masks keeps the current FileName.
TEST_F(TFolderNavigatorTest, MasksMatchWithoutRegardToCaseAndListEachFileOnce) {
    for (const char* name :
         {"photo.JPG", "scan.jpeg", "notes.txt", "README", "pic.png.bak", "x.png"})
        Touch(name);
    QDir(dir_).mkdir("folder.jpg");
    TFolderNavigator list(dir_ + "photo.JPG");

    struct Case {
        const char* masks;
        QStringList expected;
    };
    const Case cases[] = {
        {"*.jpg", {"photo.JPG"}},
        {"*.jpg;*.JPG;p*", {"photo.JPG", "pic.png.bak"}},
        {"*.jpg;*.jpeg;*.png", {"photo.JPG", "scan.jpeg", "x.png"}},
        {"*.*", {"notes.txt", "photo.JPG", "pic.png.bak", "README", "scan.jpeg", "x.png"}},
        {"?.png", {"x.png"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        list.SetMasks(c.masks);
        EXPECT_EQ(list.Masks, c.masks);
        EXPECT_EQ(list.Files, Paths(c.expected)) << c.masks;
        EXPECT_EQ(list.FileName, dir_ + "photo.JPG") << c.masks;
    }
}

// A hidden file and a symlink to a file are listed. A folder, a FIFO and a symlink to a missing
// file are not.
TEST_F(TFolderNavigatorTest, ListsHiddenFilesButNoFoldersOrSpecialFiles) {
    Touch(".hidden.png");
    Touch("shown.png");
    QDir(dir_).mkdir("sub.png");
    // Mode 0600 makes the named pipe readable and writable by the owner only.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir_ + "pipe.png").constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(dir_ + "shown.png", dir_ + "link.png"));
    ASSERT_TRUE(QFile::link(dir_ + "missing.png", dir_ + "dangling.png"));
    TFolderNavigator list(dir_ + "shown.png");
    list.SetMasks("*.png");
    EXPECT_EQ(list.Files, Paths({".hidden.png", "link.png", "shown.png"}));
}

// IndexOf prefers an exact match (A.jpg), falls back to a match that ignores case (B.JPG finds
// b.jpg), and gives -1 when nothing matches.
TEST_F(TFolderNavigatorTest, NamesDifferingOnlyInCaseAreAllVisited) {
    for (const char* name : {"a.jpg", "A.jpg", "b.jpg"})
        Touch(name);
    TFolderNavigator list(dir_ + "A.jpg");
    ASSERT_EQ(list.Files.size(), 3);
    EXPECT_EQ(list.IndexOf(dir_ + "A.jpg"), list.Files.indexOf(dir_ + "A.jpg"));
    EXPECT_EQ(list.IndexOf(dir_ + "B.JPG"), list.Files.indexOf(dir_ + "b.jpg"));
    EXPECT_EQ(list.IndexOf(dir_ + "c.jpg"), -1);

    // The order of a.jpg and A.jpg is not checked; the visited names are sorted before comparing,
    // so the test only requires that three steps reach all three files.
    list.First();
    QStringList visited{list.FileName};
    for (int i = 0; i < 2; ++i) {
        list.Next();
        visited << list.FileName;
    }
    visited.sort();
    EXPECT_EQ(visited, Paths({"A.jpg", "a.jpg", "b.jpg"}));
}

// Covers an existing folder with no files and a folder that does not exist. In both, stepping must
// leave FileName unchanged.
TEST_F(TFolderNavigatorTest, EmptyListsLeaveTheFileAlone) {
    TFolderNavigator empty(dir_ + "only.png"); // folder without files
    TFolderNavigator missing(dir_ + "no-such-folder/x.png");
    for (TFolderNavigator* list : {&empty, &missing}) {
        EXPECT_TRUE(list->Files.isEmpty());
        const QString before = list->FileName;
        list->Next();
        list->Previous();
        list->First();
        list->Last();
        EXPECT_EQ(list->FileName, before);
    }
}

// With one file, Next and Previous both report a wrap and stay on that file.
TEST_F(TFolderNavigatorTest, OneFileFolderStaysOnThatFile) {
    Touch("one.png");
    TFolderNavigator list(dir_ + "one.png");
    list.Next();
    EXPECT_TRUE(list.Wrapped);
    EXPECT_EQ(list.FileName, dir_ + "one.png");
    list.Previous();
    EXPECT_TRUE(list.Wrapped);
    EXPECT_EQ(list.FileName, dir_ + "one.png");
}

// The current directory is restored right after construction so a failed expectation cannot leave
// later tests in the wrong folder. A bare name leaves Folder empty and lists bare names.
TEST_F(TFolderNavigatorTest, NameWithoutFolderListsTheCurrentFolder) {
    Touch("b.png");
    Touch("a.png");
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir_));
    TFolderNavigator list("b.png");
    QDir::setCurrent(previous);
    EXPECT_TRUE(list.Folder.isEmpty());
    EXPECT_EQ(list.Files, QStringList({"a.png", "b.png"}));
}

TEST_F(TFolderNavigatorTest, RecycleMovesTheFileToTheTrash) {
    const QString file = Touch("bin me.png", "picture bytes");
    EXPECT_TRUE(TFolderNavigator::RecycleQuestion(file).contains(file));
    ASSERT_TRUE(TFolderNavigator::RecycleFile(file));
    EXPECT_FALSE(QFileInfo::exists(file));

    // It is in the freedesktop trash of the (test) home, content intact.
    // The test's items are emptied from the trash again.
    const QString trash = qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/";
    bool found = false;
    QDirIterator it(trash + "files", QDir::Files);
    while (it.hasNext()) {
        QFile trashed(it.next());
        // The name in the trash may differ from the original, so entries are matched by the part
        // of the name that is kept.
        if (!trashed.fileName().contains("bin me")) continue;
        ASSERT_TRUE(trashed.open(QIODevice::ReadOnly));
        found = found || trashed.readAll() == "picture bytes";
        trashed.remove();
        QFile::remove(trash + "info/" + QFileInfo(trashed).fileName() + ".trashinfo");
    }
    EXPECT_TRUE(found);

    // A file that is already gone, an empty path and a folder all return false, and the folder
    // stays where it is.
    EXPECT_FALSE(TFolderNavigator::RecycleFile(file)); // gone: nothing to do
    EXPECT_FALSE(TFolderNavigator::RecycleFile(QString()));
    QDir(dir_).mkdir("folder.png");
    EXPECT_FALSE(TFolderNavigator::RecycleFile(dir_ + "folder.png"));
    EXPECT_TRUE(QFileInfo(dir_ + "folder.png").isDir());
}

// A rename may move the file into another folder. It fails with EFileOperationError, whose message
// carries the system error text, when the target exists, the source is missing or the target
// folder is missing. In every failure the source stays in place.
TEST_F(TFolderNavigatorTest, RenameMovesAndNeverReplaces) {
    const QString from = Touch("old.png", "old");
    QDir(dir_).mkdir("other");
    TFolderNavigator::RenameFile(from, dir_ + "other/new.png");
    EXPECT_FALSE(QFileInfo::exists(from));
    QFile moved(dir_ + "other/new.png");
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    EXPECT_EQ(moved.readAll(), "old");

    const QString a = Touch("a.png", "a"), b = Touch("b.png", "b");
    try {
        TFolderNavigator::RenameFile(a, b);
        FAIL() << "an existing target was replaced";
    } catch (const EFileOperationError& e) {
        EXPECT_NE(std::string(e.what()).find("File exists"), std::string::npos) << e.what();
    }
    // The existing target still holds its own bytes, so it was not overwritten.
    QFile kept(b);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "b");
    EXPECT_TRUE(QFileInfo::exists(a));

    try {
        TFolderNavigator::RenameFile(dir_ + "nothing.png", dir_ + "c.png");
        FAIL() << "renaming a missing file succeeded";
    } catch (const EFileOperationError& e) {
        EXPECT_NE(std::string(e.what()).find("No such file"), std::string::npos) << e.what();
    }
    EXPECT_THROW(TFolderNavigator::RenameFile(a, dir_ + "no-folder/a.png"), EFileOperationError);
    EXPECT_TRUE(QFileInfo::exists(a));
}

// /dev/shm serves as a second file system. The test is skipped if it cannot be read or if it has
// the same device number as the test folder.
TEST_F(TFolderNavigatorTest, RenameMovesToAnotherFileSystem) {
    struct stat here {
    }, there{};
    if (::stat("/dev/shm", &there) != 0 ||
        ::stat(QFile::encodeName(dir_).constData(), &here) != 0 || here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second file system to move to";
    QTemporaryDir other("/dev/shm/vz-rename-XXXXXX");
    ASSERT_TRUE(other.isValid());
    const QString from = Touch("travel.png", "travelling");
    const QString to = other.path() + "/arrived.png";
    TFolderNavigator::RenameFile(from, to);
    EXPECT_FALSE(QFileInfo::exists(from));
    QFile arrived(to);
    ASSERT_TRUE(arrived.open(QIODevice::ReadOnly));
    EXPECT_EQ(arrived.readAll(), "travelling");
    // Listing hidden files too checks that the move left nothing behind in the target folder
    // besides the moved file.
    EXPECT_EQ(QDir(other.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"arrived.png"});

    const QString second = Touch("second.png", "second");
    EXPECT_THROW(TFolderNavigator::RenameFile(second, to), EFileOperationError);
    EXPECT_TRUE(QFileInfo::exists(second));
    // The first read already reached the end of the file, so it is rewound to show the target kept
    // its content after the failed move.
    ASSERT_TRUE(arrived.seek(0));
    EXPECT_EQ(arrived.readAll(), "travelling");
    EXPECT_EQ(QDir(other.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"arrived.png"});
}

} // namespace
} // namespace vz
