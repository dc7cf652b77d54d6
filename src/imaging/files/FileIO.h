#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vz {

// Whole-file reading and crash-safe writing shared by the readers and writers.

// The bytes of a file; EImageError naming the file when it cannot be read.
std::vector<std::uint8_t> ReadFileBytes(const std::string& fileName);

// Size of a file in bytes; EImageError naming the file when it cannot be examined.
std::uint64_t FileSizeOf(const std::string& fileName);

// Writing that never leaves a half-written target: the writer fills TempName(), a
// new file in the target's folder, and Commit() renames it over the target (keeping
// the permissions of a file it replaces). Without Commit() the temporary file is
// removed, so a failing writer leaves the old target untouched.
class TAtomicFile {
public:
    explicit TAtomicFile(std::string target);
    ~TAtomicFile();
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    const std::string& TempName() const { return temp_; }
    void Commit();

private:
    std::string target_;
    std::string temp_;
    bool committed_ = false;
};

// Writes the bytes to the file through a TAtomicFile.
void WriteFileBytes(const std::string& fileName, std::span<const std::uint8_t> bytes);

} // namespace vz
