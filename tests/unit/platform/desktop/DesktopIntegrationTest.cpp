/*
 * Exercises desktop registration against a throwaway home. SetUp points XDG_DATA_HOME and
 * XDG_CONFIG_HOME into a fresh QTemporaryDir, so UserApplicationsFolder, MimeAppsListPath and
 * UserMimeFolder all resolve inside it. The tests cover writing the program entry and the
 * default-application list, giving back an earlier default when a type is unchecked, and refusing
 * to replace a list that cannot be read. They also cover the user MIME package: it merges new
 * patterns, drops types the shared database already knows, and is deleted once nothing of its own
 * remains. Checks on globs2 run only when update-mime-database is on PATH.
 */
#include "platform/desktop/DesktopIntegration.h"

#include "base/FileError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vz {
namespace {

// Returns an empty string when the file cannot be opened, so a missing file compares as empty
// instead of aborting the test.
QString FileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// ASSERT_TRUE returns only from this helper, so a failed open records a failure and the calling
// test carries on. Fatal assertions in gtest require a void function.
void WriteText(const QString& path, const QByteArray& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

class DesktopIntegrationTest : public ::testing::Test {
protected:
    // The environment is set before any call under test, so every path these functions compute
    // lands inside home_. Each test gets its own directory.
    void SetUp() override {
        ASSERT_TRUE(home_.isValid());
        qputenv("XDG_DATA_HOME", (home_.path() + "/data").toUtf8());
        qputenv("XDG_CONFIG_HOME", (home_.path() + "/config").toUtf8());
    }
    QTemporaryDir home_;
};

TEST_F(DesktopIntegrationTest, WritesTheEntryAndMakesItTheDefaultKeepingOtherEntries) {
    // The applications folder comes back with a trailing slash and the list path without one;
    // later lines append file names directly.
    EXPECT_EQ(UserApplicationsFolder(), home_.path() + "/data/applications/");
    EXPECT_EQ(MimeAppsListPath(), home_.path() + "/config/mimeapps.list");
    ASSERT_TRUE(QDir().mkpath(home_.path() + "/config"));
    WriteText(MimeAppsListPath(), "[Default Applications]\ntext/plain=gedit.desktop;\n");

    // Every type in the second list goes into MimeType, but only those in the third list are made
    // defaults.
    RegisterDesktopApplication("/opt/vz/vistello", {"image/png", "image/jpeg"}, {"image/png"});

    const QString entry = FileText(UserApplicationsFolder() + "vistello.desktop");
    EXPECT_TRUE(entry.contains("\nExec=/opt/vz/vistello %f\n"));
    EXPECT_TRUE(entry.contains("\nMimeType=image/png;image/jpeg;\n"));
    // The existing text/plain line is kept and image/png is appended to the group. The Added
    // Associations group is created and holds only the default type; image/jpeg appears in neither
    // group.
    EXPECT_EQ(FileText(MimeAppsListPath()), "[Default Applications]\n"
                                            "text/plain=gedit.desktop;\n"
                                            "image/png=vistello.desktop;\n"
                                            "\n"
                                            "[Added Associations]\n"
                                            "image/png=vistello.desktop;\n");
    // No temporary files are left beside them.
    EXPECT_EQ(QDir(home_.path() + "/config").entryList(QDir::Files | QDir::Hidden),
              QStringList{"mimeapps.list"});
}

// The first call puts vistello ahead of gimp. The second call unchecks image/png, which takes
// vistello off that default and leaves gimp, while Added Associations keep both types.
TEST_F(DesktopIntegrationTest, AnUncheckedTypeGetsItsEarlierDefaultBack) {
    ASSERT_TRUE(QDir().mkpath(home_.path() + "/config"));
    WriteText(MimeAppsListPath(), "[Default Applications]\nimage/png=gimp.desktop;\n");
    RegisterDesktopApplication("/opt/vz/vistello", {"image/png", "image/jpeg"},
                               {"image/png", "image/jpeg"});
    EXPECT_TRUE(
        FileText(MimeAppsListPath()).contains("image/png=vistello.desktop;gimp.desktop;\n"));
    RegisterDesktopApplication("/opt/vz/vistello", {"image/png", "image/jpeg"}, {"image/jpeg"});
    EXPECT_EQ(FileText(MimeAppsListPath()), "[Default Applications]\n"
                                            "image/png=gimp.desktop;\n"
                                            "image/jpeg=vistello.desktop;\n"
                                            "\n"
                                            "[Added Associations]\n"
                                            "image/png=vistello.desktop;\n"
                                            "image/jpeg=vistello.desktop;\n");
}

TEST_F(DesktopIntegrationTest, AListThatCannotBeReadIsNotReplaced) {
    // A folder where the list should be: it can be neither read nor replaced.
    ASSERT_TRUE(QDir().mkpath(MimeAppsListPath()));
    EXPECT_THROW(RegisterDesktopApplication("/opt/vz/vistello", {"image/png"}, {"image/png"}),
                 EFileError);
    EXPECT_TRUE(QFileInfo(MimeAppsListPath()).isDir());
}

// Two separate calls: the second must merge with the package the first wrote rather than replace
// it.
TEST_F(DesktopIntegrationTest, NewPatternsJoinThePackageAndTheUserDatabase) {
    AddMimeDefinitions({{"image/x-ada", {"*.ada"}}});
    AddMimeDefinitions({{"image/x-mtv", {"*.mtv"}}});
    const QString package = UserMimeFolder() + "packages/vistello-zavo.xml";
    EXPECT_EQ(MimePackageGlobs(FileText(package)),
              (TMimeGlobs{{"image/x-ada", {"*.ada"}}, {"image/x-mtv", {"*.mtv"}}}));
    // globs2 is produced by update-mime-database, in lines of the form weight:type:pattern.
    if (!QStandardPaths::findExecutable("update-mime-database").isEmpty()) {
        const QString globs = FileText(UserMimeFolder() + "globs2");
        EXPECT_TRUE(globs.contains(":image/x-ada:*.ada")) << globs.toStdString();
        EXPECT_TRUE(globs.contains(":image/x-mtv:*.mtv")) << globs.toStdString();
    }
}

// SharedMimeTypes reads the system database; without image/jpeg in it, no shared database is
// assumed and the test is skipped.
TEST_F(DesktopIntegrationTest, TypesTheSharedDatabaseKnowsAreNeverDeclared) {
    const QSet<QString> shared = SharedMimeTypes();
    if (!shared.contains("image/jpeg")) GTEST_SKIP() << "no shared MIME database";
    EXPECT_TRUE(shared.contains("image/x-pcx")) << "an alias counts as known";
    EXPECT_FALSE(shared.contains("image/x-ada"));

    // A package of an earlier version re-declared known types; the next call takes
    // them out and keeps the program's own type.
    const QString package = UserMimeFolder() + "packages/vistello-zavo.xml";
    ASSERT_TRUE(QDir().mkpath(UserMimeFolder() + "packages"));
    // Seeds the package with two types the shared database knows plus one of the program's own.
    WriteText(package, MimePackageText({{"image/jpeg", {"*.jfif"}},
                                        {"image/x-pcx", {"*.pcx"}},
                                        {"image/x-ada", {"*.ada"}}})
                           .toUtf8());
    // image/png is also known, so it is dropped as well, and image/x-mtv joins the surviving
    // image/x-ada.
    AddMimeDefinitions({{"image/png", {"*.png"}}, {"image/x-mtv", {"*.mtv"}}});
    EXPECT_EQ(MimePackageGlobs(FileText(package)),
              (TMimeGlobs{{"image/x-ada", {"*.ada"}}, {"image/x-mtv", {"*.mtv"}}}));
    if (!QStandardPaths::findExecutable("update-mime-database").isEmpty()) {
        const QString globs = FileText(UserMimeFolder() + "globs2");
        EXPECT_FALSE(globs.contains("image/jpeg")) << globs.toStdString();
        EXPECT_TRUE(globs.contains(":image/x-ada:*.ada")) << globs.toStdString();
    }

    // A package left with nothing of its own goes.
    WriteText(package, MimePackageText({{"image/jpeg", {"*.jfif"}}}).toUtf8());
    // Even an empty call cleans the existing package; here only a known type remains, so the file
    // is deleted.
    AddMimeDefinitions({});
    EXPECT_FALSE(QFileInfo::exists(package));
    // image/jpeg.xml would be generated from the package, so its absence shows the user database
    // was rebuilt without it.
    if (!QStandardPaths::findExecutable("update-mime-database").isEmpty())
        EXPECT_FALSE(QFileInfo::exists(UserMimeFolder() + "image/jpeg.xml"));
}

TEST_F(DesktopIntegrationTest, NoPatternsWriteNothing) {
    AddMimeDefinitions({});
    // With no package and no patterns, not even the MIME folder is created.
    EXPECT_FALSE(QFileInfo::exists(UserMimeFolder()));
}

} // namespace
} // namespace vz
