#pragma once

#include <cstdint>
#include <istream>
#include <streambuf>
#include <vector>

namespace vz {

// An input stream over bytes already in memory, without copying them: the readers
// that work on streams read a file that was opened and checked once
// (TRegularFile). The bytes must outlive the stream.
class TByteStream : public std::istream {
public:
    explicit TByteStream(const std::vector<std::uint8_t>& bytes);

private:
    class TBuffer : public std::streambuf {
    public:
        explicit TBuffer(const std::vector<std::uint8_t>& bytes);

    protected:
        pos_type seekoff(off_type offset, std::ios::seekdir dir, std::ios::openmode) override;
        pos_type seekpos(pos_type position, std::ios::openmode mode) override;
    };

    TBuffer buffer_;
};

} // namespace vz
