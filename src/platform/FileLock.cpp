/*
 * Holds a flock on a lock file for the lifetime of a TFileLock object; the constructor blocks
 * until the lock is granted.
 */
#include "platform/FileLock.h"

#include "base/FileError.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vz {

TFileLock::TFileLock(const QString& lockPath) {
    // O_CLOEXEC keeps the descriptor, and with it the lock, out of programs this process later
    // executes.
    fd_ = open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        throw EFileError(QStringLiteral("Cannot open the lock file %1 (%2)")
                             .arg(lockPath, QString::fromLocal8Bit(strerror(errno)))
                             .toStdString());
    }
    while (flock(fd_, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        // errno is saved before close, which may change it.
        int error = errno;
        close(fd_);
        throw EFileError(QStringLiteral("Cannot lock %1 (%2)")
                             .arg(lockPath, QString::fromLocal8Bit(strerror(error)))
                             .toStdString());
    }
}

TFileLock::~TFileLock() {
    close(fd_); // closing the only descriptor releases the lock
}

} // namespace vz
