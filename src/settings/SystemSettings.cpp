/*
 * Reads and writes values outside the program's root key through the key store: the Shell Folders
 * and desktop wallpaper values under the current user, and the extension and file-class keys under
 * the classes root. Each method goes straight to the store with a fixed key and value name, and no
 * state is kept besides store_. Extension arguments are normalised by ExtensionKey, and
 * association values use the key's unnamed value.
 */
#include "settings/SystemSettings.h"

namespace vz {
namespace {

const QString kDefaultValue; // the key's unnamed value

// "jpg" becomes ".jpg", while ".jpg" is returned unchanged. An empty extension gives ".".
QString ExtensionKey(const QString& extension) {
    return extension.startsWith(QLatin1Char('.')) ? extension : QLatin1Char('.') + extension;
}

} // namespace

TSystemSettings::TSystemSettings(TKeyStore store) : store_(std::move(store)) {}

QString TSystemSettings::ShellPictures() const {
    return store_.ReadString(THive::CurrentUser, QLatin1String(kShellFoldersKey),
                             QLatin1String(kShellMyPictures));
}

void TSystemSettings::SetShellPictures(const QString& folder) {
    store_.WriteString(THive::CurrentUser, QLatin1String(kShellFoldersKey),
                       QLatin1String(kShellMyPictures), folder);
}

QString TSystemSettings::Wallpaper() const {
    return store_.ReadString(THive::CurrentUser, QLatin1String(kDesktopKey),
                             QStringLiteral("Wallpaper"));
}

void TSystemSettings::SetWallpaper(const QString& path) {
    store_.WriteString(THive::CurrentUser, QLatin1String(kDesktopKey), QStringLiteral("Wallpaper"),
                       path);
}

// Only the exact text "1" counts as tiled. A missing value or any other text, "01" included, reads
// as false, unlike TSettings::ReadBool.
bool TSystemSettings::TileWallpaper() const {
    return store_.ReadString(THive::CurrentUser, QLatin1String(kDesktopKey),
                             QStringLiteral("TileWallpaper")) == QLatin1String("1");
}

void TSystemSettings::SetTileWallpaper(bool tile) {
    store_.WriteString(THive::CurrentUser, QLatin1String(kDesktopKey),
                       QStringLiteral("TileWallpaper"),
                       tile ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TSystemSettings::StretchWallpaper() const {
    // Only the exact text "2" counts as stretched. Writing false stores "0", so any other stored
    // style reads as not stretched.
    return store_.ReadString(THive::CurrentUser, QLatin1String(kDesktopKey),
                             QStringLiteral("WallpaperStyle")) == QLatin1String("2");
}

void TSystemSettings::SetStretchWallpaper(bool stretch) {
    store_.WriteString(THive::CurrentUser, QLatin1String(kDesktopKey),
                       QStringLiteral("WallpaperStyle"),
                       stretch ? QStringLiteral("2") : QStringLiteral("0"));
}

bool TSystemSettings::ExtensionKeyExists(const QString& extension) const {
    return store_.KeyExists(THive::ClassesRoot, ExtensionKey(extension));
}

QString TSystemSettings::FileTypeOf(const QString& extension) const {
    return store_.ReadString(THive::ClassesRoot, ExtensionKey(extension), kDefaultValue);
}

void TSystemSettings::SetFileTypeOf(const QString& extension, const QString& fileType) {
    store_.WriteString(THive::ClassesRoot, ExtensionKey(extension), kDefaultValue, fileType);
}

bool TSystemSettings::IsAssociated(const QString& extension) const {
    // ReadValue tells a missing value apart from stored text. The comparison is exact and
    // case-sensitive.
    std::optional<QString> type =
        store_.ReadValue(THive::ClassesRoot, ExtensionKey(extension), kDefaultValue);
    return type && *type == QLatin1String(kProgramFileType);
}

bool TSystemSettings::ProgramFileTypeExists() const {
    return store_.KeyExists(THive::ClassesRoot, QLatin1String(kProgramFileType));
}

void TSystemSettings::SetProgramIcon(const QString& icon) {
    // The icon and the open command are written to the unnamed value of subkeys of the program's
    // file class, which creates those keys if needed.
    store_.WriteString(THive::ClassesRoot, QLatin1String(kProgramIconKey), kDefaultValue, icon);
}

void TSystemSettings::SetProgramOpenCommand(const QString& command) {
    store_.WriteString(THive::ClassesRoot, QLatin1String(kProgramOpenCommandKey), kDefaultValue,
                       command);
}

} // namespace vz
