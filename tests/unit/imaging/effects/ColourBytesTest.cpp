#include "imaging/effects/ColourBytes.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace vz {
namespace {

// Lengths on both sides of the sixteen- and four-pixel steps, with guard bytes
// after the end that must stay untouched.
TEST(ColourBytes, PackAndUnpackEveryLength) {
    std::mt19937 gen(3);
    for (int count = 0; count <= 53; ++count) {
        std::vector<TColor32> pixels(count), alphas(count);
        for (int x = 0; x < count; ++x) {
            pixels[x] = static_cast<TColor32>(gen());
            alphas[x] = static_cast<TColor32>(gen());
        }
        std::vector<std::uint8_t> colours(std::size_t(count) * 3 + 8, 0xA5);
        PackColours(pixels.data(), count, colours.data());
        for (int x = 0; x < count; ++x) {
            EXPECT_EQ(colours[x * 3], BlueOf(pixels[x])) << count << " at " << x;
            EXPECT_EQ(colours[x * 3 + 1], GreenOf(pixels[x])) << count << " at " << x;
            EXPECT_EQ(colours[x * 3 + 2], RedOf(pixels[x])) << count << " at " << x;
        }
        for (std::size_t i = std::size_t(count) * 3; i < colours.size(); ++i)
            EXPECT_EQ(colours[i], 0xA5) << count << ": written after the end";

        // Exactly the colours, so that a sanitizer build sees any read past them.
        const std::vector<std::uint8_t> exact(colours.begin(), colours.begin() + count * 3);
        std::vector<TColor32> out(count + 2, 0x12345678u);
        UnpackColours(exact.data(), alphas.data(), count, out.data());
        for (int x = 0; x < count; ++x)
            EXPECT_EQ(out[x], WithAlpha(pixels[x], AlphaOf(alphas[x]))) << count << " at " << x;
        EXPECT_EQ(out[count], 0x12345678u) << count << ": written after the end";

        // In place: the alpha comes from the pixels being overwritten.
        UnpackColours(exact.data(), alphas.data(), count, alphas.data());
        for (int x = 0; x < count; ++x)
            EXPECT_EQ(alphas[x], WithAlpha(pixels[x], AlphaOf(out[x]))) << count << " at " << x;
    }
}

} // namespace
} // namespace vz
