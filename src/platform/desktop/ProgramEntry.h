#pragma once

#include <QString>
#include <QStringList>

#include <stdexcept>

namespace vz {

// A text that cannot go into a desktop entry (a control character in a path).
class EProgramEntryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// File name of the program's desktop entry, also its desktop id in mimeapps.list.
inline constexpr char kDesktopFileName[] = "vistello.desktop";

// `argument` as one argument of an entry's Exec line: enclosed in double quotes when
// it holds a character the line reserves (with ", `, $ and \ escaped inside), "%"
// doubled, then the entry's string escapes applied, so the desktop hands exactly
// `argument` to the program. EProgramEntryError for a control character.
QString DesktopExecArgument(const QString& argument);

// The program's desktop entry: an application named "Vistello Zavo" started as
// `program` with one file, reading `mimeTypes` (listed once each, in the given order).
QString DesktopEntryText(const QString& program, const QStringList& mimeTypes);

} // namespace vz
