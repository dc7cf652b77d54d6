#include "base/SafeFileReplace.h"

#include "base/SystemFileError.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace vz {

namespace {

// The file that really receives the contents: the target of a symbolic link, or the
// name itself for a file that does not exist yet.
std::string ResolvedTarget(const std::string& fileName) {
    char resolved[PATH_MAX];
    if (::realpath(fileName.c_str(), resolved) != nullptr) return resolved;
    return fileName;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A new, exclusively created file in the folder; the process umask applies to it as
// to any new file.
int CreateTempBeside(const std::string& target, std::string& tempName) {
    std::random_device seed;
    std::mt19937 generator(seed());
    const std::string prefix = FolderOf(target) + "/." + NameOf(target) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempName = prefix + std::to_string(generator() % 1000000000u) + ".tmp";
        const int fd = ::open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

void WriteAll(int fd, std::span<const std::uint8_t> bytes, const std::string& target) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            throw EFileError(SystemFileErrorText("Cannot write file", target));
        }
        done += std::size_t(n);
    }
}

// Gives the new file what the replaced one had: permissions always, owner and group
// as far as this user may set them.
void CopyOwnership(int fd, const struct stat& old, const std::string& target) {
    if (::fchmod(fd, old.st_mode & 07777) != 0)
        throw EFileError(SystemFileErrorText("Cannot set the permissions of", target));
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
        // Not the owner's privileges: keep at least the group when we belong to it.
        [[maybe_unused]] const int ignored = ::fchown(fd, uid_t(-1), old.st_gid);
    }
}

void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Removes the temporary file unless it was renamed into place.
class TTempFile {
public:
    TTempFile(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
    ~TTempFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!kept_) ::unlink(name_.c_str());
    }
    TTempFile(const TTempFile&) = delete;
    TTempFile& operator=(const TTempFile&) = delete;

    int Fd() const { return fd_; }
    const std::string& Name() const { return name_; }
    int Close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }
    void Keep() { kept_ = true; }

private:
    int fd_;
    std::string name_;
    bool kept_ = false;
};

} // namespace

TFileStamp ReadFileStamp(const std::string& fileName) {
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0)
        throw EFileError(SystemFileErrorText("Cannot open file", fileName));
    return {st.st_atim, st.st_mtim};
}

void ReplaceFileContents(const std::string& fileName, std::span<const std::uint8_t> bytes,
                         const TFileStamp* keepStamp) {
    const std::string target = ResolvedTarget(fileName);
    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0;
    if (replacing && !S_ISREG(old.st_mode))
        throw EFileError("Not a regular file: \"" + fileName + "\"");
    // Renaming would get round a write protection the user set on the file itself.
    if (replacing && ::access(target.c_str(), W_OK) != 0)
        throw EFileError(SystemFileErrorText("Cannot write file", fileName));

    std::string tempName;
    const int fd = CreateTempBeside(target, tempName);
    if (fd < 0) throw EFileError(SystemFileErrorText("Cannot create file", fileName));
    TTempFile temp(fd, tempName);

    WriteAll(temp.Fd(), bytes, fileName);
    if (replacing) CopyOwnership(temp.Fd(), old, fileName);
    if (::fsync(temp.Fd()) != 0)
        throw EFileError(SystemFileErrorText("Cannot write file", fileName));
    if (keepStamp != nullptr) {
        const timespec times[2] = {keepStamp->accessed, keepStamp->modified};
        if (::futimens(temp.Fd(), times) != 0)
            throw EFileError(SystemFileErrorText("Cannot set the times of", fileName));
    }
    if (temp.Close() != 0) throw EFileError(SystemFileErrorText("Cannot write file", fileName));
    if (::rename(temp.Name().c_str(), target.c_str()) != 0)
        throw EFileError(SystemFileErrorText("Cannot write file", fileName));
    temp.Keep();
    SyncFolder(FolderOf(target));
}

} // namespace vz
