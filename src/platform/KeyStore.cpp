#include "platform/KeyStore.h"

#include "base/FileError.h"
#include "platform/AtomicFile.h"
#include "platform/DataFolder.h"
#include "platform/FileLock.h"
#include "platform/KeyStoreFile.h"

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
    if (key.split(QLatin1Char('\\'), Qt::SkipEmptyParts).isEmpty())
        return HiveName(hive); // the hive itself
    std::optional<QString> normal = TKeyStoreFile::NormalizePath(key);
    if (!normal) return std::nullopt;
    return FullPath(hive, *normal);
}

// The key path for a change; EKeyStoreError for one that cannot be stored.
QString ChangePathOf(THive hive, const QString& key) {
    std::optional<QString> normal = TKeyStoreFile::NormalizePath(key);
    if (!normal)
        throw EKeyStoreError(QStringLiteral("Invalid key name \"%1\"").arg(key).toStdString());
    return FullPath(hive, *normal);
}

enum class TReadResult { Read, Missing, Failed };

TReadResult ReadFile(const QString& path, QByteArray& content, QString& reason) {
    QFile file(path);
    if (!file.exists()) return TReadResult::Missing;
    if (!file.open(QIODevice::ReadOnly)) {
        reason = file.errorString();
        return TReadResult::Failed;
    }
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
TKeyStoreFile Load(const QString& path) {
    QByteArray content;
    QString reason;
    if (ReadFile(path, content, reason) != TReadResult::Read) return {};
    return TKeyStoreFile::Parse(content);
}

// Locks the store, re-reads it, lets `change` edit it and writes it back when its
// text changed; returns what `change` returns.
template <typename Result>
Result Change(const QString& path, const std::function<Result(TKeyStoreFile&)>& change) {
    try {
        const QString folder = QFileInfo(path).absolutePath();
        if (!QFileInfo::exists(folder)) {
            // No store yet: a change that leaves it empty (a deletion) creates nothing.
            TKeyStoreFile empty;
            Result result = change(empty);
            if (empty.Serialize().isEmpty()) return result;
        }
        if (!QDir().mkpath(folder))
            throw EFileError(
                QStringLiteral("Cannot create the folder %1").arg(folder).toStdString());
        TFileLock lock(path + QStringLiteral(".lock"));

        // Under the lock no other writer is between creating and renaming its
        // temporary file, so any such file is the leftover of a crash.
        const QFileInfo temp(AtomicTempPrefix(path));
        const QStringList leftovers = temp.dir().entryList(
            {temp.fileName() + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& name : leftovers)
            QFile::remove(temp.dir().filePath(name));

        QByteArray before;
        QString reason;
        if (ReadFile(path, before, reason) == TReadResult::Failed) {
            throw EFileError(QStringLiteral("Cannot read %1 before writing it: %2")
                                 .arg(path, reason)
                                 .toStdString());
        }
        TKeyStoreFile doc = TKeyStoreFile::Parse(before);
        Result result = change(doc);
        const QByteArray after = doc.Serialize();
        if (after != before) WriteFileAtomically(path, after);
        return result;
    } catch (const EFileError& e) {
        throw EKeyStoreError(e.what());
    }
}

} // namespace

QString HiveName(THive hive) {
    return hive == THive::ClassesRoot ? QStringLiteral("HKEY_CLASSES_ROOT")
                                      : QStringLiteral("HKEY_CURRENT_USER");
}

TKeyStore::TKeyStore() : TKeyStore(DefaultPath()) {}

TKeyStore::TKeyStore(QString filePath) : filePath_(std::move(filePath)) {}

QString TKeyStore::DefaultPath() {
    return ConfigFolderPath() + QStringLiteral("registry.ini");
}

std::optional<QString> TKeyStore::ReadValue(THive hive, const QString& key,
                                            const QString& name) const {
    std::optional<QString> path = PathOf(hive, key);
    if (!path) return std::nullopt;
    const TKeyStoreFile doc = Load(filePath_);
    const TKeyStoreValue* value = doc.FindValue(*path, name);
    if (value == nullptr) return std::nullopt;
    return value->Data;
}

QString TKeyStore::ReadString(THive hive, const QString& key, const QString& name,
                              const QString& defaultValue) const {
    return ReadValue(hive, key, name).value_or(defaultValue);
}

bool TKeyStore::ValueExists(THive hive, const QString& key, const QString& name) const {
    return ReadValue(hive, key, name).has_value();
}

bool TKeyStore::KeyExists(THive hive, const QString& key) const {
    std::optional<QString> path = PathOf(hive, key);
    return path && Load(filePath_).KeyExists(*path);
}

QStringList TKeyStore::ValueNames(THive hive, const QString& key) const {
    std::optional<QString> path = PathOf(hive, key);
    if (!path) return {};
    const TKeyStoreFile doc = Load(filePath_);
    const TKeyStoreKey* found = doc.FindKey(*path);
    QStringList names;
    if (found != nullptr) {
        for (const TKeyStoreValue& value : found->Values)
            names.append(value.Name);
    }
    return names;
}

QStringList TKeyStore::SubKeyNames(THive hive, const QString& key) const {
    std::optional<QString> path = PathOf(hive, key);
    return path ? Load(filePath_).SubKeyNames(*path) : QStringList();
}

void TKeyStore::CreateKey(THive hive, const QString& key) {
    const QString path = ChangePathOf(hive, key);
    Change<bool>(filePath_, [&](TKeyStoreFile& doc) {
        doc.CreateKey(path);
        return true;
    });
}

void TKeyStore::WriteString(THive hive, const QString& key, const QString& name,
                            const QString& value) {
    const QString path = ChangePathOf(hive, key);
    Change<bool>(filePath_, [&](TKeyStoreFile& doc) {
        doc.SetValue(path, name, value);
        return true;
    });
}

bool TKeyStore::DeleteValue(THive hive, const QString& key, const QString& name) {
    const QString path = ChangePathOf(hive, key);
    return Change<bool>(filePath_, [&](TKeyStoreFile& doc) { return doc.RemoveValue(path, name); });
}

bool TKeyStore::DeleteKey(THive hive, const QString& key) {
    const QString path = ChangePathOf(hive, key);
    return Change<bool>(filePath_, [&](TKeyStoreFile& doc) { return doc.RemoveKey(path); });
}

void TKeyStore::ReplaceKey(THive hive, const QString& key,
                           const std::vector<TKeyStoreEntry>& entries) {
    const QString path = ChangePathOf(hive, key);
    std::vector<QString> paths; // checked before anything changes
    paths.reserve(entries.size());
    for (const TKeyStoreEntry& entry : entries)
        paths.push_back(entry.SubKey.isEmpty()
                            ? path
                            : ChangePathOf(hive, key + QLatin1Char('\\') + entry.SubKey));
    Change<bool>(filePath_, [&](TKeyStoreFile& doc) {
        doc.RemoveKey(path);
        for (std::size_t i = 0; i < entries.size(); ++i)
            doc.SetValue(paths[i], entries[i].Name, entries[i].Data);
        return true;
    });
}

} // namespace vz
