#pragma once

#include "base/FileError.h"

#include <QString>

namespace vz {

// The folder for the files the program writes besides its settings (favorites, the
// thumbnail cache, frames, the wallpaper picture): $XDG_DATA_HOME/VistelloZavo/
// (by default ~/.local/share/VistelloZavo/), with a trailing "/". Not created.
QString DataFolderPath();

// DataFolderPath(), created when missing; EFileError naming the folder when it
// cannot be created.
QString MakeDataFolder();

// The folder of the settings file: $XDG_CONFIG_HOME/VistelloZavo/ (by default
// ~/.config/VistelloZavo/), with a trailing "/". Not created.
QString ConfigFolderPath();

} // namespace vz
