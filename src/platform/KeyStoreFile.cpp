/*
 * Parses the registry.ini text into keys with their values, keeps case-folded hash indexes over
 * them, and writes the text back. Parse walks the lines, creates a key for each named section
 * through CreateKey and stores values through SetValueAt at that key's position; lines it cannot
 * read go to the preamble or to a key's Unreadable list. keyIndex_ maps a folded path to a
 * position in keys_, valueIndex_ holds one folded-name map per key at the same position, and
 * children_ lists subkeys under each folded parent path. Adding a key indexes only that key, while
 * removing keys shifts positions, so RemoveKey rebuilds every index with Reindex.
 */
#include "platform/KeyStoreFile.h"

#include <QStringDecoder>

#include <algorithm>

namespace vz {
namespace {

// The text written as the name of the default value, whose own name is empty; a value truly named
// "@" is written escaped.
const QString kDefaultValueName = QStringLiteral("@");

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// True when `path` lies strictly below `parent`.
bool IsBelow(const QString& path, const QString& parent) {
    // The character at the parent's length must be a backslash, so "A\BC" is not below "A\B". The
    // size test requires at least one character after that backslash, e.g. parent "A\B" (3) and
    // path "A\B\C" (5 > 4).
    return path.size() > parent.size() + 1 && path.at(parent.size()) == QLatin1Char('\\') &&
           path.startsWith(parent, Qt::CaseInsensitive);
}

// A "[" is escaped only at position 0, where Parse would take the line for a section header. A "="
// is escaped only in names, because Parse splits at the first unescaped "=" and a value may hold
// any "=". For example, the name "a=b" becomes "a\=b".
QString Escape(const QString& text, bool isName) {
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else if (c == QLatin1Char('[') && i == 0)
            out += QStringLiteral("\\[");
        else if (c == QLatin1Char('=') && isName)
            out += QStringLiteral("\\=");
        else
            out += c;
    }
    return out;
}

QString EscapeName(const QString& name) {
    // A name equal to "@" becomes "\@" so it reads back as that name rather than as the default
    // value.
    if (name.isEmpty()) return kDefaultValueName;
    if (name == kDefaultValueName) return QStringLiteral("\\@");
    return Escape(name, true);
}

// Undoes Escape; an unknown escape or a lone trailing backslash stays as written.
QString Unescape(QStringView text) {
    // A known escape yields one character and skips both; an unknown one such as "\x" keeps both
    // characters.
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\\') || i + 1 == text.size()) {
            out += c;
            continue;
        }
        const QChar next = text.at(i + 1);
        switch (next.unicode()) {
        case '\\':
            out += QLatin1Char('\\');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        case '[':
            out += QLatin1Char('[');
            break;
        case '=':
            out += QLatin1Char('=');
            break;
        case '@':
            out += QLatin1Char('@');
            break;
        default:
            out += c;
            out += next;
            break;
        }
        ++i;
    }
    return out;
}

// Position of the first "=" not escaped by a backslash; -1 when there is none.
qsizetype SeparatorOf(QStringView line) {
    // A backslash skips the character after it, so in "a\=b=c" the separator is found at index 4.
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line.at(i) == QLatin1Char('\\'))
            ++i;
        else if (line.at(i) == QLatin1Char('='))
            return i;
    }
    return -1;
}

} // namespace

std::optional<QString> TKeyStoreFile::NormalizePath(const QString& path) {
    // SkipEmptyParts drops leading, trailing and doubled separators, so "\A\\B\" gives "A\B". A
    // part with a line break is refused because a section header is a single line.
    const QStringList parts = path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        if (part.contains(QLatin1Char('\n')) || part.contains(QLatin1Char('\r')))
            return std::nullopt;
    }
    if (parts.isEmpty()) return std::nullopt;
    return parts.join(QLatin1Char('\\'));
}

bool TKeyStoreFile::IsText(const QByteArray& text) {
    // A NUL byte is refused before decoding.
    if (text.contains('\0')) return false;
    // Stateless: a character cut off at the end is an error too.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Only the decoder's error state is used; the decoded text is discarded.
    const QString decoded = decoder.decode(text);
    return !decoder.hasError();
}

