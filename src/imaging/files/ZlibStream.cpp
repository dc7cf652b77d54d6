#include "imaging/files/ZlibStream.h"

#include "imaging/core/ImageError.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace vz {

namespace {

// zlib counts in 32-bit units; larger buffers are fed in slices of this size.
constexpr std::size_t kSlice = std::numeric_limits<uInt>::max() / 2;

} // namespace

std::vector<std::uint8_t> ZlibCompress(std::span<const std::uint8_t> bytes, int level) {
    z_stream z{};
    if (deflateInit(&z, level) != Z_OK) throw EImageError("Cannot start zlib compression");
    std::vector<std::uint8_t> out(deflateBound(&z, uLong(std::min(bytes.size(), kSlice))) +
                                  bytes.size() / 1000 + 64);
    std::size_t inPos = 0;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        if (z.avail_in == 0 && inPos < bytes.size()) {
            const std::size_t n = std::min(kSlice, bytes.size() - inPos);
            z.next_in = const_cast<Bytef*>(bytes.data() + inPos);
            z.avail_in = uInt(n);
            inPos += n;
        }
        if (z.total_out + 64 > out.size()) out.resize(out.size() * 2);
        const std::size_t done = z.total_out;
        z.next_out = out.data() + done;
        z.avail_out = uInt(std::min(kSlice, out.size() - done));
        rc = deflate(&z, inPos == bytes.size() ? Z_FINISH : Z_NO_FLUSH);
        if (rc == Z_STREAM_ERROR) {
            deflateEnd(&z);
            throw EImageError("zlib compression failed");
        }
    }
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

std::vector<std::uint8_t> ZlibInflate(std::span<const std::uint8_t> bytes, std::size_t maxSize) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) throw EImageError("Cannot start zlib decompression");
    // One byte of room beyond maxSize tells a stream that is too long from one of
    // exactly maxSize bytes, which then reaches its end and has its checksum verified.
    const std::size_t limit = maxSize + 1;
    // Grow with the output actually produced, never straight to the limit.
    std::vector<std::uint8_t> out(std::min(limit, bytes.size() * 4 + 65536));
    std::size_t inPos = 0;
    std::size_t produced = 0;
    for (;;) {
        if (z.avail_in == 0 && inPos < bytes.size()) {
            const std::size_t n = std::min(kSlice, bytes.size() - inPos);
            z.next_in = const_cast<Bytef*>(bytes.data() + inPos);
            z.avail_in = uInt(n);
            inPos += n;
        }
        if (produced == out.size()) {
            if (out.size() >= limit) break;
            out.resize(std::min(limit, out.size() * 2));
        }
        z.next_out = out.data() + produced;
        z.avail_out = uInt(std::min(kSlice, out.size() - produced));
        const uInt before = z.avail_out;
        const int rc = inflate(&z, Z_NO_FLUSH);
        produced += before - z.avail_out;
        if (rc == Z_STREAM_END) break;
        if (rc == Z_BUF_ERROR && z.avail_in == 0 && inPos == bytes.size()) break; // ends early
        if (rc != Z_OK && rc != Z_BUF_ERROR) {
            inflateEnd(&z);
            throw EImageError("Corrupt compressed data");
        }
    }
    inflateEnd(&z);
    if (produced > maxSize) throw EImageError("Corrupt compressed data: more data than expected");
    out.resize(produced);
    return out;
}

} // namespace vz
