#pragma once

// Comparing pictures and bitmaps: exactly, naming the first difference, or by the
// largest and mean difference of their channels.

#include "imaging/core/Bitmap32.h"
#include "imaging/core/Picture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vz::test {

// The pixels of any picture as 0xAARRGGBB, row by row (alpha 255 unless 32-bit).
std::vector<std::uint32_t> PixelsOf(const TPicture& picture);
// The same with alpha forced to 255.
std::vector<std::uint32_t> OpaquePixelsOf(const TPicture& picture);

// The channels a comparison looks at.
enum class TChannels { Colour, Alpha, All };

struct TDifference {
    int Max = 0;
    double Mean = 0;
};

// Largest and mean difference of the channels over all pixels. Two pictures of
// different sizes cannot be compared: std::invalid_argument naming both sizes.
TDifference Compare(const TPicture& a, const TPicture& b, TChannels channels = TChannels::Colour);
TDifference Compare(const TBitmap32& a, const TBitmap32& b, TChannels channels = TChannels::Colour);

// Empty when both are equal, else their sizes or the first pixel that differs.
std::string FirstDifference(const TBitmap32& actual, const TBitmap32& expected);

} // namespace vz::test
