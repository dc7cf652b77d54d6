#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vz {

struct TKeyStoreValue {
    QString Name; // "" is the key's default value
    QString Data;
};

struct TKeyStoreKey {
    QString Path; // full path, hive first: "HKEY_CURRENT_USER\SOFTWARE\..."
    std::vector<TKeyStoreValue> Values;
    // Lines of the key's section that are no value, kept as they were read.
    QStringList Unreadable;
};

// The key store held in memory and its text form (registry.ini):
//
//   [HKEY_CURRENT_USER\SOFTWARE\TREVOSK\VistelloZavo\View]
//   Zoom=20
//   Center=1
//
//   [HKEY_CLASSES_ROOT\.jpg]
//   @=Vistello
//
// One section per key, named by its full path; its values in the order they were
// first written, one "name=value" line each, "@" naming the default value. In values
// and names a backslash, a line feed, a carriage return and a leading "[" are written
// "\\", "\n", "\r", "\["; in names also "=" as "\=", and a value literally named "@"
// as "\@". Keys are kept in the order they were created.
//
// Paths and names compare without regard to letter case; keys and values are found
// through hash indexes, so a lookup costs the same in a store of any size. Parsing is
// lenient with hand-edited files: sections that occur twice are merged, and a value
// that occurs twice keeps its first place and its last text. Lines that are no value
// (no "=", outside a section, a section header without a name and what follows it)
// are not understood but kept: written back as they were, those before the first
// section first, the others after the values of the section they were found in.
class TKeyStoreFile {
public:
    static TKeyStoreFile Parse(const QByteArray& text);
    QByteArray Serialize() const;
    // True for text this class can parse: UTF-8 without NUL bytes. Anything else
    // (a binary file, another encoding) would lose bytes in a parse.
    static bool IsText(const QByteArray& text);

    // `path` with empty parts ("\\", leading and trailing "\") removed; no value when
    // a part holds a line break or nothing is left.
    static std::optional<QString> NormalizePath(const QString& path);

    // Paths given to the functions below are normalised.
    const TKeyStoreKey* FindKey(const QString& path) const;
    // The key itself, or any key below it, is present.
    bool KeyExists(const QString& path) const;
    // Names of the direct subkeys, in the order they first appear.
    QStringList SubKeyNames(const QString& path) const;
    const TKeyStoreValue* FindValue(const QString& path, const QString& name) const;

    void CreateKey(const QString& path);
    void SetValue(const QString& path, const QString& name, const QString& data);
    bool RemoveValue(const QString& path, const QString& name);
    // Removes the key and every key below it; true when one existed.
    bool RemoveKey(const QString& path);

    const std::vector<TKeyStoreKey>& Keys() const { return keys_; }
    // The lines before the first section that are kept without being understood.
    const QStringList& Preamble() const { return preamble_; }

private:
    // The direct subkeys of one key, in the order they first appeared.
    struct TChildren {
        QStringList Names;
        QSet<QString> Folded;
    };

    TKeyStoreKey* FindKeyMutable(const QString& path);
    TKeyStoreKey& ObtainKey(const QString& path);
    void SetValueAt(std::size_t position, const QString& name, const QString& data);
    void IndexKey(std::size_t position);
    void IndexValues(std::size_t position);
    void Reindex();

    std::vector<TKeyStoreKey> keys_;
    QStringList preamble_;
    // Indexes over keys_, by case-folded path or name.
    QHash<QString, std::size_t> keyIndex_;
    std::vector<QHash<QString, std::size_t>> valueIndex_; // one per key
    QHash<QString, TChildren> children_;                  // by parent path; only keys with subkeys
};

} // namespace vz