TKeyStoreFile TKeyStoreFile::Parse(const QByteArray& text) {
    TKeyStoreFile doc;
    // A leading byte order mark is dropped so the first line can still be recognised as a section
    // header.
    QString all = QString::fromUtf8(text);
    if (all.startsWith(QChar(0xFEFF))) all.remove(0, 1);
    std::optional<QString> section;
    // Where lines that are no value go: the last section with a name, or the preamble.
    QStringList* unreadable = &doc.preamble_;
    std::optional<std::size_t> holder;
    for (QStringView line : QStringView(all).split(QLatin1Char('\n'))) {
        // Lines are split at LF with a trailing CR removed, so CRLF files read the same. Empty
        // lines are dropped, and Serialize writes its own blank lines between sections.
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        if (line.isEmpty()) continue;
        // A "[" line whose header normalises to a path opens that key, or reopens it when the
        // section occurred before, which merges the two. A header with no usable name falls
        // through, leaves `section` empty and is kept as an unreadable line.
        if (line.front() == QLatin1Char('[')) {
            QStringView header = line.mid(1).trimmed();
            if (header.endsWith(QLatin1Char(']'))) header.chop(1);
            section = NormalizePath(header.toString());
            if (section) {
                doc.CreateKey(*section);
                // `holder` keeps the key's position, so each value line writes through SetValueAt
                // without another path lookup.
                holder = doc.keyIndex_.value(section->toCaseFolded());
                continue;
            }
        }
        const qsizetype separator = SeparatorOf(line);
        // Without a current named section or without "=", the raw line goes to the last named
        // section's key, or to the preamble before the first one.
        if (!section || separator < 0) {
            (holder ? doc.keys_[*holder].Unreadable : *unreadable).append(line.toString());
            continue;
        }
        const QStringView rawName = line.left(separator);
        // Only an unescaped "@" is the default value; "\@" unescapes to a value named "@".
        const QString name = rawName == kDefaultValueName ? QString() : Unescape(rawName);
        // SetValueAt keeps the first position of a repeated name and overwrites its text, so a
        // duplicate line keeps its first place and its last text.
        doc.SetValueAt(*holder, name, Unescape(line.mid(separator + 1)));
    }
    return doc;
}

QByteArray TKeyStoreFile::Serialize() const {
    QString out;
    for (const QString& line : preamble_)
        out += line + QLatin1Char('\n');
    for (const TKeyStoreKey& key : keys_) {
        // The blank line goes only between sections, so no leading blank line is written when
        // there is no preamble.
        if (!out.isEmpty()) out += QLatin1Char('\n');
        out += QLatin1Char('[') + key.Path + QStringLiteral("]\n");
        for (const TKeyStoreValue& value : key.Values)
            out += EscapeName(value.Name) + QLatin1Char('=') + Escape(value.Data, false) +
                   QLatin1Char('\n');
        // Unreadable lines are written after all of the section's values, including values added
        // after the file was read.
        for (const QString& line : key.Unreadable)
            out += line + QLatin1Char('\n');
    }
    return out.toUtf8();
}

const TKeyStoreKey* TKeyStoreFile::FindKey(const QString& path) const {
    // The given path is case folded, so any spelling finds the key, while Path keeps the spelling
    // the key was created with.
    const auto it = keyIndex_.constFind(path.toCaseFolded());
    return it == keyIndex_.constEnd() ? nullptr : &keys_[*it];
}

TKeyStoreKey* TKeyStoreFile::FindKeyMutable(const QString& path) {
    return const_cast<TKeyStoreKey*>(std::as_const(*this).FindKey(path));
}

bool TKeyStoreFile::KeyExists(const QString& path) const {
    const QString folded = path.toCaseFolded();
    // A key without a section of its own still exists when children_ has an entry for it, which
    // IndexKey adds for every ancestor of a stored key.
    return keyIndex_.contains(folded) || children_.contains(folded);
}

QStringList TKeyStoreFile::SubKeyNames(const QString& path) const {
    return children_.value(path.toCaseFolded()).Names;
}

const TKeyStoreValue* TKeyStoreFile::FindValue(const QString& path, const QString& name) const {
    const auto key = keyIndex_.constFind(path.toCaseFolded());
    if (key == keyIndex_.constEnd()) return nullptr;
    // valueIndex_ has one map for each position in keys_, so the key's position selects its value
    // map.
    const QHash<QString, std::size_t>& values = valueIndex_[*key];
    const auto it = values.constFind(name.toCaseFolded());
    return it == values.constEnd() ? nullptr : &keys_[*key].Values[*it];
}

