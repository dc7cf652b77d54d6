/*
 * Reads and writes whole files as byte vectors and throws std::runtime_error when either fails.
 */
#include "support/Bytes.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace vz::test {

TBytes ReadBytes(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + fileName);
    // Binary mode with istreambuf_iterator keeps every byte, zeros and newlines included,
    // untranslated.
    return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& fileName, const TBytes& bytes) {
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // The stream is checked after the write, so both a failed open and a short write throw.
    if (!out) throw std::runtime_error("cannot write " + fileName);
}

} // namespace vz::test
