#pragma once

// The fuzz input as a file for readers that take a file name: an anonymous
// in-memory file (a regular file to every check) named through /proc.

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace vz::fuzz {

class TMemoryFile {
public:
    TMemoryFile(const std::uint8_t* data, std::size_t size)
        : fd_(::memfd_create("fuzz-input", MFD_CLOEXEC)) {
        std::size_t done = 0;
        while (fd_ >= 0 && done < size) {
            const ssize_t n = ::write(fd_, data + done, size - done);
            if (n <= 0) break;
            done += std::size_t(n);
        }
    }
    ~TMemoryFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    TMemoryFile(const TMemoryFile&) = delete;
    TMemoryFile& operator=(const TMemoryFile&) = delete;

    bool Ok() const { return fd_ >= 0; }
    std::string Name() const { return "/proc/self/fd/" + std::to_string(fd_); }

private:
    int fd_;
};

} // namespace vz::fuzz
