/*
 * Edits mimeapps.list text line by line and keeps every line it has no reason to change.
 * SplitLines cuts the text into TLine records, TLine recognises group headers and key=value lines,
 * and ListLine writes a line back ending in ";". WithDefaultApplication tracks the current group
 * and which types each target group already held, adding missing lines when a group closes.
 * WithoutDefaultApplication removes the id only within [Default Applications]. Both write "\n"
 * line ends, with one after the last line.
 */
#include "platform/desktop/MimeAppsList.h"

#include <QSet>

#include <vector>

namespace vz {
namespace {

const QString kDefaultGroup = QStringLiteral("Default Applications");
const QString kAddedGroup = QStringLiteral("Added Associations");
const QString kRemovedGroup = QStringLiteral("Removed Associations");

// One line of the file, without its line break.
struct TLine {
    QString Text;

    // A header is a trimmed line in brackets; "[]" gives an empty name and so counts as no header.
    QString Group() const {
        const QString t = Text.trimmed();
        return t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))
                   ? t.mid(1, t.size() - 2)
                   : QString();
    }
    bool IsGroupHeader() const { return !Group().isEmpty(); }
    // The key of a "key=value" line, empty for others.
    QString Key() const {
        // A comment line has no key even when it contains "=".
        if (Text.trimmed().startsWith(QLatin1Char('#'))) return {};
        const qsizetype eq = Text.indexOf(QLatin1Char('='));
        return eq < 0 ? QString() : Text.left(eq).trimmed();
    }
    QStringList Values() const {
        // Only called for lines with a key; empty fields from ";;" or a trailing ";" are dropped,
        // so "a.desktop;b.desktop;" gives {a.desktop, b.desktop}.
        const qsizetype eq = Text.indexOf(QLatin1Char('='));
        QStringList values;
        for (const QString& v : Text.mid(eq + 1).split(QLatin1Char(';')))
            if (!v.trimmed().isEmpty()) values << v.trimmed();
        return values;
    }
};

QString ListLine(const QString& key, const QStringList& values) {
    return key + QLatin1Char('=') + values.join(QLatin1Char(';')) + QLatin1Char(';');
}

// Every copy of id is removed before it is put in front, so it appears once: {b, a, c} with a
// gives {a, b, c}.
QStringList WithFirst(QStringList values, const QString& id) {
    values.removeAll(id);
    values.prepend(id);
    return values;
}

std::vector<TLine> SplitLines(const QString& text) {
    std::vector<TLine> lines;
    QStringList parts = text.split(QLatin1Char('\n'));
    // The empty piece after a final newline is dropped so each rewrite adds no blank line; empty
    // text gives no lines.
    if (!parts.isEmpty() && parts.last().isEmpty()) parts.removeLast();
    for (QString& part : parts) {
        if (part.endsWith(QLatin1Char('\r'))) part.chop(1);
        lines.push_back({part});
    }
    return lines;
}

} // namespace

QString WithDefaultApplication(const QString& text, const QString& desktopId,
                               const QStringList& mimeTypes) {
    const QSet<QString> types(mimeTypes.begin(), mimeTypes.end());
    std::vector<TLine> lines = SplitLines(text);
    std::vector<TLine> out;
    QSet<QString> doneDefault, doneAdded, seen;
    QString group;
    // Lines still missing from the group that ends here go after its last entry.
    auto closeGroup = [&] {
        QSet<QString>* done = group == kDefaultGroup ? &doneDefault
                              : group == kAddedGroup ? &doneAdded
                                                     : nullptr;
        if (!done) return;
        auto at = out.end();
        while (at != out.begin() && (at - 1)->Text.trimmed().isEmpty())
            --at;
        std::vector<TLine> missing;
        for (const QString& type : mimeTypes)
            if (!done->contains(type)) {
                missing.push_back({ListLine(type, {desktopId})});
                done->insert(type);
            }
        out.insert(at, missing.begin(), missing.end());
    };
    for (const TLine& line : lines) {
        if (line.IsGroupHeader()) {
            closeGroup();
            group = line.Group();
            seen.insert(group);
            out.push_back(line);
            continue;
        }
        const QString key = line.Key();
        if (key.isEmpty() || !types.contains(key)) {
            out.push_back(line);
        } else if (group == kDefaultGroup || group == kAddedGroup) {
            (group == kDefaultGroup ? doneDefault : doneAdded).insert(key);
            out.push_back({ListLine(key, WithFirst(line.Values(), desktopId))});
        } else if (group == kRemovedGroup) {
            QStringList values = line.Values();
            values.removeAll(desktopId);
            // In [Removed Associations] the id is taken out, and the line goes when no application
            // is left.
            if (!values.isEmpty()) out.push_back({ListLine(key, values)});
        } else {
            out.push_back(line);
        }
    }
    // The last group has no following header, so it is closed here.
    closeGroup();
    // Groups the file does not have yet go at its end, with all their lines.
    if (!mimeTypes.isEmpty())
        for (const QString& name : {kDefaultGroup, kAddedGroup}) {
            if (seen.contains(name)) continue;
            // A blank line separates a new group from text that does not already end blank.
            if (!out.empty() && !out.back().Text.trimmed().isEmpty()) out.push_back({});
            out.push_back({QLatin1Char('[') + name + QLatin1Char(']')});
            group = name;
            // Both done sets are empty for a group the file lacked, so closeGroup adds every type:
            // empty text, types {image/png} and id v.desktop give "[Default Applications]",
            // "image/png=v.desktop;", a blank line, "[Added Associations]",
            // "image/png=v.desktop;".
            closeGroup();
        }
    QString result;
    for (const TLine& line : out)
        result += line.Text + QLatin1Char('\n');
    return result;
}

QString WithoutDefaultApplication(const QString& text, const QString& desktopId,
                                  const QStringList& mimeTypes) {
    const QSet<QString> types(mimeTypes.begin(), mimeTypes.end());
    QString result, group;
    for (const TLine& line : SplitLines(text)) {
        if (line.IsGroupHeader()) group = line.Group();
        const QString key = line.Key();
        if (group == kDefaultGroup && !key.isEmpty() && types.contains(key)) {
            QStringList values = line.Values();
            // Only a line that named the id is rewritten, others stay byte for byte:
            // "image/png=v.desktop;o.desktop;" becomes "image/png=o.desktop;", and
            // "image/png=v.desktop;" is dropped.
            if (values.removeAll(desktopId) > 0) {
                if (!values.isEmpty()) result += ListLine(key, values) + QLatin1Char('\n');
                continue;
            }
        }
        result += line.Text + QLatin1Char('\n');
    }
    return result;
}

} // namespace vz
