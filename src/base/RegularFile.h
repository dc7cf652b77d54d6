#pragma once

#include "base/FileError.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vz {

// The name exists but is a FIFO, a device, a folder or the like.
class ENotRegularFileError : public EFileError {
public:
    using EFileError::EFileError;
};

// A file opened once for reading, and only if it is a regular file (after following
// links): a FIFO or a device under a picture's name would block a reader forever or
// stream endlessly. The name is opened without waiting for a writer, checked on the
// descriptor, and everything is then read from that descriptor, so the file that was
// checked is the file that is read. Failures raise EFileError "Cannot open file
// "<name>": <reason>", or ENotRegularFileError "Not a regular file: "<name>"".
class TRegularFile {
public:
    explicit TRegularFile(const std::string& fileName);
    ~TRegularFile();
    TRegularFile(const TRegularFile&) = delete;
    TRegularFile& operator=(const TRegularFile&) = delete;

    const std::string& Name() const { return name_; }
    int Descriptor() const { return fd_; }
    // The size when the file was opened.
    std::uint64_t Size() const { return size_; }

    // At most `count` bytes from `offset` on (fewer at the end of the file).
    std::vector<std::uint8_t> Read(std::uint64_t offset, std::size_t count) const;
    // The whole file as it was when opened (less if it shrank since).
    std::vector<std::uint8_t> ReadAll() const;
    // Fills `into` from `offset` on into the caller's memory; the count of bytes read
    // (fewer at the end of the file).
    std::size_t ReadInto(std::uint64_t offset, std::span<std::uint8_t> into) const;

    // Gives the descriptor to the caller, who closes it from now on.
    int Release();

private:
    std::string name_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

} // namespace vz
