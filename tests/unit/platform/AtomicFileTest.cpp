/*
 * Tests whole-file replacement and the lookup of the data and config folders. The atomic writer
 * must keep the permission bits of the file it replaces and leave no extra files beside it. It
 * must write through a symbolic link to the target instead of replacing the link. When the folder
 * is missing, it must raise EFileError with the path in the message. The folder test points the
 * XDG variables at a temporary folder and restores them afterwards.
 */
#include "platform/AtomicFile.h"
#include "base/FileError.h"
#include "platform/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace vz {
namespace {

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(AtomicFileTest, ReplacesTheContentAndKeepsThePermissions) {
    QTemporaryDir dir;
    const QString path = dir.filePath("list.dat");
    WriteFileAtomically(path, "first");
    // The mode is changed between the two writes, so the second write must carry it over to the
    // new content.
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0640), 0);
    WriteFileAtomically(path, "second, longer");
    EXPECT_EQ(FileBytes(path), "second, longer");
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // Only the target may remain in the folder, with no temporary sibling left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"list.dat"}));
}

TEST(AtomicFileTest, FollowsASymbolicLink) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("real"));
    const QString target = dir.filePath("real/registry.ini");
    const QString link = dir.filePath("registry.ini");
    WriteFileAtomically(target, "old");
    ASSERT_TRUE(QFile::link(target, link));
    WriteFileAtomically(link, "new");
    // The link must survive as a link, and the new text must land in the file it points to.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(FileBytes(target), "new");
}

TEST(AtomicFileTest, MissingFolderRaisesNamingTheFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("no/such/folder/file.dat");
    try {
        WriteFileAtomically(path, "x");
        FAIL() << "no error";
    } catch (const EFileError& e) {
        // The message must contain the full path that failed.
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(path)) << e.what();
    }
}

TEST(DataFolderTest, FoldersFollowTheXdgVariables) {
    QTemporaryDir dir;
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("config")));
    EXPECT_EQ(DataFolderPath(), dir.filePath("data/VistelloZavo/"));
    EXPECT_EQ(ConfigFolderPath(), dir.filePath("config/VistelloZavo/"));
    // Asking for the path must not create the folder. Only MakeDataFolder creates it.
    EXPECT_FALSE(QFileInfo::exists(DataFolderPath()));
    EXPECT_EQ(MakeDataFolder(), dir.filePath("data/VistelloZavo/"));
    EXPECT_TRUE(QFileInfo(DataFolderPath()).isDir());
    // EXPECT is used rather than ASSERT above, so these restoring lines always run.
    qputenv("XDG_DATA_HOME", oldData);
    qputenv("XDG_CONFIG_HOME", oldConfig);
}

} // namespace
} // namespace vz
