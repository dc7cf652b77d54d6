#pragma once

#include "imaging/core/Bitmap32.h"
#include "support/BitmapCompare.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

namespace vz::test {

// A bitmap of random pixels (alpha included) from its own seeded generator.
inline TBitmap32 RandomBitmap(int width, int height, std::uint32_t seed) {
    TBitmap32 b(width, height);
    std::mt19937 gen(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            b.SetPixel(x, y, static_cast<TColor32>(gen()));
    return b;
}

// A bitmap from rows of pixels written top row first.
inline TBitmap32 BitmapOf(std::initializer_list<std::initializer_list<TColor32>> rows) {
    const int height = static_cast<int>(rows.size());
    const int width = static_cast<int>(rows.begin()->size());
    TBitmap32 b(width, height);
    int y = 0;
    for (const auto& row : rows) {
        int x = 0;
        for (TColor32 c : row)
            b.SetPixel(x++, y, c);
        ++y;
    }
    return b;
}

inline TColor32 Gray(unsigned v, unsigned a = 255) {
    return Color32(v, v, v, a);
}

// The first differing pixel, for readable failures.
inline ::testing::AssertionResult SameBitmap(const TBitmap32& actual, const TBitmap32& expected) {
    const std::string difference = FirstDifference(actual, expected);
    if (difference.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << difference;
}

} // namespace vz::test
