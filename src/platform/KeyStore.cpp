/*
 * Stores registry-style keys and values in one settings file, with a hive name at the start of
 * each key path. Reads go through the shared TKeyStoreCache. Every change goes through Change,
 * which takes the .lock file, clears leftover temporary files, re-reads the store, edits a
 * TKeyStoreFile and writes it back atomically only when its text differs. Problem reports the
 * reading or saving trouble the user should be told about.
 */
#include "platform/KeyStore.h"

#include "base/FileError.h"
#include "platform/AtomicFile.h"
#include "platform/DataFolder.h"
#include "platform/FileLock.h"
#include "platform/KeyStoreCache.h"
#include "platform/KeyStoreFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace vz {
namespace {

QString FullPath(THive hive, const QString& key) {
    return HiveName(hive) + QLatin1Char('\\') + key;
}

// The full path of `key`, or no value for a path that names no key.
std::optional<QString> PathOf(THive hive, const QString& key) {
    // A key made only of backslashes, or an empty key, names the hive itself; any other key must
    // pass NormalizePath, or the read finds nothing.
    if (key.split(QLatin1Char('\\'), Qt::SkipEmptyParts).isEmpty())
        return HiveName(hive); // the hive itself
    std::optional<QString> normal = TKeyStoreFile::NormalizePath(key);
    if (!normal) return std::nullopt;
    return FullPath(hive, *normal);
}

// The key path for a change; EKeyStoreError for one that cannot be stored.
QString ChangePathOf(THive hive, const QString& key) {
    // Unlike PathOf, there is no special case for the hive: whatever NormalizePath rejects raises
    // here, before Change takes the lock.
    std::optional<QString> normal = TKeyStoreFile::NormalizePath(key);
    if (!normal)
        throw EKeyStoreError(QStringLiteral("Invalid key name \"%1\"").arg(key).toStdString());
    return FullPath(hive, *normal);
}

using TState = TKeyStoreSnapshot::TState;

QByteArray NativeName(const QString& path) {
    return QFile::encodeName(path);
}

// Keeps the store the program cannot parse beside the new one, under the name the
// user is told. An earlier kept file is never overwritten.
void KeepUnreadable(const QString& path, const QByteArray& bytes) {
    const QString kept = path + QStringLiteral(".unreadable");
    // A hard link keeps the same bytes under the new name without copying them; it fails with
    // EEXIST when a kept file already exists.
    if (::link(NativeName(path).constData(), NativeName(kept).constData()) == 0) return;
    const int error = errno;
    if (error == EEXIST) {
        QFile earlier(kept);
        // An earlier kept file with the same content counts as done; one with different content
        // falls through to the error, so it is not overwritten.
        if (earlier.open(QIODevice::ReadOnly) && earlier.readAll() == bytes) return;
    } else if (error == EPERM || error == EOPNOTSUPP) { // a file system without links
        WriteFileAtomically(kept, bytes);
        return;
    }
    throw EFileError(QStringLiteral("Cannot keep the unreadable settings file \"%1\" as \"%2\": %3")
                         .arg(path, kept, QString::fromLocal8Bit(std::strerror(error)))
                         .toStdString());
}

// Locks the store, re-reads it, lets `change` edit it and writes it back when its
// text changed; returns what `change` returns.
template <typename Result>
Result Change(const QString& path, TKeyStoreCache& cache,
              const std::function<Result(TKeyStoreFile&)>& change) {
    try {
        const QString folder = QFileInfo(path).absolutePath();
        // When the folder is missing, the change is first tried on an empty document. Only if that
        // leaves content is the folder created, and the change then runs again on the store read
        // under the lock.
        if (!QFileInfo::exists(folder)) {
            // No store yet: a change that leaves it empty (a deletion) creates nothing.
            TKeyStoreFile empty;
            Result result = change(empty);
            if (empty.Serialize().isEmpty()) return result;
        }
        if (!QDir().mkpath(folder))
            throw EFileError(
                QStringLiteral("Cannot create the folder %1").arg(folder).toStdString());
        // Every writer to the same store takes this lock, so the read, edit and write below are
        // not interleaved with another writer's.
        TFileLock lock(path + QStringLiteral(".lock"));

        // Under the lock no other writer is between creating and renaming its
        // temporary file, so any such file is the leftover of a crash.
        const QFileInfo temp(AtomicTempPrefix(path));
        // Matches every file in the prefix's folder whose name starts with the prefix's file-name
        // part, hidden files included.
        const QStringList leftovers = temp.dir().entryList(
            {temp.fileName() + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& name : leftovers)
            QFile::remove(temp.dir().filePath(name));

        const std::shared_ptr<const TKeyStoreSnapshot> before = cache.Load(path);
        if (before->State == TState::Failed) {
            throw EFileError(QStringLiteral("Cannot read %1 before writing it: %2")
                                 .arg(path, before->Reason)
                                 .toStdString());
        }
        const bool unparseable = before->State == TState::Unparseable;
        if (unparseable) KeepUnreadable(path, before->Bytes);
        // An unparseable store is kept aside first and then replaced by a document built from
        // scratch.
        TKeyStoreFile doc = unparseable ? TKeyStoreFile() : before->Doc;
        Result result = change(doc);
        const QByteArray after = doc.Serialize();
        // Example: writing a value equal to the stored one gives the same text, so nothing is
        // written; an unparseable store is always rewritten, even when the change adds nothing.
        if (unparseable || after != before->Bytes) {
            WriteFileAtomically(path, after);
            cache.Remember(path, after, doc);
        }
        return result;
    } catch (const EFileError& e) {
        // File errors from creating the folder, locking, keeping or writing reach callers as
        // EKeyStoreError with the same message.
        throw EKeyStoreError(e.what());
    }
}

// Why nothing can be saved in `folder` (which may not exist yet), or nothing.
std::optional<QString> SaveProblemOf(const QString& path) {
    QFileInfo folder(QFileInfo(path).absolutePath());
    // Walks up to the nearest existing ancestor, because creating the store would also create the
    // missing folders below it.
    while (!folder.exists() && !folder.isRoot())
        folder = QFileInfo(folder.absolutePath());
    if (!folder.isDir()) return QString::fromLocal8Bit(std::strerror(ENOTDIR));
    if (::access(NativeName(folder.absoluteFilePath()).constData(), W_OK | X_OK) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    // When the store's own folder does not exist yet, neither the store nor its lock file can, so
    // the ancestor's permissions are all that matter.
    if (folder.absoluteFilePath() != QFileInfo(path).absolutePath()) return std::nullopt;
    for (const QString& file : {path, path + QStringLiteral(".lock")}) {
        struct stat st {};
        if (::stat(NativeName(file).constData(), &st) != 0) continue;
        if ((st.st_mode & 0222) == 0) return QStringLiteral("file is read-only");
        if (::access(NativeName(file).constData(), W_OK) != 0)
            return QString::fromLocal8Bit(std::strerror(errno));
    }
    return std::nullopt;
}

} // namespace

QString HiveName(THive hive) {
    // Any hive other than ClassesRoot reads as HKEY_CURRENT_USER.
    return hive == THive::ClassesRoot ? QStringLiteral("HKEY_CLASSES_ROOT")
                                      : QStringLiteral("HKEY_CURRENT_USER");
}

TKeyStore::TKeyStore() : TKeyStore(DefaultPath()) {}

TKeyStore::TKeyStore(QString filePath)
    : filePath_(std::move(filePath)), cache_(std::make_shared<TKeyStoreCache>()) {}

std::optional<QString> TKeyStore::Problem() const {
    const auto snapshot = cache_->Load(filePath_);
    // Checked in order: a store that cannot be read, then one that cannot be parsed, then a folder
    // or file that cannot be written; only the first that applies is reported.
    if (snapshot->State == TState::Failed)
        return QStringLiteral("The settings cannot be read from \"%1\": %2. The program works "
                              "with the default settings and does not save them.")
            .arg(filePath_, snapshot->Reason);
    if (snapshot->State == TState::Unparseable)
        return QStringLiteral("The settings file \"%1\" cannot be read: it is not a text file. "
                              "It is kept as \"%1.unreadable\", and the program starts with the "
                              "default settings.")
            .arg(filePath_);
    if (const std::optional<QString> reason = SaveProblemOf(filePath_))
        return QStringLiteral("The settings cannot be saved in \"%1\": %2. Changed settings "
                              "are not kept.")
            .arg(filePath_, *reason);
    return std::nullopt;
}

QString TKeyStore::DefaultPath() {
    return ConfigFolderPath() + QStringLiteral("registry.ini");
}

std::optional<QString> TKeyStore::ReadValue(THive hive, const QString& key,
                                            const QString& name) const {
    std::optional<QString> path = PathOf(hive, key);
    if (!path) return std::nullopt;
    const auto snapshot = cache_->Load(filePath_);
    const TKeyStoreValue* value = snapshot->Doc.FindValue(*path, name);
    // A missing key and a missing value both give no value, so ReadString falls back to its
    // default for either.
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
    return path && cache_->Load(filePath_)->Doc.KeyExists(*path);
}

QStringList TKeyStore::ValueNames(THive hive, const QString& key) const {
    std::optional<QString> path = PathOf(hive, key);
    if (!path) return {};
    const auto snapshot = cache_->Load(filePath_);
    const TKeyStoreKey* found = snapshot->Doc.FindKey(*path);
    QStringList names;
    if (found != nullptr) {
        for (const TKeyStoreValue& value : found->Values)
            names.append(value.Name);
    }
    return names;
}

QStringList TKeyStore::SubKeyNames(THive hive, const QString& key) const {
    std::optional<QString> path = PathOf(hive, key);
    return path ? cache_->Load(filePath_)->Doc.SubKeyNames(*path) : QStringList();
}

void TKeyStore::CreateKey(THive hive, const QString& key) {
    const QString path = ChangePathOf(hive, key);
    Change<bool>(filePath_, *cache_, [&](TKeyStoreFile& doc) {
        doc.CreateKey(path);
        return true;
    });
}

void TKeyStore::WriteString(THive hive, const QString& key, const QString& name,
                            const QString& value) {
    const QString path = ChangePathOf(hive, key);
    Change<bool>(filePath_, *cache_, [&](TKeyStoreFile& doc) {
        doc.SetValue(path, name, value);
        return true;
    });
}

bool TKeyStore::DeleteValue(THive hive, const QString& key, const QString& name) {
    const QString path = ChangePathOf(hive, key);
    // The result is what RemoveValue reports; when the folder does not exist yet, the deletion
    // runs on an empty document and nothing is created.
    return Change<bool>(filePath_, *cache_,
                        [&](TKeyStoreFile& doc) { return doc.RemoveValue(path, name); });
}

bool TKeyStore::DeleteKey(THive hive, const QString& key) {
    const QString path = ChangePathOf(hive, key);
    return Change<bool>(filePath_, *cache_,
                        [&](TKeyStoreFile& doc) { return doc.RemoveKey(path); });
}

void TKeyStore::ReplaceKey(THive hive, const QString& key,
                           const std::vector<TKeyStoreEntry>& entries) {
    const QString path = ChangePathOf(hive, key);
    // Every sub-key name is validated here, so an invalid one raises EKeyStoreError before the
    // store is locked or changed.
    std::vector<QString> paths; // checked before anything changes
    paths.reserve(entries.size());
    // An empty SubKey puts the value in the key itself; otherwise the sub-key is joined with a
    // backslash, so key "A" with SubKey "B" gives the path of "A\B".
    for (const TKeyStoreEntry& entry : entries)
        paths.push_back(entry.SubKey.isEmpty()
                            ? path
                            : ChangePathOf(hive, key + QLatin1Char('\\') + entry.SubKey));
    Change<bool>(filePath_, *cache_, [&](TKeyStoreFile& doc) {
        // The key and what it held are removed first, so only the given entries remain; with an
        // empty list the key is simply removed.
        doc.RemoveKey(path);
        for (std::size_t i = 0; i < entries.size(); ++i)
            doc.SetValue(paths[i], entries[i].Name, entries[i].Data);
        return true;
    });
}

} // namespace vz
