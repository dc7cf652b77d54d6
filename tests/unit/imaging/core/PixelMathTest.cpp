/*
 * Checks the rounding, division and clamping helpers and the seeded random generator. The
 * generator's seed steps as seed * 134775813 + 1, and each draw is the top 32 bits of seed * n.
 */
#include "imaging/core/PixelMath.h"
#include "imaging/core/Random.h"

#include <gtest/gtest.h>

using namespace vz;

TEST(PixelMath, RoundsHalvesToEven) {
    struct Case {
        double in;
        long long out;
    };
    // Exact halves go to the even neighbour for both signs (-2.5 gives -2, 255.5 gives 256);
    // values just off a half round the ordinary way.
    const Case cases[] = {{2.5, 2},    {3.5, 4},    {-2.5, -2}, {-3.5, -4},   {0.5, 0},    {1.5, 2},
                          {2.4999, 2}, {2.5001, 3}, {-0.4, 0},  {254.5, 254}, {255.5, 256}};
    for (const Case& c : cases)
        EXPECT_EQ(RoundHalfEven(c.in), c.out) << c.in;
    EXPECT_EQ(RoundHalfEven(0.5f), 0);
    EXPECT_EQ(RoundHalfEven(1.5f), 2);
}

// Negative quotients round toward zero, so -7 / 2 gives -3, not -4.
TEST(PixelMath, DivisionTruncatesTowardZero) {
    EXPECT_EQ(TruncDiv(-7, 2), -3);
    EXPECT_EQ(TruncDiv(7, -2), -3);
    EXPECT_EQ(Clamp255(-4), 0);
    EXPECT_EQ(Clamp255(300), 255);
}

TEST(Random, FollowsTheLinearCongruentialSequence) {
    SetRandomSeed(0);
    // seed 1 after the first draw: (1 * 100) >> 32 = 0
    EXPECT_EQ(Random(100), 0u);
    EXPECT_EQ(RandomSeed(), 1u);
    // seed 134775814: (134775814 * 1000) >> 32 = 31
    EXPECT_EQ(Random(1000), 31u);
    EXPECT_EQ(RandomSeed(), 134775814u);
    // Kept so the next step can be checked against the update rule rather than a fixed number.
    std::uint32_t before = RandomSeed();
    EXPECT_EQ(Random(0), 0u);
    EXPECT_EQ(RandomSeed(), before * 134775813u + 1u) << "n = 0 still advances the seed";
    for (int i = 0; i < 1000; ++i)
        EXPECT_LT(Random(7), 7u);
}
