#pragma once

#include <stdexcept>
#include <string>

namespace vz {

// Base of every error a reader, writer or image operation raises; the message is
// the text shown to the user.
class EImageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Largest picture the program accepts: a side above this or more pixels than
// kMaxImagePixels is refused before anything is allocated.
constexpr int kMaxImageSide = 30000;
constexpr long long kMaxImagePixels = 400'000'000;

// Raises EImageError("Image too large") for sizes beyond the limits above and
// EImageError("Invalid image size") for a side below 1.
void CheckImageSize(long long width, long long height);

} // namespace vz
