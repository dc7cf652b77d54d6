/*
 * Loads a key store file into a shared, immutable snapshot and keeps the last one, so repeated
 * loads of an unchanged file return the same parsed document. Load builds a stamp from device,
 * inode, size and modification and change times, first with stat on the path and then with fstat
 * on the opened descriptor, and reads and parses only when the stamp differs from the remembered
 * one. Remember is called after a write, so the next Load finds the new file's stamp and reuses
 * the document just written instead of parsing it again. The mutex guards path_, stamp_ and
 * snapshot_ only, never the file reading itself.
 */
#include "platform/KeyStoreCache.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vz {
namespace {

using TState = TKeyStoreSnapshot::TState;

// Turns an errno value into the system's message, decoded in the local encoding, for a snapshot's
// Reason.
QString SystemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Only the Read state parses the bytes, so an Unparseable snapshot keeps its bytes with an empty
// Doc. Bytes is moved into the snapshot after Parse has used it.
std::shared_ptr<const TKeyStoreSnapshot> Make(TState state, QString reason = QString(),
                                              QByteArray bytes = QByteArray()) {
    auto snapshot = std::make_shared<TKeyStoreSnapshot>();
    snapshot->State = state;
    snapshot->Reason = std::move(reason);
    if (state == TState::Read) snapshot->Doc = TKeyStoreFile::Parse(bytes);
    snapshot->Bytes = std::move(bytes);
    return snapshot;
}

// Closes a descriptor however the reading ends.
class TReadDescriptor {
public:
    explicit TReadDescriptor(int fd) : fd_(fd) {}
    ~TReadDescriptor() {
        // A failed open leaves -1 here, which is never closed.
        if (fd_ >= 0) ::close(fd_);
    }
    TReadDescriptor(const TReadDescriptor&) = delete;
    TReadDescriptor& operator=(const TReadDescriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

// The whole file, or the system's error number.
int ReadAll(int fd, qint64 size, QByteArray& bytes) {
    // Reads until `size` bytes or the end of the file. A read cut short by a signal (EINTR) is
    // retried, and a file that shrank meanwhile yields only the bytes read.
    bytes.resize(size);
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, bytes.data() + done, std::size_t(size - done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) break; // shorter than it was a moment ago
        done += n;
    }
    bytes.truncate(done);
    return 0;
}

bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

bool TKeyStoreCache::TStamp::operator==(const TStamp& other) const {
    // All five fields must match. The inode catches a file replaced by rename even when its size
    // and times happen to be equal.
    return Device == other.Device && Inode == other.Inode && Size == other.Size &&
           SameTime(Modified, other.Modified) && SameTime(Changed, other.Changed);
}

std::shared_ptr<const TKeyStoreSnapshot> TKeyStoreCache::Load(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    // Fast path: when a stat of the path gives the remembered stamp, the cached snapshot is
    // returned without opening the file, and the mutex is held only for the comparison.
    if (::stat(name.constData(), &st) == 0 && S_ISREG(st.st_mode)) { // the usual case
        const TStamp stamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
        const std::lock_guard lock(mutex_);
        if (snapshot_ && path_ == path && stamp_ == stamp) return snapshot_;
    }
    // Not blocking on a pipe put in the file's place.
    TReadDescriptor fd(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.Get() < 0) {
        // A missing file is an empty store, and it is not cached, so the next Load looks again.
        if (errno == ENOENT) return Make(TState::Missing);
        return Make(TState::Failed, SystemReason(errno));
    }
    if (::fstat(fd.Get(), &st) != 0) return Make(TState::Failed, SystemReason(errno));
    if (S_ISDIR(st.st_mode)) return Make(TState::Failed, SystemReason(EISDIR));
    if (!S_ISREG(st.st_mode)) return Make(TState::Failed, QStringLiteral("not a regular file"));
    // This stamp comes from the open descriptor, so it describes the very file that is read even
    // if the path was replaced after the first stat.
    const TStamp stamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
    {
        const std::lock_guard lock(mutex_);
        if (snapshot_ && path_ == path && stamp_ == stamp) return snapshot_;
    }
    std::shared_ptr<const TKeyStoreSnapshot> snapshot;
    QByteArray bytes;
    // An oversized file is cached as Failed without being read, so later loads of the same
    // unchanged file return the failure at once.
    if (st.st_size > kMaxStoreSize) {
        snapshot = Make(TState::Failed, QStringLiteral("file too large"));
    } else if (const int error = ReadAll(fd.Get(), st.st_size, bytes); error != 0) {
        snapshot = Make(TState::Failed, SystemReason(error));
    } else {
        const bool text = TKeyStoreFile::IsText(bytes);
        snapshot = Make(text ? TState::Read : TState::Unparseable, QString(), std::move(bytes));
    }
    // Whatever was read is cached under the opened file's stamp, Failed and Unparseable results
    // included. A concurrent Load may replace it with its own result.
    const std::lock_guard lock(mutex_);
    path_ = path;
    stamp_ = stamp;
    snapshot_ = snapshot;
    return snapshot;
}

void TKeyStoreCache::Remember(const QString& path, const QByteArray& bytes,
                              const TKeyStoreFile& doc) {
    struct stat st {};
    const std::lock_guard lock(mutex_);
    // The stat and the update happen under the mutex. When the file is gone or not a regular file,
    // the cache is dropped so the next Load reads from disk.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        snapshot_.reset();
        return;
    }
    auto snapshot = std::make_shared<TKeyStoreSnapshot>();
    snapshot->State = TState::Read;
    snapshot->Bytes = bytes;
    snapshot->Doc = doc;
    path_ = path;
    stamp_ = TStamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
    snapshot_ = std::move(snapshot);
}

} // namespace vz