void TKeyStoreFile::IndexKey(std::size_t position) {
    const QString& path = keys_[position].Path;
    const QString folded = path.toCaseFolded();
    keyIndex_.insert(folded, position);
    // Every ancestor learns its child, from the parent up; an ancestor that already
    // has the child has its ancestors' entries too.
    qsizetype end = path.size();
    // Walks the separators from the right: for "A\B\C" it records C under "a\b", then B under "a".
    // Because slash must stay above 0, the walk stops before a parent would be empty. It also
    // stops as soon as a parent already knows the child, since that parent's own ancestors were
    // filled when the child was first added.
    for (qsizetype slash = folded.lastIndexOf(QLatin1Char('\\')); slash > 0;
         end = slash, slash = folded.lastIndexOf(QLatin1Char('\\'), slash - 1)) {
        TChildren& children = children_[folded.left(slash)];
        const QString child = folded.mid(slash + 1, end - slash - 1);
        if (children.Folded.contains(child)) break;
        children.Folded.insert(child);
        // Names keeps the spelling of the first key that introduced the child; Folded is used only
        // for the duplicate test.
        children.Names.append(path.mid(slash + 1, end - slash - 1));
    }
}

void TKeyStoreFile::IndexValues(std::size_t position) {
    // Rebuilt from the start because erasing a value shifts the positions of the values after it.
    QHash<QString, std::size_t>& index = valueIndex_[position];
    index.clear();
    const std::vector<TKeyStoreValue>& values = keys_[position].Values;
    for (std::size_t i = 0; i < values.size(); ++i)
        index.insert(values[i].Name.toCaseFolded(), i);
}

void TKeyStoreFile::Reindex() {
    keyIndex_.clear();
    children_.clear();
    // One empty value map per key keeps positions aligned with keys_.
    valueIndex_.assign(keys_.size(), {});
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        IndexKey(i);
        IndexValues(i);
    }
}

TKeyStoreKey& TKeyStoreFile::ObtainKey(const QString& path) {
    // New keys are appended, so the positions held by the indexes stay valid. References taken
    // earlier may not, since push_back can reallocate.
    if (TKeyStoreKey* key = FindKeyMutable(path)) return *key;
    keys_.push_back(TKeyStoreKey{path, {}, {}});
    valueIndex_.emplace_back();
    IndexKey(keys_.size() - 1);
    return keys_.back();
}

void TKeyStoreFile::CreateKey(const QString& path) {
    ObtainKey(path);
}

void TKeyStoreFile::SetValue(const QString& path, const QString& name, const QString& data) {
    TKeyStoreKey& key = ObtainKey(path);
    // The key's position is its distance from the start of keys_.
    SetValueAt(std::size_t(&key - keys_.data()), name, data);
}

void TKeyStoreFile::SetValueAt(std::size_t position, const QString& name, const QString& data) {
    TKeyStoreKey& key = keys_[position];
    QHash<QString, std::size_t>& index = valueIndex_[position];
    const QString folded = name.toCaseFolded();
    const auto it = index.constFind(folded);
    // An existing name, in any letter case, keeps its place and its first spelling; only its text
    // changes.
    if (it != index.constEnd()) {
        key.Values[*it].Data = data;
        return;
    }
    index.insert(folded, key.Values.size());
    key.Values.push_back(TKeyStoreValue{name, data});
}

bool TKeyStoreFile::RemoveValue(const QString& path, const QString& name) {
    TKeyStoreKey* key = FindKeyMutable(path);
    if (key == nullptr) return false;
    // Removes every value whose name matches regardless of case, then rebuilds that key's value
    // index because later positions moved.
    const bool removed = std::erase_if(key->Values, [&](const TKeyStoreValue& value) {
                             return SameName(value.Name, name);
                         }) > 0;
    if (removed) IndexValues(std::size_t(key - keys_.data()));
    return removed;
}

bool TKeyStoreFile::RemoveKey(const QString& path) {
    // Erases the key and every key below it in one pass, e.g. removing "A\B" removes "A\B\C" but
    // keeps "A\BC" and "A". The remaining keys change positions, so all indexes are rebuilt.
    const bool removed = std::erase_if(keys_, [&](const TKeyStoreKey& key) {
                             return SameName(key.Path, path) || IsBelow(key.Path, path);
                         }) > 0;
    if (removed) Reindex();
    return removed;
}

} // namespace vz
