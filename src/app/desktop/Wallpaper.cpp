/*
 * Wraps the system wallpaper settings. Each setter stores its value, ignoring registry errors,
 * then reapplies the current picture with the style derived from the tile and stretch flags.
 * Tiling wins over stretching when both are set.
 */
#include "app/desktop/Wallpaper.h"

#include "platform/DataFolder.h"

namespace vz {

namespace {

// Runs a settings write and swallows only ERegistryError, so a refused store does not stop the
// picture from being applied.
template <typename Write> void Quietly(Write write) {
    try {
        write();
    } catch (const ERegistryError&) {
    }
}

} // namespace

TWallPaper::TWallPaper(TSystemSettings settings, TCommandRunner run)
    : settings_(std::move(settings)), run_(std::move(run)) {}

QString TWallPaper::Wallpaper() const {
    return settings_.Wallpaper();
}

void TWallPaper::SetWallpaper(const QString& path) {
    Quietly([&] { settings_.SetWallpaper(path); });
    // No picture: the desktop keeps its own.
    if (!path.isEmpty()) ApplyDesktopBackground(path, Style(), run_);
}

void TWallPaper::SetTile(bool tile) {
    Quietly([&] { settings_.SetTileWallpaper(tile); });
    // Reapplies the stored picture so that the new flag shows at once.
    SetWallpaper(Wallpaper());
}

void TWallPaper::SetStretch(bool stretch) {
    Quietly([&] { settings_.SetStretchWallpaper(stretch); });
    SetWallpaper(Wallpaper());
}

TWallpaperStyle TWallPaper::Style() const {
    if (settings_.TileWallpaper()) return TWallpaperStyle::Tiled;
    if (settings_.StretchWallpaper()) return TWallpaperStyle::Stretched;
    return TWallpaperStyle::Centred;
}

QString WallpaperFilePath() {
    return DataFolderPath() + QStringLiteral("Wallpaper.bmp");
}

} // namespace vz
