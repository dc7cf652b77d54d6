/*
 * Checks where the program keeps its folders inside the sandbox home. The tests cover the data and
 * frames folders with their one-time copy of the shipped frames, the pictures folder that is
 * created and remembered in the system settings, FolderExists on files and folders, the default
 * image copied into the pictures folder, and WithTrailingSlash. Write makes any missing parent
 * folders, and Read returns "<missing>" for a file that does not exist, so a missing file shows up
 * as a plain mismatch.
 */
#include "app/document/AppFolders.h"

#include "settings/SystemSettings.h"
#include "unit/app/document/DocumentSandbox.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

namespace vz {
namespace {

class TAppFoldersTest : public test::TDocumentSandbox {
protected:
    void Write(const QString& path, const QByteArray& content) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QByteArray Read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
};

TEST_F(TAppFoldersTest, FramesFolderIsMadeInTheDataFolderWithTheShippedFrames) {
    Write(programFolder_ + "frames/Gold.ada", "gold");
    Write(programFolder_ + "frames/Wood.ada", "wood");
    const QString data = home_ + "/.local/share/VistelloZavo/";
    {
        // chopped(1) drops the trailing slash; ProgramFolder must give it back.
        const TAppFolders folders(programFolder_.chopped(1)); // also without a trailing "/"
        EXPECT_EQ(folders.ProgramFolder(), programFolder_);
        EXPECT_EQ(folders.DataFolder(), data);
        EXPECT_EQ(folders.FramesFolder(), data + "frames/");
    }
    // The copies remain after the folders object is gone.
    EXPECT_EQ(Read(data + "frames/Gold.ada"), "gold");
    EXPECT_EQ(Read(data + "frames/Wood.ada"), "wood");

    // Only the first start copies: what the user removed stays removed.
    QFile::remove(data + "frames/Gold.ada");
    // A second object does not restore a frame the user removed.
    TAppFolders again(programFolder_);
    EXPECT_FALSE(QFileInfo::exists(data + "frames/Gold.ada"));

    // Without shipped frames the folder is still made; an explicit data folder is used.
    const TAppFolders own(root_->path() + "/empty-program", root_->path() + "/data");
    EXPECT_EQ(own.FramesFolder(), root_->path() + "/data/frames/");
    EXPECT_TRUE(TAppFolders::FolderExists(own.FramesFolder()));
}

TEST_F(TAppFoldersTest, MyPicturesIsRememberedInTheShellFolders) {
    TSystemSettings system;
    // The sandbox starts with no stored pictures folder.
    EXPECT_TRUE(system.ShellPictures().isEmpty());
    const QString pictures = TAppFolders::MyPictures();
    EXPECT_TRUE(pictures.endsWith('/'));
    EXPECT_TRUE(pictures.startsWith(home_ + "/"));
    EXPECT_TRUE(TAppFolders::FolderExists(pictures));
    // The stored value may lack the slash, so it is normalised before the comparison.
    EXPECT_EQ(WithTrailingSlash(system.ShellPictures()), pictures);

    // A stored value wins, as it is.
    system.SetShellPictures(root_->path() + "/Elsewhere");
    // A stored path is taken as it is; only the slash is added.
    EXPECT_EQ(TAppFolders::MyPictures(), root_->path() + "/Elsewhere/");

    EXPECT_TRUE(TAppFolders::MyDocuments().endsWith('/'));
}

TEST_F(TAppFoldersTest, FolderExistsOnlyForFolders) {
    Write(root_->path() + "/file", "x");
    struct Case {
        QString path;
        bool exists;
    };
    const Case cases[] = {
        {root_->path(), true},
        {root_->path() + "/", true},
        {root_->path() + "/file", false},
        {root_->path() + "/none", false},
        {QString(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TAppFolders::FolderExists(c.path), c.exists) << c.path.toStdString();
}

TEST_F(TAppFoldersTest, DefaultImageIsCopiedIntoThePicturesFolder) {
    const TAppFolders folders(programFolder_);
    const QString target = TAppFolders::MyPictures() + DefaultImageName;
    // Nothing installed: the name in the pictures folder, which the loader finds missing.
    EXPECT_EQ(folders.DefaultImage(), target);
    EXPECT_FALSE(QFileInfo::exists(target));

    Write(programFolder_ + DefaultImageName, "picture");
    EXPECT_EQ(folders.DefaultImage(), target);
    EXPECT_EQ(Read(target), "picture");
    EXPECT_EQ(Read(programFolder_ + DefaultImageName), "picture");

    Write(target, "the user's own"); // an existing copy is left alone
    EXPECT_EQ(folders.DefaultImage(), target);
    EXPECT_EQ(Read(target), "the user's own");

    // A pictures folder that cannot take the copy: the installed picture is shown.
    QFile::remove(target);
    // The pictures setting names a path that is then made a regular file, so the copy cannot go
    // into it.
    TSystemSettings().SetShellPictures(root_->path() + "/file-not-folder");
    Write(root_->path() + "/file-not-folder", "x");
    EXPECT_EQ(folders.DefaultImage(), programFolder_ + DefaultImageName);
}

TEST(WithTrailingSlash, AddsOneSlashWhenMissing) {
    EXPECT_EQ(WithTrailingSlash("/a/b"), "/a/b/");
    EXPECT_EQ(WithTrailingSlash("/a/b/"), "/a/b/");
    // An empty path stays empty and does not become "/".
    EXPECT_EQ(WithTrailingSlash(""), "");
}

} // namespace
} // namespace vz
