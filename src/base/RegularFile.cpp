/*
 * Opens a name read-only without waiting on a FIFO, checks with fstat on that same descriptor that
 * it is a regular file, records its size and then clears O_NONBLOCK. Read clamps a request to the
 * recorded size and fills a vector through ReadInto, which loops pread at absolute offsets.
 * ReadAll is Read from zero. Release hands the descriptor over, after which the destructor leaves
 * it open.
 */
#include "base/RegularFile.h"

#include "base/FileError.h"
#include "base/SystemFileError.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vz {

TRegularFile::TRegularFile(const std::string& fileName) : name_(fileName) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer that never comes.
    fd_ = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    // SystemFileErrorText reads errno, so it must run straight after the failed open.
    if (fd_ < 0) throw EFileError(SystemFileErrorText("Cannot open file", fileName));
    struct stat st {};
    // A throwing constructor never runs the destructor, so the descriptor is closed here.
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        throw ENotRegularFileError("Not a regular file: \"" + fileName + "\"");
    }
    size_ = std::uint64_t(st.st_size);
    // Regular files never block; the flag is cleared for libraries that test it.
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags >= 0) ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
}

TRegularFile::~TRegularFile() {
    if (fd_ >= 0) ::close(fd_);
}

std::vector<std::uint8_t> TRegularFile::Read(std::uint64_t offset, std::size_t count) const {
    if (offset >= size_) return {};
    // Example: size 100, offset 90 and count 50 give a 10-byte read.
    if (count > size_ - offset) count = std::size_t(size_ - offset);
    std::vector<std::uint8_t> bytes(count);
    bytes.resize(ReadInto(offset, bytes));
    return bytes;
}

std::size_t TRegularFile::ReadInto(std::uint64_t offset, std::span<std::uint8_t> into) const {
    std::size_t done = 0;
    while (done < into.size()) {
        const ssize_t n =
            ::pread(fd_, into.data() + done, into.size() - done, off_t(offset + done));
        // Interrupted by a signal: retry the same range.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw EFileError(SystemFileErrorText("Cannot read file", name_));
        if (n == 0) break; // the file shrank while being read
        done += std::size_t(n);
    }
    return done;
}

std::vector<std::uint8_t> TRegularFile::ReadAll() const {
    return Read(0, std::size_t(size_));
}

int TRegularFile::Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

} // namespace vz
