#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace vz {

// How the desktop shows its picture.
enum class TWallpaperStyle { Centred, Tiled, Stretched };

// What a finished command reported; ExitCode -1 when it could not run or did not end
// in time.
struct TCommandResult {
    int ExitCode = -1;
    QByteArray Output;
};

// Runs a program with its arguments (never through a shell) and waits for it.
using TCommandRunner =
    std::function<TCommandResult(const QString& program, const QStringList& arguments)>;

// QProcess, waiting at most a few seconds for the program to end.
TCommandRunner WaitingRunner();

// The text of a GVariant string ('...' with ' and \ escaped), as gsettings reads it.
QString GVariantString(const QString& text);

// Sets the desktop's own background to the picture file with `style` through
// gsettings, for every desktop whose background schema is installed: GNOME
// (org.gnome.desktop.background picture-uri, and picture-uri-dark where the schema
// has it), Cinnamon (org.cinnamon.desktop.background picture-uri) and MATE
// (org.mate.background picture-filename), each with picture-options centered,
// wallpaper or stretched. Without gsettings or any of these schemas nothing
// happens. Failures of gsettings are not reported: the desktop simply keeps its
// picture.
void ApplyDesktopBackground(const QString& picture, TWallpaperStyle style,
                            const TCommandRunner& run);

} // namespace vz
