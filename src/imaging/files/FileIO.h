#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace vz {

// Whole-file reading and crash-safe writing shared by the readers and writers.

// The bytes of a file; EImageError naming the file when it cannot be read.
std::vector<std::uint8_t> ReadFileBytes(const std::string& fileName);

// Size of a file in bytes; EImageError naming the file when it cannot be examined.
std::uint64_t FileSizeOf(const std::string& fileName);

// Writes through a TAtomicFile (base/AtomicFile.h): `write` fills the temporary file
// it is given by name, and only when it returns is the file put in place, so a
// writer that fails leaves the old file untouched (and a symbolic link stays one).
// Errors of the file itself are raised as EImageError.
void WriteThroughTempFile(const std::string& fileName,
                          const std::function<void(const std::string& tempName)>& write);

// Writes the bytes to the file in the same safe way.
void WriteFileBytes(const std::string& fileName, std::span<const std::uint8_t> bytes);

} // namespace vz
