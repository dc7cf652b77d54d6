/*
 * Serves bytes already in memory as an istream without copying them. The buffer's get area points
 * into the caller's vector, so reads consume those bytes in place. Seeks only move the read
 * pointer within that range.
 */
#include "imaging/files/ByteStream.h"

namespace vz {

TByteStream::TBuffer::TBuffer(const std::vector<std::uint8_t>& bytes) {
    // The get area is never written through: the stream only reads.
    char* begin = const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
    setg(begin, begin, begin + bytes.size());
}

std::streambuf::pos_type TByteStream::TBuffer::seekoff(off_type offset, std::ios::seekdir dir,
                                                       std::ios::openmode) {
    const off_type base = dir == std::ios::beg   ? 0
                          : dir == std::ios::cur ? off_type(gptr() - eback())
                                                 : off_type(egptr() - eback());
    const off_type target = base + offset;
    // A target equal to the size is allowed and leaves the stream at its end. Anything outside
    // 0..size returns -1, which the stream treats as a failed seek.
    if (target < 0 || target > egptr() - eback()) return pos_type(off_type(-1));
    setg(eback(), eback() + target, egptr());
    return pos_type(target);
}

std::streambuf::pos_type TByteStream::TBuffer::seekpos(pos_type position, std::ios::openmode mode) {
    return seekoff(off_type(position), std::ios::beg, mode);
}

TByteStream::TByteStream(const std::vector<std::uint8_t>& bytes)
    : std::istream(nullptr), buffer_(bytes) {
    // The istream base is built before buffer_, so the buffer can only be attached here in the
    // body.
    rdbuf(&buffer_);
}

} // namespace vz
