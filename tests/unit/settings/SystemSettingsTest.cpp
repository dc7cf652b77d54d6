/*
 * Tests TSystemSettings, which keeps file-type associations under the classes-root hive, and
 * desktop and shell-folder values under the current-user hive of a TKeyStore. The fixture backs
 * the store with an ini file in a temporary folder. FileText reads that file as raw text, so the
 * tests can compare the exact layout written: one bracketed section per key, named with its hive,
 * and @ for a key's default value.
 */
#include "settings/SystemSettings.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vz {
namespace {

class SystemSettingsTest : public ::testing::Test {
protected:
    QTemporaryDir dir_;
    // Called by store_'s initialiser, which runs after dir_ because dir_ is declared first.
    QString Path() const { return dir_.filePath(QStringLiteral("registry.ini")); }
    TKeyStore store_{Path()};
    TSystemSettings system_{store_};

    std::string FileText() const {
        QFile file(Path());
        // Returns an empty string when the file has not been written yet.
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }
};

TEST_F(SystemSettingsTest, AssociationsLiveUnderClassesRoot) {
    EXPECT_FALSE(system_.ProgramFileTypeExists());
    EXPECT_FALSE(system_.ExtensionKeyExists("jpg"));
    EXPECT_FALSE(system_.IsAssociated("jpg"));

    // The leading dot is optional: jpg and .png both become keys that start with a dot.
    system_.SetFileTypeOf("jpg", kProgramFileType);
    system_.SetFileTypeOf(".png", "pngfile");
    system_.SetProgramIcon("/opt/vz/vistello.exe,0");
    system_.SetProgramOpenCommand("/opt/vz/vistello.exe \"%1\"");
    // Sections follow one another with a blank line between them, and association values go under
    // @.
    EXPECT_EQ(FileText(), "[HKEY_CLASSES_ROOT\\.jpg]\n"
                          "@=Vistello\n"
                          "\n"
                          "[HKEY_CLASSES_ROOT\\.png]\n"
                          "@=pngfile\n"
                          "\n"
                          "[HKEY_CLASSES_ROOT\\Vistello\\DefaultIcon]\n"
                          "@=/opt/vz/vistello.exe,0\n"
                          "\n"
                          "[HKEY_CLASSES_ROOT\\Vistello\\Shell\\Open\\Command]\n"
                          "@=/opt/vz/vistello.exe \"%1\"\n");

    EXPECT_TRUE(system_.ProgramFileTypeExists()); // through its subkeys
    EXPECT_TRUE(system_.IsAssociated("JPG"));     // key names ignore letter case
    EXPECT_TRUE(system_.IsAssociated(".jpg"));
    EXPECT_FALSE(system_.IsAssociated("png"));
    EXPECT_EQ(system_.FileTypeOf("png"), "pngfile");
    system_.SetFileTypeOf("png", "vistello"); // the value compares exactly
    EXPECT_FALSE(system_.IsAssociated("png"));
    store_.CreateKey(THive::ClassesRoot, ".gif");
    EXPECT_TRUE(system_.ExtensionKeyExists("gif"));
    // A key with no file type set exists but is not associated.
    EXPECT_FALSE(system_.IsAssociated("gif"));
}

TEST_F(SystemSettingsTest, DesktopAndShellFolderValues) {
    // With nothing written, the pictures folder is empty and both wallpaper flags are false.
    EXPECT_EQ(system_.ShellPictures(), QString());
    EXPECT_FALSE(system_.TileWallpaper());
    EXPECT_FALSE(system_.StretchWallpaper());

    system_.SetShellPictures("/home/u/Pictures");
    system_.SetWallpaper("/home/u/.local/share/VistelloZavo/Wallpaper.bmp");
    system_.SetTileWallpaper(true);
    system_.SetStretchWallpaper(true);
    // Tiling is stored as TileWallpaper=1 and stretching as WallpaperStyle=2.
    EXPECT_EQ(FileText(),
              "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell "
              "Folders]\n"
              "My Pictures=/home/u/Pictures\n"
              "\n"
              "[HKEY_CURRENT_USER\\Control Panel\\desktop]\n"
              "Wallpaper=/home/u/.local/share/VistelloZavo/Wallpaper.bmp\n"
              "TileWallpaper=1\n"
              "WallpaperStyle=2\n");
    EXPECT_EQ(system_.ShellPictures(), "/home/u/Pictures");
    EXPECT_TRUE(system_.TileWallpaper());
    EXPECT_TRUE(system_.StretchWallpaper());

    system_.SetTileWallpaper(false);
    system_.SetStretchWallpaper(false);
    // Leading and trailing backslashes in a key path are ignored, so this finds the same key.
    EXPECT_EQ(store_.ReadString(THive::CurrentUser, "\\Control Panel\\desktop\\", "TileWallpaper"),
              "0");
    // Turning stretch off writes WallpaperStyle 0.
    EXPECT_EQ(store_.ReadString(THive::CurrentUser, "Control Panel\\desktop", "WallpaperStyle"),
              "0");
    EXPECT_FALSE(system_.TileWallpaper());
    EXPECT_FALSE(system_.StretchWallpaper());
}

} // namespace
} // namespace vz
