/*
 * Implements the wallpaper on top of TSystemSettings, which holds the stored values, and
 * ApplyDesktopBackground, which changes the live desktop. Each setter stores its value, ignoring
 * key-store errors, and then applies the stored picture again, so the desktop follows the latest
 * stored values. SetAll stores both style values before a single apply.
 */
#include "features/desktop/Wallpaper.h"

#include "platform/DataFolder.h"

namespace vz {

namespace {

// Runs one key-store write and swallows EKeyStoreError alone, so a failed write still lets the
// desktop be updated from what the store holds; other exceptions pass through.
template <typename Write> void Quietly(Write write) {
    try {
        write();
    } catch (const EKeyStoreError&) {
    }
}

} // namespace

TWallpaper::TWallpaper(TSystemSettings settings, TCommandRunner run)
    : settings_(std::move(settings)), run_(std::move(run)) {}

QString TWallpaper::Wallpaper() const {
    return settings_.Wallpaper();
}

void TWallpaper::SetWallpaper(const QString& path) {
    Quietly([&] { settings_.SetWallpaper(path); });
    // No picture: the desktop keeps its own.
    if (!path.isEmpty()) ApplyDesktopBackground(path, Style(), run_);
}

void TWallpaper::SetTile(bool tile) {
    Quietly([&] { settings_.SetTileWallpaper(tile); });
    // The stored path is read back, so the new tiling is applied to the current picture; an empty
    // stored path leaves the desktop alone.
    SetWallpaper(Wallpaper());
}

void TWallpaper::SetStretch(bool stretch) {
    Quietly([&] { settings_.SetStretchWallpaper(stretch); });
    SetWallpaper(Wallpaper());
}

void TWallpaper::SetAll(const QString& path, bool tile, bool stretch) {
    // Both style values are stored before SetWallpaper, whose Style() reads them back, so the one
    // apply already uses the final style.
    Quietly([&] { settings_.SetTileWallpaper(tile); });
    Quietly([&] { settings_.SetStretchWallpaper(stretch); });
    SetWallpaper(path);
}

TWallpaperStyle TWallpaper::Style() const {
    // Tiling is checked first: with tile and stretch both stored as true the style is Tiled.
    if (settings_.TileWallpaper()) return TWallpaperStyle::Tiled;
    if (settings_.StretchWallpaper()) return TWallpaperStyle::Stretched;
    return TWallpaperStyle::Centred;
}

QString WallpaperFilePath() {
    return DataFolderPath() + QStringLiteral("Wallpaper.bmp");
}

} // namespace vz
