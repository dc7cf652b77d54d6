#pragma once

#include <QByteArray>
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
// Paths and names compare without regard to letter case. Parsing is lenient with
// hand-edited files: lines outside a section or without "=" are skipped, sections
// that occur twice are merged, and a value that occurs twice keeps its first place
// and its last text.
class TKeyStoreFile {
public:
    static TKeyStoreFile Parse(const QByteArray& text);
    QByteArray Serialize() const;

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

private:
    TKeyStoreKey* FindKeyMutable(const QString& path);
    TKeyStoreKey& ObtainKey(const QString& path);

    std::vector<TKeyStoreKey> keys_;
};

} // namespace vz
