#pragma once

// Byte strings and whole files, for tests that write their input and read their
// output byte for byte.

#include <cstdint>
#include <string>
#include <vector>

namespace vz::test {

using TBytes = std::vector<std::uint8_t>;

// The bytes of a file; std::runtime_error when it cannot be read.
TBytes ReadBytes(const std::string& fileName);
// Writes the bytes as the whole file; std::runtime_error when that fails.
void WriteBytes(const std::string& fileName, const TBytes& bytes);

inline TBytes BytesOf(const std::string& text) {
    return TBytes(text.begin(), text.end());
}

inline void Append(TBytes& out, const TBytes& more) {
    out.insert(out.end(), more.begin(), more.end());
}

} // namespace vz::test
