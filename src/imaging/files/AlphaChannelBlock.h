#pragma once

#include "imaging/core/Bitmap32.h"

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace vz {

// The clipboard block that carries a picture's alpha beside the standard image: the
// pixel count N as 32-bit little-endian, then N alpha bytes, rows from the top down,
// each row from left to right. It holds no width or height and is matched to the
// image by its pixel count only.

// Raised when the block does not fit the image it should go with; the message is
// the assertion text the paste reports.
class EAlphaBlockError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "Alpha count does not match Bitmap pixel count, ..." with source and line.
extern const char* const kAlphaCountMismatchMessage;

std::vector<std::uint8_t> EncodeAlphaChannel(const TBitmap32& bitmap);

// Puts the block's alpha bytes into dest's pixels, leaving the colours. Raises
// EAlphaBlockError, dest untouched, when the count differs from dest's pixel count
// or the block is too short for its count.
void DecodeAlphaChannel(std::span<const std::uint8_t> block, TBitmap32& dest);

} // namespace vz
