#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vz {

// One zlib stream (RFC 1950 wrapper around deflate) in memory.

// Compresses the bytes at the given level (0..9, or -1 for zlib's default).
std::vector<std::uint8_t> ZlibCompress(std::span<const std::uint8_t> bytes, int level);

// Inflates a stream of at most maxSize bytes. A stream that would give more raises
// EImageError as soon as it passes maxSize, so one that inflates without end costs no
// more than that. A stream that ends early gives what it holds; a corrupt stream
// raises EImageError.
std::vector<std::uint8_t> ZlibInflate(std::span<const std::uint8_t> bytes, std::size_t maxSize);

} // namespace vz
