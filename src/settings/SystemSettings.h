#pragma once

#include "platform/KeyStore.h"

#include <QString>

namespace vz {

// Keys and values the program reads or writes outside its own root key.
inline constexpr char kShellFoldersKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
inline constexpr char kShellMyPictures[] = "My Pictures";
inline constexpr char kDesktopKey[] = "Control Panel\\desktop";
inline constexpr char kProgramFileType[] = "Vistello"; // file class under HKEY_CLASSES_ROOT
inline constexpr char kProgramIconKey[] = "Vistello\\DefaultIcon";
inline constexpr char kProgramOpenCommandKey[] = "Vistello\\Shell\\Open\\Command";

// Typed access to the values outside the root key: the user's pictures folder
// (Shell Folders), the desktop wallpaper values and the file associations under
// HKEY_CLASSES_ROOT. Reads never fail (missing means empty or off); writes raise
// EKeyStoreError when the store cannot be written.
class TSystemSettings {
public:
    explicit TSystemSettings(TKeyStore store = TKeyStore());

    // "My Pictures" of the current user's Shell Folders key; empty when missing.
    QString ShellPictures() const;
    void SetShellPictures(const QString& folder);

    // The desktop key: "Wallpaper" (a path), "TileWallpaper" "0"/"1" and
    // "WallpaperStyle" "0"/"2" (2 = stretched).
    QString Wallpaper() const;
    void SetWallpaper(const QString& path);
    bool TileWallpaper() const;
    void SetTileWallpaper(bool tile);
    bool StretchWallpaper() const;
    void SetStretchWallpaper(bool stretch);

    // Associations. `extension` without the dot ("jpg"; a leading dot is ignored).
    bool ExtensionKeyExists(const QString& extension) const;
    // The default value of "." + extension: the file class it opens with.
    QString FileTypeOf(const QString& extension) const;
    void SetFileTypeOf(const QString& extension, const QString& fileType);
    // True when the extension's default value is exactly kProgramFileType.
    bool IsAssociated(const QString& extension) const;
    // Whether the program's file class key exists at all.
    bool ProgramFileTypeExists() const;
    void SetProgramIcon(const QString& icon);
    void SetProgramOpenCommand(const QString& command);

private:
    TKeyStore store_;
};

} // namespace vz
