#include "platform/AtomicFile.h"

#include "base/FileError.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace vz {
namespace {

[[noreturn]] void Fail(const QString& path, const char* what, int error) {
    throw EFileError(
        QStringLiteral("Cannot write %1: %2 (%3)")
            .arg(path, QString::fromLatin1(what), QString::fromLocal8Bit(strerror(error)))
            .toStdString());
}

// The process's umask without changing it (umask() itself would, racing other threads).
mode_t CurrentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
    }
    return 022;
}

// The file to replace: the target of a symbolic link, else `path` itself.
QByteArray ResolveTarget(const QString& path) {
    QByteArray target = QFile::encodeName(path);
    struct stat st {};
    if (lstat(target.constData(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (realpath(target.constData(), resolved) != nullptr) return QByteArray(resolved);
    }
    return target;
}

void WriteAll(int fd, const QByteArray& data, const QString& path) {
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        ssize_t n = write(fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail(path, "write failed", errno);
        }
        p += n;
        left -= n;
    }
}

// Removes the temporary file unless it was renamed into place.
class TTempFile {
public:
    TTempFile(QByteArray name, int fd) : name_(std::move(name)), fd_(fd) {}
    ~TTempFile() {
        if (fd_ >= 0) close(fd_);
        if (!committed_) unlink(name_.constData());
    }
    TTempFile(const TTempFile&) = delete;
    TTempFile& operator=(const TTempFile&) = delete;

    int Fd() const { return fd_; }
    const QByteArray& Name() const { return name_; }
    // Closes the descriptor, reporting the error close() may be the first to see.
    int Close() {
        int result = close(fd_);
        fd_ = -1;
        return result;
    }
    void Commit() { committed_ = true; }

private:
    QByteArray name_;
    int fd_;
    bool committed_ = false;
};

void SyncFolder(const QByteArray& target) {
    QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(target)).absolutePath());
    int fd = open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd); // the rename is done; a failing folder sync cannot be undone anyway
    close(fd);
}

} // namespace

QString AtomicTempPrefix(const QString& path) {
    return QFileInfo(path).fileName() + QStringLiteral(".tmp.");
}

void WriteFileAtomically(const QString& path, const QByteArray& data) {
    const QByteArray target = ResolveTarget(path);
    QByteArray pattern = target + ".tmp.XXXXXX";
    int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) Fail(path, "cannot create a temporary file", errno);
    TTempFile temp(pattern, fd);

    struct stat old {};
    mode_t mode =
        (stat(target.constData(), &old) == 0) ? (old.st_mode & 07777) : (0666 & ~CurrentUmask());
    if (fchmod(temp.Fd(), mode) != 0) Fail(path, "cannot set permissions", errno);

    WriteAll(temp.Fd(), data, path);
    if (fsync(temp.Fd()) != 0) Fail(path, "cannot flush to disk", errno);
    if (temp.Close() != 0) Fail(path, "cannot close", errno);
    if (rename(temp.Name().constData(), target.constData()) != 0)
        Fail(path, "cannot replace the file", errno);
    temp.Commit();
    SyncFolder(target);
}

} // namespace vz
