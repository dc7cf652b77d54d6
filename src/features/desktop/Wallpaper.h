#pragma once

#include "platform/shell/DesktopBackground.h"
#include "settings/SystemSettings.h"

#include <QString>

namespace vz {

// The desktop wallpaper: the "Wallpaper", "TileWallpaper" and "WallpaperStyle" values
// of the current user's desktop key, and the desktop's own background setting, which
// follows every change of the wallpaper. It keeps no state of its own: every property
// is read from or written to the key store when it is used. Failures of the key store
// and of the desktop are not reported; the desktop then keeps its picture.
class TWallpaper {
public:
    TWallpaper(TSystemSettings settings, TCommandRunner run);

    QString Wallpaper() const;
    // Stores the path and shows the picture on the desktop in the stored style.
    void SetWallpaper(const QString& path);
    // "TileWallpaper" := "1" or "0", then the current wallpaper is set again.
    void SetTile(bool tile);
    // "WallpaperStyle" := "2" or "0", then the current wallpaper is set again.
    void SetStretch(bool stretch);
    // Stores the path and both style values, then shows the picture on the desktop
    // once, in its final style.
    void SetAll(const QString& path, bool tile, bool stretch);
    // The style the stored values describe (tiling before stretching).
    TWallpaperStyle Style() const;

private:
    TSystemSettings settings_;
    TCommandRunner run_;
};

// "Wallpaper.bmp" in the program's data folder.
QString WallpaperFilePath();

} // namespace vz
