#include "imaging/files/FileIO.h"

#include "imaging/core/ImageError.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vz {

namespace {

std::string SystemError(const std::string& what, const std::string& fileName) {
    return what + " \"" + fileName + "\": " + std::strerror(errno);
}

// Closes a descriptor when the reading ends, also on an exception.
class TFd {
public:
    explicit TFd(int fd) : fd_(fd) {}
    ~TFd() {
        if (fd_ >= 0) ::close(fd_);
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

} // namespace

std::uint64_t FileSizeOf(const std::string& fileName) {
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0)
        throw EImageError(SystemError("Cannot open file", fileName));
    if (!S_ISREG(st.st_mode)) throw EImageError("Not a regular file: \"" + fileName + "\"");
    return std::uint64_t(st.st_size);
}

std::vector<std::uint8_t> ReadFileBytes(const std::string& fileName) {
    TFd fd(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) throw EImageError(SystemError("Cannot open file", fileName));
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode))
        throw EImageError("Not a regular file: \"" + fileName + "\"");
    std::vector<std::uint8_t> bytes(std::size_t(st.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd.Get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw EImageError(SystemError("Cannot read file", fileName));
        if (n == 0) break; // the file shrank while being read
        done += std::size_t(n);
    }
    bytes.resize(done);
    return bytes;
}

TAtomicFile::TAtomicFile(std::string target) : target_(std::move(target)) {
    const std::size_t slash = target_.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "" : target_.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    std::string pattern = folder + "." + name + ".XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) throw EImageError(SystemError("Cannot create file", target_));
    ::close(fd);
    temp_ = pattern;
}

TAtomicFile::~TAtomicFile() {
    if (!committed_) ::unlink(temp_.c_str());
}

void TAtomicFile::Commit() {
    // mkstemp creates the file with mode 0600: give it the mode a new file would
    // get, or that of the file it replaces.
    struct stat st {};
    mode_t mode;
    if (::stat(target_.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::chmod(temp_.c_str(), mode);
    const int fd = ::open(temp_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        const int synced = ::fsync(fd);
        ::close(fd);
        if (synced != 0) throw EImageError(SystemError("Cannot write file", target_));
    }
    if (::rename(temp_.c_str(), target_.c_str()) != 0)
        throw EImageError(SystemError("Cannot write file", target_));
    committed_ = true;
}

void WriteFileBytes(const std::string& fileName, std::span<const std::uint8_t> bytes) {
    TAtomicFile file(fileName);
    TFd fd(::open(file.TempName().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (fd.Get() < 0) throw EImageError(SystemError("Cannot create file", fileName));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd.Get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw EImageError(SystemError("Cannot write file", fileName));
        done += std::size_t(n);
    }
    file.Commit();
}

} // namespace vz
