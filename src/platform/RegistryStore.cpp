#include "platform/RegistryStore.h"

#include "platform/AtomicFile.h"
#include "platform/DataFolder.h"
#include "platform/FileError.h"
#include "platform/FileLock.h"
#include "platform/RegistryDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

namespace vz {
namespace {

// A store file beyond this size is not one the program wrote; it is neither loaded
// into memory nor overwritten.
constexpr qint64 kMaxStoreSize = 64LL * 1024 * 1024;

QString FullPath(THive hive, const QString& key) {
    return HiveName(hive) + QLatin1Char('\\') + key;
}

// The full path of `key`, or no value for a path that names no key.
std::optional<QString> PathOf(THive hive, const QString& key) {
    // A path made only of separators, or an empty one, names the hive itself, so "" or "\" in
    // CurrentUser reads "HKEY_CURRENT_USER", for which NormalizePath would give no value.
    if (key.split(QLatin1Char('\\'), Qt::SkipEmptyParts).isEmpty())
        return HiveName(hive); // the hive itself
    std::optional<QString> normal = TRegistryDocument::NormalizePath(key);
    // A part with a line break names no key, so the read reports absence.
    if (!normal) return std::nullopt;
    return FullPath(hive, *normal);
}

// The key path for a change; ERegistryError for one that cannot be stored.
QString ChangePathOf(THive hive, const QString& key) {
    // An empty path is refused here, so a change never targets the hive root; this is what keeps
    // DeleteKey from removing a whole hive.
    std::optional<QString> normal = TRegistryDocument::NormalizePath(key);
    if (!normal)
        throw ERegistryError(QStringLiteral("Invalid key name \"%1\"").arg(key).toStdString());
    return FullPath(hive, *normal);
}

enum class TReadResult { Read, Missing, Failed };

// Missing is told apart from Failed so that a change may create a missing file but never
// overwrites one it could not read.
TReadResult ReadFile(const QString& path, QByteArray& content, QString& reason) {
    QFile file(path);
    if (!file.exists()) return TReadResult::Missing;
    if (!file.open(QIODevice::ReadOnly)) {
        reason = file.errorString();
        return TReadResult::Failed;
    }
    // The size is checked before reading and again after reading at most one byte past the limit,
    // so a file that grew in between is still refused.
    if (file.size() > kMaxStoreSize) {
        reason = QStringLiteral("file too large");
        return TReadResult::Failed;
    }
    content = file.read(kMaxStoreSize + 1);
    if (file.error() != QFileDevice::NoError) {
        reason = file.errorString();
        return TReadResult::Failed;
    }
    if (content.size() > kMaxStoreSize) {
        reason = QStringLiteral("file too large");
        return TReadResult::Failed;
    }
    return TReadResult::Read;
}

// The store as it is now; empty when it is missing or cannot be read.
TRegistryDocument Load(const QString& path) {
    QByteArray content;
    QString reason;
    // Both a missing and an unreadable file read as an empty document here; the reason is dropped.
    if (ReadFile(path, content, reason) != TReadResult::Read) return {};
    return TRegistryDocument::Parse(content);
}

// Locks the store, re-reads it, lets `change` edit it and writes it back when its
// text changed; returns what `change` returns.
template <typename Result>
Result Change(const QString& path, const std::function<Result(TRegistryDocument&)>& change) {
    try {
        const QString folder = QFileInfo(path).absolutePath();
        // Without the folder, the edit is first run on an empty document; when that leaves nothing
        // to write, as a deletion does, its result is returned and no folder or lock file is made.
        // Otherwise the edit runs again below on the real file, so it must give the same result
        // when run twice.
        if (!QFileInfo::exists(folder)) {
            // No store yet: a change that leaves it empty (a deletion) creates nothing.
            TRegistryDocument empty;
            Result result = change(empty);
            if (empty.Serialize().isEmpty()) return result;
        }
        if (!QDir().mkpath(folder))
            throw EFileError(
                QStringLiteral("Cannot create the folder %1").arg(folder).toStdString());
        TFileLock lock(path + QStringLiteral(".lock"));

        // Under the lock no other writer is between creating and renaming its
        // temporary file, so any such file is the leftover of a crash.
        const QStringList leftovers = QDir(folder).entryList(
            {AtomicTempPrefix(path) + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& name : leftovers)
            QFile::remove(QDir(folder).filePath(name));

        QByteArray before;
        QString reason;
        // Only Failed stops the change; a missing file parses as empty and is created by the
        // write.
        if (ReadFile(path, before, reason) == TReadResult::Failed) {
            throw EFileError(QStringLiteral("Cannot read %1 before writing it: %2")
                                 .arg(path, reason)
                                 .toStdString());
        }
        TRegistryDocument doc = TRegistryDocument::Parse(before);
        Result result = change(doc);
        const QByteArray after = doc.Serialize();
        // Writing only when the text differs leaves the file untouched by changes that alter
        // nothing, such as deleting an absent value or creating an existing key.
        if (after != before) WriteFileAtomically(path, after);
        return result;
    } catch (const EFileError& e) {
        // An EFileError thrown here or by the calls above reaches callers as ERegistryError with
        // the same message.
        throw ERegistryError(e.what());
    }
}

} // namespace

QString HiveName(THive hive) {
    return hive == THive::ClassesRoot ? QStringLiteral("HKEY_CLASSES_ROOT")
                                      : QStringLiteral("HKEY_CURRENT_USER");
}

RegistryStore::RegistryStore() : RegistryStore(DefaultPath()) {}

RegistryStore::RegistryStore(QString filePath) : filePath_(std::move(filePath)) {}

QString RegistryStore::DefaultPath() {
    return ConfigFolderPath() + QStringLiteral("registry.ini");
}

std::optional<QString> RegistryStore::ReadValue(THive hive, const QString& key,
                                                const QString& name) const {
    std::optional<QString> path = PathOf(hive, key);
    if (!path) return std::nullopt;
    const TRegistryDocument doc = Load(filePath_);
    const TRegistryValue* value = doc.FindValue(*path, name);
    if (value == nullptr) return std::nullopt;
    return value->Data;
}

QString RegistryStore::ReadString(THive hive, const QString& key, const QString& name,
                                  const QString& defaultValue) const {
    // value_or uses the default only when the value is absent; an existing empty value is returned
    // as it is.
    return ReadValue(hive, key, name).value_or(defaultValue);
}

bool RegistryStore::ValueExists(THive hive, const QString& key, const QString& name) const {
    return ReadValue(hive, key, name).has_value();
}

bool RegistryStore::KeyExists(THive hive, const QString& key) const {
    std::optional<QString> path = PathOf(hive, key);
    return path && Load(filePath_).KeyExists(*path);
}

QStringList RegistryStore::ValueNames(THive hive, const QString& key) const {
    std::optional<QString> path = PathOf(hive, key);
    if (!path) return {};
    const TRegistryDocument doc = Load(filePath_);
    // Names are listed as stored, with "" for the default value, in the key's value order.
    const TRegistryKey* found = doc.FindKey(*path);
    QStringList names;
    if (found != nullptr) {
        for (const TRegistryValue& value : found->Values)
            names.append(value.Name);
    }
    return names;
}

QStringList RegistryStore::SubKeyNames(THive hive, const QString& key) const {
    std::optional<QString> path = PathOf(hive, key);
    return path ? Load(filePath_).SubKeyNames(*path) : QStringList();
}

void RegistryStore::CreateKey(THive hive, const QString& key) {
    const QString path = ChangePathOf(hive, key);
    Change<bool>(filePath_, [&](TRegistryDocument& doc) {
        doc.CreateKey(path);
        return true;
    });
}

void RegistryStore::WriteString(THive hive, const QString& key, const QString& name,
                                const QString& value) {
    const QString path = ChangePathOf(hive, key);
    Change<bool>(filePath_, [&](TRegistryDocument& doc) {
        doc.SetValue(path, name, value);
        return true;
    });
}

bool RegistryStore::DeleteValue(THive hive, const QString& key, const QString& name) {
    const QString path = ChangePathOf(hive, key);
    return Change<bool>(filePath_,
                        [&](TRegistryDocument& doc) { return doc.RemoveValue(path, name); });
}

bool RegistryStore::DeleteKey(THive hive, const QString& key) {
    const QString path = ChangePathOf(hive, key);
    return Change<bool>(filePath_, [&](TRegistryDocument& doc) { return doc.RemoveKey(path); });
}

void RegistryStore::ReplaceKey(THive hive, const QString& key,
                               const std::vector<TRegistryEntry>& entries) {
    const QString path = ChangePathOf(hive, key);
    // Every entry's path is checked before Change runs, so one invalid subkey raises
    // ERegistryError and nothing is written.
    std::vector<QString> paths; // checked before anything changes
    paths.reserve(entries.size());
    for (const TRegistryEntry& entry : entries)
        paths.push_back(entry.SubKey.isEmpty()
                            ? path
                            : ChangePathOf(hive, key + QLatin1Char('\\') + entry.SubKey));
    Change<bool>(filePath_, [&](TRegistryDocument& doc) {
        // The result of RemoveKey is ignored, because a missing key is created by the writes that
        // follow. Removal and writes share one Change, so the file is written once.
        doc.RemoveKey(path);
        for (std::size_t i = 0; i < entries.size(); ++i)
            doc.SetValue(paths[i], entries[i].Name, entries[i].Data);
        return true;
    });
}

} // namespace vz
