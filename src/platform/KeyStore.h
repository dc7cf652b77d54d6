#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace vz {

class TKeyStoreCache;

// A change of the key store that could not be made (file unreadable, not writable,
// disk full, invalid key name); the message names the file and the reason. The
// store file is then exactly as it was before the change.
class EKeyStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One value of a key written whole by TKeyStore::ReplaceKey: `SubKey` is relative
// to that key ("" for the key itself).
struct TKeyStoreEntry {
    QString SubKey;
    QString Name;
    QString Data;
};

// The two top-level trees of the store.
enum class THive { CurrentUser, ClassesRoot };

// "HKEY_CURRENT_USER" or "HKEY_CLASSES_ROOT".
QString HiveName(THive hive);

// The persistent key store: under each hive a tree of keys, each key holding named
// text values in the order they were first written. The value named "" is the key's
// default value.
//
// Key paths are names joined by "\" ("SOFTWARE\TREVOSK\VistelloZavo\View"); leading,
// trailing and doubled "\" are ignored. Key and value names compare without regard to
// letter case and keep the spelling they were created with. A key exists when it was
// created or written to, or when one of its subkeys exists.
//
// The store lives in one UTF-8 text file. Every read sees the file as it is now: it
// is parsed again only when it changed (checked with one system call), and a key or
// value is found through an index, so reads cost the same in a store of any size. An
// unreadable or missing file reads as empty. Every change takes an exclusive lock on
// "<file>.lock", re-reads the file, applies only that change and replaces the file
// atomically (temporary file beside it, fsync, rename), so that programs sharing the
// file only overwrite each other's individual values, and a crash or a full disk never
// leaves a truncated file. A change that cannot be stored raises EKeyStoreError; a
// file that cannot be read is never overwritten, and one that is no text (see
// TKeyStoreFile::IsText) is kept as "<file>.unreadable" by the first change.
//
// Copies share the last parse of the file and are otherwise independent.
class TKeyStore {
public:
    // The user's store: $XDG_CONFIG_HOME/VistelloZavo/registry.ini.
    TKeyStore();
    explicit TKeyStore(QString filePath);

    static QString DefaultPath();
    const QString& FilePath() const { return filePath_; }

    // Why the store cannot be read or saved, in a sentence for the user naming the
    // file and the reason; nothing when it can be used.
    std::optional<QString> Problem() const;

    // --- reading: never raises; a missing file, key or value reads as absent ---
    std::optional<QString> ReadValue(THive hive, const QString& key, const QString& name) const;
    QString ReadString(THive hive, const QString& key, const QString& name,
                       const QString& defaultValue = QString()) const;
    bool ValueExists(THive hive, const QString& key, const QString& name) const;
    bool KeyExists(THive hive, const QString& key) const;
    // Value names of the key in the order they were first written ("" for the
    // default value); empty for a missing key.
    QStringList ValueNames(THive hive, const QString& key) const;
    // Names of the key's direct subkeys in the order they first appear in the store.
    QStringList SubKeyNames(THive hive, const QString& key) const;

    // --- changing: each one an atomic update of the file, or EKeyStoreError ---
    // Creates the key (and its parents) when missing.
    void CreateKey(THive hive, const QString& key);
    // Creates the key when missing; a value keeps its place when overwritten.
    void WriteString(THive hive, const QString& key, const QString& name, const QString& value);
    // True when the value existed.
    bool DeleteValue(THive hive, const QString& key, const QString& name);
    // Deletes the key with all its values and subkeys; true when it existed. A hive
    // itself (empty key path) cannot be deleted.
    bool DeleteKey(THive hive, const QString& key);
    // Deletes the key and writes `entries` below it, in their order, as one change:
    // other programs and a failure see either the old key or the new one, never a
    // part of it.
    void ReplaceKey(THive hive, const QString& key, const std::vector<TKeyStoreEntry>& entries);

private:
    QString filePath_;
    std::shared_ptr<TKeyStoreCache> cache_;
};

} // namespace vz
