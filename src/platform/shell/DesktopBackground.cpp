/*
 * Sets the desktop background through gsettings behind a command runner that the caller passes in.
 * ApplyDesktopBackground lists the installed schemas once. For each known schema present, it sets
 * picture-options, then the picture key and, when the schema lists it, the dark-style key.
 * WaitingRunner is the QProcess-based runner, and any other TCommandRunner can stand in for it.
 */
#include "platform/shell/DesktopBackground.h"

#include <QProcess>
#include <QUrl>

namespace vz {

namespace {

constexpr int kCommandTimeoutMs = 5000;

const QString kGSettings = QStringLiteral("gsettings");

// A desktop's background schema: the key that takes the picture and whether it
// wants a file URI or a path.
struct TBackgroundSchema {
    const char* Schema;
    const char* PictureKey;
    bool Uri;
    const char* DarkKey; // the picture in the dark style, when the schema has one
};

// Schemas are applied in this order; only the GNOME schema has a dark key.
constexpr TBackgroundSchema kSchemas[] = {
    {"org.gnome.desktop.background", "picture-uri", true, "picture-uri-dark"},
    {"org.cinnamon.desktop.background", "picture-uri", true, nullptr},
    {"org.mate.background", "picture-filename", false, nullptr},
};

QString OptionsOf(TWallpaperStyle style) {
    switch (style) {
    case TWallpaperStyle::Tiled:
        return QStringLiteral("wallpaper");
    case TWallpaperStyle::Stretched:
        return QStringLiteral("stretched");
    case TWallpaperStyle::Centred:
        break;
    }
    // Centred, and any value outside the enum, fall through to "centered".
    return QStringLiteral("centered");
}

QStringList Lines(const TCommandResult& result) {
    QStringList lines;
    for (const QByteArray& line : result.Output.split('\n'))
        if (!line.trimmed().isEmpty()) lines << QString::fromUtf8(line.trimmed());
    return lines;
}

void Set(const TCommandRunner& run, const QString& schema, const QString& key,
         const QString& value) {
    // The exit code is not checked, so a failed set goes unnoticed.
    run(kGSettings, {QStringLiteral("set"), schema, key, GVariantString(value)});
}

} // namespace

TCommandRunner WaitingRunner() {
    return [](const QString& program, const QStringList& arguments) {
        TCommandResult result;
        QProcess process;
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(program, arguments, QIODevice::ReadOnly);
        // A program that cannot start gives ExitCode -1 and no output.
        if (!process.waitForStarted(kCommandTimeoutMs)) return result;
        if (!process.waitForFinished(kCommandTimeoutMs)) {
            // After a timeout the process is killed and reaped, waiting up to another 5 s, and the
            // result stays -1.
            process.kill();
            process.waitForFinished(kCommandTimeoutMs);
            return result;
        }
        // A crash keeps ExitCode -1, but its standard output is still read; standard error is kept
        // apart and never read.
        if (process.exitStatus() == QProcess::NormalExit) result.ExitCode = process.exitCode();
        result.Output = process.readAllStandardOutput();
        return result;
    };
}

QString GVariantString(const QString& text) {
    QString escaped = text;
    // Backslashes are doubled before quotes are escaped; otherwise the backslash added before each
    // quote would be doubled too. For example, it's gives 'it\'s'.
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
    return QStringLiteral("'") + escaped + QStringLiteral("'");
}

void ApplyDesktopBackground(const QString& picture, TWallpaperStyle style,
                            const TCommandRunner& run) {
    const TCommandResult schemas = run(kGSettings, {QStringLiteral("list-schemas")});
    // Without gsettings the runner reports -1 and nothing is set.
    if (schemas.ExitCode != 0) return;
    const QStringList installed = Lines(schemas);
    const QString uri = QString::fromUtf8(QUrl::fromLocalFile(picture).toEncoded());
    for (const TBackgroundSchema& s : kSchemas) {
        const QString schema = QString::fromLatin1(s.Schema);
        if (!installed.contains(schema)) continue;
        const QString value = s.Uri ? uri : picture;
        Set(run, schema, QStringLiteral("picture-options"), OptionsOf(style));
        Set(run, schema, QString::fromLatin1(s.PictureKey), value);
        if (!s.DarkKey) continue;
        // The dark key is set only when list-keys for this schema names it, since an installed
        // schema may lack it.
        const TCommandResult keys = run(kGSettings, {QStringLiteral("list-keys"), schema});
        if (keys.ExitCode == 0 && Lines(keys).contains(QString::fromLatin1(s.DarkKey)))
            Set(run, schema, QString::fromLatin1(s.DarkKey), value);
    }
}

} // namespace vz
