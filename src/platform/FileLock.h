#pragma once

#include <QString>

namespace vz {

// An exclusive lock on a lock file (flock), held from construction to destruction;
// other holders of a lock on the same file wait. The lock file is created when
// missing and never removed (removing it would let two writers lock two different
// files). The system releases the lock when the holder dies. EFileError when the
// lock file cannot be opened or locked.
class TFileLock {
public:
    explicit TFileLock(const QString& lockPath);
    ~TFileLock();
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;

private:
    int fd_ = -1;
};

} // namespace vz
