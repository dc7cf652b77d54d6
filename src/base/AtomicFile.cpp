#include "base/AtomicFile.h"

#include "base/SystemFileError.h"

#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace vz {

namespace {

// As many links in a row as the system itself follows before giving up.
constexpr int kMaxLinkHops = 40;

// Random letters that end a temporary file's name.
constexpr int kTempSuffixLength = 6;

// The folder part of a path with its final slash ("" for a bare name).
std::string FolderPartOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

[[noreturn]] void Fail(const std::string& what, const std::string& fileName) {
    throw EFileError(SystemFileErrorText(what, fileName));
}

// The file a save to `fileName` must replace: where its chain of symbolic links ends
// (which need not exist yet), or `fileName` itself.
std::string ResolveLinks(const std::string& fileName) {
    std::string path = fileName;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        char link[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), link, sizeof link);
        if (n < 0) Fail("Cannot write file", fileName);
        if (std::size_t(n) == sizeof link) {
            errno = ENAMETOOLONG;
            Fail("Cannot write file", fileName);
        }
        const std::string next(link, std::size_t(n));
        path = next.front() == '/' ? next : FolderPartOf(path) + next;
    }
    errno = ELOOP;
    Fail("Cannot write file", fileName);
}

std::string TempPrefixOf(const std::string& target) {
    return FolderPartOf(target) + "." + NameOf(target) + ".tmp.";
}

// The folder to create a temporary file in, as open() takes it.
std::string FolderOf(const std::string& target) {
    const std::string folder = FolderPartOf(target);
    return folder.empty() ? std::string(".") : folder;
}

std::string RandomTempName(const std::string& target) {
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> letter(0, sizeof kLetters - 2);
    std::string name = TempPrefixOf(target);
    for (int i = 0; i < kTempSuffixLength; ++i)
        name += kLetters[letter(generator)];
    return name;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True while `name` still is the file open as `fd`.
bool NameStillOpen(const std::string& name, int fd) {
    struct stat byName {
    }, byFd{};
    return ::stat(name.c_str(), &byName) == 0 && ::fstat(fd, &byFd) == 0 && SameFile(byName, byFd);
}

// A new named file of our own beside the target, locked for as long as it is open.
int CreateNamedTemp(const std::string& target, mode_t mode, std::string& tempName) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempName = RandomTempName(target);
        const int fd = ::open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return -1;
        }
        // A cleaner may have taken the unlocked new file for a dead writer's.
        if (::flock(fd, LOCK_EX) == 0 && NameStillOpen(tempName, fd)) return fd;
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

// Linking a nameless file needs its /proc entry, unless one has privileges.
std::string ProcPathOf(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

// A new nameless file in the target's folder, or -1 with errno ENOTSUP when the
// file system (or a missing /proc) does not allow one.
int CreateAnonymousTemp(const std::string& target, mode_t mode) {
    if (::access("/proc/self/fd", X_OK) != 0) {
        errno = ENOTSUP;
        return -1;
    }
    const int fd = ::open(FolderOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd < 0 && (errno == EISDIR || errno == EOPNOTSUPP || errno == EINVAL)) errno = ENOTSUP;
    // Locked from the start: it gets a name just before it is renamed into place.
    if (fd >= 0) ::flock(fd, LOCK_EX);
    return fd;
}

// A write protection the user set on the file itself: renaming over the file would
// get round it, also for a user whom the system lets write anyway.
bool IsReadOnly(const std::string& target, const struct stat& st) {
    if ((st.st_mode & 0222) == 0) return true;
    return ::access(target.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS);
}

void SyncFolder(const std::string& target) {
    const int fd = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd); // the rename is done; a failing folder flush cannot undo it
    ::close(fd);
}

// Closes a descriptor however the block ends.
class TDescriptor {
public:
    explicit TDescriptor(int fd) : fd_(fd) {}
    ~TDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;
    int Get() const { return fd_; }
    int Close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

// Removes the unlocked temporary files of `target`.
int RemoveStaleTemporariesOf(const std::string& target) {
    const std::string folder = FolderPartOf(target);
    const std::string prefix = TempPrefixOf(target).substr(folder.size());
    DIR* dir = ::opendir(FolderOf(target).c_str());
    if (dir == nullptr) return 0;
    std::vector<std::string> candidates;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() == prefix.size() + kTempSuffixLength && name.rfind(prefix, 0) == 0)
            candidates.push_back(folder + name);
    }
    ::closedir(dir);
    int removed = 0;
    for (const std::string& path : candidates) {
        TDescriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat st {};
        if (fd.Get() < 0 || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) continue; // its writer lives
        if (NameStillOpen(path, fd.Get()) && ::unlink(path.c_str()) == 0) ++removed;
    }
    return removed;
}

} // namespace

