/*
 * Reads freedesktop desktop entry files and turns their Exec line into a command for one file.
 * ReadApplicationEntry scans the [Desktop Entry] group, picks the best localised Name and
 * unescapes string values. ExpandExec then splits the unescaped Exec with SplitExec and replaces
 * its field codes. Backslash escapes that are unknown at the string level survive unescaping, so
 * SplitExec can still read them inside quotes. Every failure surfaces as EApplicationEntryError.
 */
#include "platform/shell/ApplicationEntry.h"

#include <QFile>
#include <QUrl>

namespace vz {

namespace {

// Cap of 1 MiB on the bytes read; larger files are refused before reading.
constexpr qint64 kMaxEntryBytes = 1 << 20;

EApplicationEntryError Error(const QString& text) {
    return EApplicationEntryError(text.toStdString());
}

// Splits a list value on ';', where "\;" is a literal semicolon and empty items are dropped:
// "image/png;;a\;b;" gives "image/png" and "a;b".
QStringList SplitList(const QString& value) {
    QStringList items;
    QString item;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == u'\\' && i + 1 < value.size() && value[i + 1] == u';') {
            item += u';';
            ++i;
        } else if (c == u';') {
            if (!item.isEmpty()) items << item;
            item.clear();
        } else {
            item += c;
        }
    }
    if (!item.isEmpty()) items << item;
    return items;
}

// The key's name and its locale ("Name[de]" gives "Name" and "de").
void SplitKey(const QString& key, QString& name, QString& locale) {
    const qsizetype open = key.indexOf(u'[');
    if (open < 0 || !key.endsWith(u']')) {
        name = key;
        locale.clear();
        return;
    }
    name = key.left(open);
    // The locale excludes both brackets: "Name[de]" has open 4 and size 8, so mid(5, 2) gives
    // "de".
    locale = key.mid(open + 1, key.size() - open - 2);
}

// Rank of a localised key for the wanted locale: higher is better, -1 unusable.
int LocaleRank(const QString& keyLocale, const QString& wanted) {
    // An unlocalised key ranks 0. For wanted "de_AT", Name[de_AT] ranks 2, Name[de] 1 and Name[fr]
    // -1, which never beats the starting rank.
    if (keyLocale.isEmpty()) return 0;
    const QString language = wanted.section(u'_', 0, 0);
    if (keyLocale == wanted) return 2;
    if (keyLocale == language) return 1;
    return -1;
}

bool Truthy(const QString& value) {
    // Only the exact lowercase word counts: "True" or "1" reads as false.
    return value.trimmed() == QLatin1String("true");
}

QString FieldValue(QChar code, const TApplicationEntry& entry, const QString& file) {
    switch (code.unicode()) {
    case 'f':
    case 'F':
        return file;
    case 'u':
    case 'U':
        return QString::fromUtf8(QUrl::fromLocalFile(file).toEncoded());
    case 'c':
        return entry.Name;
    case 'k':
        return entry.FilePath;
    default:
        return QString();
    }
}

bool IsFileCode(QChar code) {
    return code == u'f' || code == u'F' || code == u'u' || code == u'U';
}

bool IsDroppedCode(QChar code) {
    return QStringLiteral("dDnNvm").contains(code);
}

} // namespace

QString UnescapeDesktopString(const QString& value) {
    QString text;
    text.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (c != u'\\' || i + 1 >= value.size()) {
            text += c;
            continue;
        }
        const QChar next = value[++i];
        switch (next.unicode()) {
        case 's':
            text += u' ';
            break;
        case 'n':
            text += u'\n';
            break;
        case 't':
            text += u'\t';
            break;
        case 'r':
            text += u'\r';
            break;
        case '\\':
            text += u'\\';
            break;
        default: // not a string escape: kept for the next level (Exec quoting)
            text += c;
            text += next;
        }
    }
    return text;
}

