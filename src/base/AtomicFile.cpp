#include "base/AtomicFile.h"

#include "base/SystemFileError.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace vz {

namespace {

// As many links in a row as the system itself follows before giving up.
constexpr int kMaxLinkHops = 40;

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

// A new file of our own beside the target. A replacement starts private and gets
// the old file's permissions at the end; a new file gets the umask's at once.
int CreateTemp(const std::string& target, bool replacing, std::string& tempName) {
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device seed;
    std::mt19937 generator(seed());
    std::uniform_int_distribution<std::size_t> letter(0, sizeof kLetters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempName = TempPrefixOf(target);
        for (int i = 0; i < 6; ++i)
            tempName += kLetters[letter(generator)];
        const int fd = ::open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                              replacing ? 0600 : 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

void SyncFolder(const std::string& target) {
    const std::string folder = FolderPartOf(target);
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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

} // namespace

TAtomicFile::TAtomicFile(std::string fileName)
    : fileName_(std::move(fileName)), target_(ResolveLinks(fileName_)) {
    struct stat old {};
    const bool replacing = ::stat(target_.c_str(), &old) == 0;
    if (replacing && S_ISDIR(old.st_mode)) {
        errno = EISDIR;
        Fail("Cannot write file", fileName_);
    }
    // Renaming would replace a device or a pipe instead of writing to it.
    if (replacing && !S_ISREG(old.st_mode))
        throw EFileError("Not a regular file: \"" + fileName_ + "\"");
    // Renaming would get round a write protection the user set on the file itself.
    if (replacing && ::access(target_.c_str(), W_OK) != 0) Fail("Cannot write file", fileName_);
    fd_ = CreateTemp(target_, replacing, tempName_);
    if (fd_ < 0) Fail("Cannot create file", fileName_);
}

TAtomicFile::~TAtomicFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_) ::unlink(tempName_.c_str());
}

std::string TAtomicFile::TempPrefix(const std::string& fileName) {
    return TempPrefixOf(ResolveLinks(fileName));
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
    const int written = ::close(fd_);
    fd_ = -1;
    if (written != 0) Fail("Cannot write file", fileName_);
    // Opened again by name: a writer handed TempName() may have made the file anew.
    TDescriptor temp(::open(tempName_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (temp.Get() < 0) Fail("Cannot write file", fileName_);
    SetAttributes(temp.Get(), keepStamp);
    if (::fsync(temp.Get()) != 0 || temp.Close() != 0) Fail("Cannot write file", fileName_);
    if (::rename(tempName_.c_str(), target_.c_str()) != 0) Fail("Cannot write file", fileName_);
    committed_ = true;
    SyncFolder(target_);
}

void ReplaceFileContents(const std::string& fileName, std::span<const std::uint8_t> bytes,
                         const TFileStamp* keepStamp) {
    TAtomicFile file(fileName);
    file.Write(bytes);
    file.Commit(keepStamp);
}

} // namespace vz
