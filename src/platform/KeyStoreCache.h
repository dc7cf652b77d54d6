#pragma once

#include "platform/KeyStoreFile.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>
#include <sys/types.h>
#include <time.h>

namespace vz {

// What a key store file held when it was last read.
struct TKeyStoreSnapshot {
    enum class TState {
        Missing,     // no file: an empty store
        Read,        // parsed into Doc
        Unparseable, // not text (TKeyStoreFile::IsText): Doc is empty, Bytes as read
        Failed,      // cannot be read (a folder, no permission, too large): Reason says why
    };
    TState State = TState::Missing;
    QString Reason;
    QByteArray Bytes;
    TKeyStoreFile Doc;
};

// The last snapshot of a key store file, read and parsed again only when the file
// changed: its identity, size and times are compared on every Load, which costs one
// system call. Every key store write replaces the file, so a change by any program is
// seen. Safe to use from several threads.
class TKeyStoreCache {
public:
    // A store file beyond this size is not one the program wrote; it is neither
    // loaded into memory nor overwritten.
    static constexpr qint64 kMaxStoreSize = 64LL * 1024 * 1024;

    std::shared_ptr<const TKeyStoreSnapshot> Load(const QString& path);
    // After writing `bytes` (the text of `doc`) to `path` under the store's lock.
    void Remember(const QString& path, const QByteArray& bytes, const TKeyStoreFile& doc);

private:
    struct TStamp {
        dev_t Device = 0;
        ino_t Inode = 0;
        off_t Size = 0;
        timespec Modified{};
        timespec Changed{};
        bool operator==(const TStamp& other) const;
    };

    std::mutex mutex_;
    QString path_;
    std::optional<TStamp> stamp_;
    std::shared_ptr<const TKeyStoreSnapshot> snapshot_;
};

} // namespace vz
