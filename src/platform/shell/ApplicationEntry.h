#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace vz {

// A desktop entry file or its Exec line that cannot be used; the message names the
// problem.
class EApplicationEntryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The keys of a desktop entry's [Desktop Entry] group that launching needs.
struct TApplicationEntry {
    QString Id;       // desktop file ID ("org.example.Viewer.desktop")
    QString FilePath; // where it was read
    QString Type;
    QString Name; // for the user's language when the file has it
    QString Exec;
    QString TryExec;
    QString Icon;
    QStringList MimeTypes;
    bool Hidden = false;
    bool NoDisplay = false;
    bool Terminal = false;
};

// Reads the [Desktop Entry] group of the file. Localised Name keys are chosen for
// `locale` ("de_AT": Name[de_AT], then Name[de], then Name). EApplicationEntryError
// when the file cannot be read, is larger than a desktop entry can sensibly be
// (1 MiB), or has no [Desktop Entry] group.
TApplicationEntry ReadApplicationEntry(const QString& path, const QString& id,
                                       const QString& locale);

// The value text of a key as a string: the escapes \s \n \t \r \\ are replaced.
QString UnescapeDesktopString(const QString& value);

// Splits an Exec value (already unescaped as a string) into arguments: blanks
// separate them, double quotes group them, and inside quotes a backslash escapes
// '"', '`', '$' and '\'. EApplicationEntryError for an unterminated quote or an empty
// command.
QStringList SplitExec(const QString& exec);

// The command that opens `file` with the entry: the Exec arguments with their field
// codes replaced. %f and %F give the file's path, %u and %U its file URL, %i the
// icon as "--icon" and its name (nothing without an icon), %c the name, %k the entry's
// path, %% a percent sign; the deprecated %d %D %n %N %v %m are dropped. A line
// without any file or URL code gets the path appended, so the file is always passed.
// The first element is the program. EApplicationEntryError for an unknown field code.
QStringList ExpandExec(const TApplicationEntry& entry, const QString& file);

} // namespace vz
