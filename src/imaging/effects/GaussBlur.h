#pragma once

#include "imaging/core/Picture.h"

#include <array>
#include <cstdint>

namespace vz {

// Gaussian weights K(-100..100) in single precision (K[j + 100]); only
// K(-Size..Size) are used and they sum to 1.
struct TGaussKernel {
    int Size = 1;
    std::array<float, 201> K{};
    float operator()(int j) const { return K[static_cast<std::size_t>(j + 100)]; }
};

// K(j) = e^(-(j / r)^2 / 2), normalised over all 201 taps, then the tails that
// together weigh less than granularity / (2 * maxData) are trimmed and the rest
// normalised again. Raises EImageError for a radius that is not a positive number.
TGaussKernel BuildGaussKernel(double radius, int maxData, int granularity);

// Blurs `count` pixels of 3 bytes in place: each byte becomes the double-precision
// sum of K(j) * line(clamp(i - j)) over j = -Size..Size, truncated to 0..255.
void BlurLine(std::uint8_t* line, int count, const TGaussKernel& kernel);

// Gaussian blur of a 24-bit picture, rows first, then columns, each through
// BlurLine (so the column pass sees the row pass's bytes). Raises EImageError
// "GBlur only works for 24-bit bitmaps" for any other pixel format.
void GBlur(TPicture& bitmap, double radius);

// GBlur of the colours of a 32-bit bitmap: the result GBlur gives on a 24-bit copy
// of its colours, with every pixel's alpha kept. Raises EImageError for a radius
// that is not a positive number.
void GBlurColours(TBitmap32& bitmap, double radius);

} // namespace vz