TAtomicFile::TAtomicFile(std::string fileName, TTempKind kind)
    : fileName_(std::move(fileName)), target_(ResolveLinks(fileName_)) {
    struct stat old {};
    replacing_ = ::stat(target_.c_str(), &old) == 0;
    if (replacing_ && S_ISDIR(old.st_mode)) {
        errno = EISDIR;
        Fail("Cannot write file", fileName_);
    }
    // Renaming would replace a device or a pipe instead of writing to it.
    if (replacing_ && !S_ISREG(old.st_mode))
        throw EFileError("Not a regular file: \"" + fileName_ + "\"");
    if (replacing_ && IsReadOnly(target_, old))
        throw EFileError("Cannot write file \"" + fileName_ + "\": file is read-only");
    RemoveStaleTemporariesOf(target_);
    // A replacement starts private and gets the old file's permissions at the end; a
    // new file gets the umask's at once.
    const mode_t mode = replacing_ ? 0600 : 0666;
    if (kind == TTempKind::Anonymous) fd_ = CreateAnonymousTemp(target_, mode);
    if (kind == TTempKind::Named || (fd_ < 0 && errno == ENOTSUP))
        fd_ = CreateNamedTemp(target_, mode, tempName_);
    if (fd_ < 0) Fail("Cannot create file", fileName_);
}

TAtomicFile::~TAtomicFile() {
    // Removed while still locked, so that no cleaner takes it for a dead writer's.
    if (!committed_ && !tempName_.empty()) ::unlink(tempName_.c_str());
    if (fd_ >= 0) ::close(fd_);
}

std::string TAtomicFile::TempPrefix(const std::string& fileName) {
    return TempPrefixOf(ResolveLinks(fileName));
}

int TAtomicFile::RemoveStaleTemporaries(const std::string& fileName) {
    return RemoveStaleTemporariesOf(ResolveLinks(fileName));
}

void TAtomicFile::GiveName() {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = RandomTempName(target_);
        if (::linkat(AT_FDCWD, ProcPathOf(fd_).c_str(), AT_FDCWD, name.c_str(),
                     AT_SYMLINK_FOLLOW) == 0) {
            tempName_ = std::move(name);
            return;
        }
        if (errno != EEXIST) Fail("Cannot write file", fileName_);
    }
    Fail("Cannot write file", fileName_);
}

const std::string& TAtomicFile::TempName() {
    if (tempName_.empty()) GiveName();
    return tempName_;
}

void TAtomicFile::Write(std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            Fail("Cannot write file", fileName_);
        }
        done += std::size_t(n);
    }
}

void TAtomicFile::SetAttributes(int fd, const TFileStamp* keepStamp) const {
    struct stat old {};
    if (::stat(target_.c_str(), &old) == 0) {
        // The owner first: changing it may clear the set-id bits of the mode.
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
            // Without the owner's privileges keep at least the group when we belong to it.
            [[maybe_unused]] const int ignored = ::fchown(fd, uid_t(-1), old.st_gid);
        }
        if (::fchmod(fd, old.st_mode & 07777) != 0)
            Fail("Cannot set the permissions of", fileName_);
    }
    if (keepStamp != nullptr) {
        const timespec times[2] = {keepStamp->Accessed, keepStamp->Modified};
        if (::futimens(fd, times) != 0) Fail("Cannot set the times of", fileName_);
    }
}

void TAtomicFile::Commit(const TFileStamp* keepStamp) {
    if (tempName_.empty()) {
        SetAttributes(fd_, keepStamp);
        if (::fsync(fd_) != 0) Fail("Cannot write file", fileName_);
        GiveName();
    } else {
        // Opened again by name: a writer handed TempName() may have made the file anew.
        // The descriptor of our own stays open, holding the lock, until the rename.
        TDescriptor temp(::open(tempName_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (temp.Get() < 0) Fail("Cannot write file", fileName_);
        SetAttributes(temp.Get(), keepStamp);
        if (::fsync(temp.Get()) != 0 || temp.Close() != 0 || ::fsync(fd_) != 0)
            Fail("Cannot write file", fileName_);
    }
    if (::rename(tempName_.c_str(), target_.c_str()) != 0) Fail("Cannot write file", fileName_);
    committed_ = true;
    ::close(fd_); // everything reached the disk with the flushes above
    fd_ = -1;
    SyncFolder(target_);
}

void ReplaceFileContents(const std::string& fileName, std::span<const std::uint8_t> bytes,
                         const TFileStamp* keepStamp) {
    TAtomicFile file(fileName);
    file.Write(bytes);
    file.Commit(keepStamp);
}

} // namespace vz
