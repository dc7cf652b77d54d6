#include "platform/KeyStoreFile.h"

#include <algorithm>

namespace vz {
namespace {

const QString kDefaultValueName = QStringLiteral("@");

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// True when `path` lies strictly below `parent`.
bool IsBelow(const QString& path, const QString& parent) {
    return path.size() > parent.size() + 1 && path.at(parent.size()) == QLatin1Char('\\') &&
           path.startsWith(parent, Qt::CaseInsensitive);
}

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
    if (name.isEmpty()) return kDefaultValueName;
    if (name == kDefaultValueName) return QStringLiteral("\\@");
    return Escape(name, true);
}

// Undoes Escape; an unknown escape or a lone trailing backslash stays as written.
QString Unescape(QStringView text) {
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
    const QStringList parts = path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        if (part.contains(QLatin1Char('\n')) || part.contains(QLatin1Char('\r')))
            return std::nullopt;
    }
    if (parts.isEmpty()) return std::nullopt;
    return parts.join(QLatin1Char('\\'));
}

TKeyStoreFile TKeyStoreFile::Parse(const QByteArray& text) {
    TKeyStoreFile doc;
    QString all = QString::fromUtf8(text);
    if (all.startsWith(QChar(0xFEFF))) all.remove(0, 1);
    std::optional<QString> section;
    for (QStringView line : QStringView(all).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        if (line.isEmpty()) continue;
        if (line.front() == QLatin1Char('[')) {
            QStringView header = line.mid(1).trimmed();
            if (header.endsWith(QLatin1Char(']'))) header.chop(1);
            section = NormalizePath(header.toString());
            if (section) doc.CreateKey(*section);
            continue;
        }
        const qsizetype separator = SeparatorOf(line);
        if (!section || separator < 0) continue;
        const QStringView rawName = line.left(separator);
        const QString name = rawName == kDefaultValueName ? QString() : Unescape(rawName);
        doc.SetValue(*section, name, Unescape(line.mid(separator + 1)));
    }
    return doc;
}

QByteArray TKeyStoreFile::Serialize() const {
    QString out;
    for (const TKeyStoreKey& key : keys_) {
        if (!out.isEmpty()) out += QLatin1Char('\n');
        out += QLatin1Char('[') + key.Path + QStringLiteral("]\n");
        for (const TKeyStoreValue& value : key.Values)
            out += EscapeName(value.Name) + QLatin1Char('=') + Escape(value.Data, false) +
                   QLatin1Char('\n');
    }
    return out.toUtf8();
}

const TKeyStoreKey* TKeyStoreFile::FindKey(const QString& path) const {
    auto it = std::find_if(keys_.begin(), keys_.end(),
                           [&](const TKeyStoreKey& key) { return SameName(key.Path, path); });
    return it == keys_.end() ? nullptr : &*it;
}

TKeyStoreKey* TKeyStoreFile::FindKeyMutable(const QString& path) {
    return const_cast<TKeyStoreKey*>(std::as_const(*this).FindKey(path));
}

bool TKeyStoreFile::KeyExists(const QString& path) const {
    return std::any_of(keys_.begin(), keys_.end(), [&](const TKeyStoreKey& key) {
        return SameName(key.Path, path) || IsBelow(key.Path, path);
    });
}

QStringList TKeyStoreFile::SubKeyNames(const QString& path) const {
    QStringList names;
    for (const TKeyStoreKey& key : keys_) {
        if (!IsBelow(key.Path, path)) continue;
        const QString child = key.Path.mid(path.size() + 1).section(QLatin1Char('\\'), 0, 0);
        if (!names.contains(child, Qt::CaseInsensitive)) names.append(child);
    }
    return names;
}

const TKeyStoreValue* TKeyStoreFile::FindValue(const QString& path, const QString& name) const {
    const TKeyStoreKey* key = FindKey(path);
    if (key == nullptr) return nullptr;
    auto it = std::find_if(key->Values.begin(), key->Values.end(),
                           [&](const TKeyStoreValue& value) { return SameName(value.Name, name); });
    return it == key->Values.end() ? nullptr : &*it;
}

TKeyStoreKey& TKeyStoreFile::ObtainKey(const QString& path) {
    if (TKeyStoreKey* key = FindKeyMutable(path)) return *key;
    keys_.push_back(TKeyStoreKey{path, {}});
    return keys_.back();
}

void TKeyStoreFile::CreateKey(const QString& path) {
    ObtainKey(path);
}

void TKeyStoreFile::SetValue(const QString& path, const QString& name, const QString& data) {
    TKeyStoreKey& key = ObtainKey(path);
    for (TKeyStoreValue& value : key.Values) {
        if (SameName(value.Name, name)) {
            value.Data = data;
            return;
        }
    }
    key.Values.push_back(TKeyStoreValue{name, data});
}

bool TKeyStoreFile::RemoveValue(const QString& path, const QString& name) {
    TKeyStoreKey* key = FindKeyMutable(path);
    if (key == nullptr) return false;
    return std::erase_if(key->Values, [&](const TKeyStoreValue& value) {
               return SameName(value.Name, name);
           }) > 0;
}

bool TKeyStoreFile::RemoveKey(const QString& path) {
    return std::erase_if(keys_, [&](const TKeyStoreKey& key) {
               return SameName(key.Path, path) || IsBelow(key.Path, path);
           }) > 0;
}

} // namespace vz
