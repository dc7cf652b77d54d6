/*
 * Builds the text of the program's desktop entry. DesktopExecArgument turns the program path into
 * a single Exec argument through three escapes in fixed order: quoting for reserved characters,
 * doubling "%", and then doubling backslashes for the entry's string escape. DesktopEntryText adds
 * fixed keys around that argument, followed by %f and the listed MIME types.
 */
#include "platform/desktop/ProgramEntry.h"

namespace vz {
namespace {

bool IsReserved(QChar c) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    return reserved.contains(c);
}

// The quoting rule of Exec arguments: ", `, $ and \ get a backslash inside quotes.
QString Quoted(const QString& argument) {
    QString quoted = QStringLiteral("\"");
    for (QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    return quoted + QLatin1Char('"');
}

} // namespace

QString DesktopExecArgument(const QString& argument) {
    // An empty argument is quoted so that it stays one empty argument.
    bool reserved = argument.isEmpty();
    for (QChar c : argument) {
        // Any control character throws before any quoting is done.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            throw EProgramEntryError(
                QStringLiteral("The path %1 cannot be named in a desktop entry")
                    .arg(argument)
                    .toStdString());
        reserved = reserved || IsReserved(c);
    }
    QString text = reserved ? Quoted(argument) : argument;
    // Doubling "%" keeps the desktop from reading part of the path as a field code.
    text.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // The string escape of the entry's values comes on top of the quoting rule.
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return text;
}

QString DesktopEntryText(const QString& program, const QStringList& mimeTypes) {
    QStringList types;
    for (const QString& type : mimeTypes)
        if (!type.isEmpty() && !types.contains(type)) types << type;
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Name=Vistello Zavo\n"
                                  "GenericName=Image Viewer\n"
                                  "Comment=View, edit and organise pictures\n"
                                  "Icon=image-x-generic\n"
                                  "Terminal=false\n"
                                  "Categories=Graphics;Viewer;RasterGraphics;2DGraphics;\n");
    // %f has the desktop pass a single file to the program.
    text += QStringLiteral("Exec=") + DesktopExecArgument(program) + QStringLiteral(" %f\n");
    text += QStringLiteral("MimeType=") + types.join(QLatin1Char(';'));
    // With no types the line is just "MimeType=" without a trailing ";".
    if (!types.isEmpty()) text += QLatin1Char(';');
    return text + QLatin1Char('\n');
}

} // namespace vz
