#include "imaging/files/FileIO.h"

#include "base/AtomicFile.h"
#include "base/FileError.h"
#include "imaging/core/ImageError.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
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

// The readers and writers report every failure as EImageError, the error their
// callers show; the file helper below them raises EFileError with the same kind of
// message.
template <typename TStep> void AsImageError(TStep&& step) {
    try {
        step();
    } catch (const EFileError& e) {
        throw EImageError(e.what());
    }
}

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

void WriteThroughTempFile(const std::string& fileName,
                          const std::function<void(const std::string& tempName)>& write) {
    std::optional<TAtomicFile> file;
    AsImageError([&] { file.emplace(fileName); });
    write(file->TempName());
    AsImageError([&] { file->Commit(); });
}

void WriteFileBytes(const std::string& fileName, std::span<const std::uint8_t> bytes) {
    AsImageError([&] { ReplaceFileContents(fileName, bytes); });
}

} // namespace vz