TApplicationEntry ReadApplicationEntry(const QString& path, const QString& id,
                                       const QString& locale) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    // The size is checked before reading, and the read is capped as well, so at most 1 MiB is ever
    // decoded.
    if (file.size() > kMaxEntryBytes)
        throw Error(QStringLiteral("%1 is too large for a desktop entry").arg(path));
    const QString text = QString::fromUtf8(file.read(kMaxEntryBytes));

    TApplicationEntry entry;
    entry.Id = id;
    entry.FilePath = path;
    bool inGroup = false, found = false;
    int nameRank = -1;
    // Lines are split on LF and a trailing CR is removed, so CRLF files read the same.
    for (QString line : text.split(u'\n')) {
        if (line.endsWith(u'\r')) line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#')) continue;
        if (trimmed.startsWith(u'[')) {
            // Any later group ends the Desktop Entry group, while found remembers that it was
            // seen; keys before any header are ignored.
            inGroup = trimmed == QLatin1String("[Desktop Entry]");
            found = found || inGroup;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!inGroup || equals < 0) continue;
        QString name, keyLocale;
        SplitKey(line.left(equals).trimmed(), name, keyLocale);
        const QString value = line.mid(equals + 1).trimmed();
        if (name == QLatin1String("Name")) {
            const int rank = LocaleRank(keyLocale, locale);
            // The comparison is strictly greater, so among keys of equal rank the first in the
            // file stays.
            if (rank > nameRank) {
                nameRank = rank;
                entry.Name = UnescapeDesktopString(value);
            }
            continue;
        }
        // Localised forms of the other keys, such as Icon[de], are ignored, and a repeated plain
        // key overwrites the earlier one.
        if (!keyLocale.isEmpty()) continue;
        if (name == QLatin1String("Type"))
            entry.Type = value;
        else if (name == QLatin1String("Exec"))
            entry.Exec = UnescapeDesktopString(value);
        else if (name == QLatin1String("TryExec"))
            entry.TryExec = UnescapeDesktopString(value);
        else if (name == QLatin1String("Icon"))
            entry.Icon = UnescapeDesktopString(value);
        else if (name == QLatin1String("MimeType"))
            entry.MimeTypes = SplitList(value);
        else if (name == QLatin1String("Hidden"))
            entry.Hidden = Truthy(value);
        else if (name == QLatin1String("NoDisplay"))
            entry.NoDisplay = Truthy(value);
        else if (name == QLatin1String("Terminal"))
            entry.Terminal = Truthy(value);
    }
    // An empty file, or one without the group, reaches this error.
    if (!found) throw Error(QStringLiteral("%1 has no [Desktop Entry] group").arg(path));
    return entry;
}

QStringList SplitExec(const QString& exec) {
    QStringList arguments;
    QString current;
    bool inArgument = false, quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == u'"') {
                quoted = false;
            } else if (c == u'\\' && i + 1 < exec.size() &&
                       QStringLiteral("\"`$\\").contains(exec[i + 1])) {
                current += exec[++i];
            } else {
                current += c;
            }
        } else if (c == u' ' || c == u'\t' || c == u'\n') {
            if (inArgument) arguments << current;
            current.clear();
            inArgument = false;
        } else if (c == u'"') {
            // Opening a quote starts an argument even if nothing follows, so "" gives an empty
            // argument. Quotes inside a word join its parts: a"b c"d gives "ab cd".
            quoted = true;
            inArgument = true;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (quoted) throw Error(QStringLiteral("Unterminated quote in the command \"%1\"").arg(exec));
    if (inArgument) arguments << current;
    // An empty program, as in an Exec of "" followed by arguments, is refused along with an empty
    // line.
    if (arguments.isEmpty() || arguments.first().isEmpty())
        throw Error(QStringLiteral("The desktop entry has no command"));
    return arguments;
}

QStringList ExpandExec(const TApplicationEntry& entry, const QString& file) {
    QStringList command;
    bool filePassed = false;
    for (const QString& argument : SplitExec(entry.Exec)) {
        // An argument that is one code alone may vanish or become two arguments.
        if (argument.size() == 2 && argument[0] == u'%' && argument[1] != u'%') {
            const QChar code = argument[1];
            // A lone %i becomes "--icon" and the icon as two arguments, or nothing at all. Lone
            // dropped codes vanish instead of leaving an empty argument. "%%" is excluded here, so
            // it expands to a percent sign below.
            if (code == u'i') {
                if (!entry.Icon.isEmpty()) command << QStringLiteral("--icon") << entry.Icon;
                continue;
            }
            if (IsDroppedCode(code)) continue;
        }
        QString expanded;
        for (qsizetype i = 0; i < argument.size(); ++i) {
            if (argument[i] != u'%') {
                expanded += argument[i];
                continue;
            }
            // A trailing "%" has no code to read.
            if (i + 1 >= argument.size())
                throw Error(
                    QStringLiteral("Incomplete field code in the command \"%1\"").arg(entry.Exec));
            const QChar code = argument[++i];
            if (code == u'%') {
                expanded += u'%';
            } else if (IsFileCode(code) || code == u'c' || code == u'k') {
                // Only file and URL codes count as passing the file; %c and %k do not stop the
                // path being appended.
                filePassed = filePassed || IsFileCode(code);
                expanded += FieldValue(code, entry, file);
            } else if (code == u'i') {
                // Inside a longer argument, %i gives just the icon name, which is empty without an
                // icon.
                expanded += entry.Icon;
            } else if (!IsDroppedCode(code)) {
                throw Error(QStringLiteral("Unknown field code %1 in the command \"%2\"")
                                .arg(QStringLiteral("%") + code, entry.Exec));
            }
        }
        command << expanded;
    }
    // For example, Exec "viewer --title=%c" with file /tmp/a.png gives "viewer", "--title="
    // followed by the name, and "/tmp/a.png".
    if (!filePassed) command << file;
    return command;
}

} // namespace vz
