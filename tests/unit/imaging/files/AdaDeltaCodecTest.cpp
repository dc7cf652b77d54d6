#include "imaging/files/AdaDeltaCodec.h"
#include "imaging/files/ZlibStream.h"

#include "imaging/core/ImageError.h"

#include <gtest/gtest.h>

using namespace vz;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The subsampled stream inside the codec's zlib wrapper.
Bytes Inner(const Bytes& coded) {
    return ZlibInflate(coded, 1 << 20);
}

} // namespace

TEST(AdaDeltaCodec, Quantisation) {
    const std::pair<int, int> cases[] = {{1, 1},     {2, 3},     {4, 3},    {254, 254},
                                         {255, 254}, {0, 1},     {3, 3},    {253, 252},
                                         {128, 129}, {127, 126}, {252, 252}};
    for (auto [in, out] : cases)
        EXPECT_EQ(QuantiseDeltaByte(std::uint8_t(in)), out) << in;
    for (int v = 0; v < 256; ++v) {
        const int q = QuantiseDeltaByte(std::uint8_t(v));
        EXPECT_NE(q, 0);
        EXPECT_LE(std::abs(q - v), 2);
    }
}

TEST(AdaDeltaCodec, QuantisesAndSubsamplesGroupsOfThreePixels) {
    const Bytes row{1, 10, 20, 2, 11, 21, 4, 12, 22};
    const Bytes coded = EncodeDeltaCodec(row, row.size());
    EXPECT_EQ(Inner(coded), (Bytes{1, 9, 3, 21, 3}));
    // Each pixel of a group gets the group's C0 and D1.
    EXPECT_EQ(DecodeDeltaCodec(coded, 9, 9), (Bytes{1, 9, 21, 3, 9, 21, 3, 9, 21}));
}

TEST(AdaDeltaCodec, UnchangedBytesOfARowBecomeZeroAndComeBack) {
    // Two rows of one pixel each: the second repeats Y and (after quantising) C.
    const Bytes stream{30, 60, 90, 30, 61, 200};
    const Bytes coded = EncodeDeltaCodec(stream, 3);
    EXPECT_EQ(Inner(coded), (Bytes{30, 60, 0, 201}));
    EXPECT_EQ(DecodeDeltaCodec(coded, 3, 6), (Bytes{30, 60, 201, 30, 60, 201}));
}

TEST(AdaDeltaCodec, GroupSpanningTheFirstRowEndKeepsARealChroma) {
    // Rows of four pixels: the second group (p3, p4, p5) takes D from p4 in the second
    // row, which equals the D above it and is coded as 0.
    const Bytes stream{30, 60, 90, 33, 63, 99,  36, 66, 93,  39, 69, 96,
                       42, 72, 90, 45, 75, 102, 48, 78, 105, 51, 81, 108};
    const Bytes coded = EncodeDeltaCodec(stream, 12);
    EXPECT_EQ(Inner(coded), (Bytes{30, 60, 33, 99, 36, 39, 69, 42, 0, 45, 48, 78, 51, 108}));
    // p3 has no row above to resolve the 0: it takes the D of p2.
    EXPECT_EQ(DecodeDeltaCodec(coded, 12, 24),
              (Bytes{30, 60, 99, 33, 60, 99, 36, 60, 99,  39, 69, 99,
                     42, 69, 99, 45, 69, 99, 48, 78, 108, 51, 78, 108}));
}

TEST(AdaDeltaCodec, IncompleteLastGroups) {
    struct Case {
        Bytes stream;
        Bytes inner;
        Bytes decoded;
    };
    const Case cases[] = {
        // One pixel: (Y0, C0); D comes from before the first group, 128.
        {{30, 60, 90}, {30, 60}, {30, 60, 128}},
        // Two pixels: (Y0, C0, Y1, D1).
        {{30, 60, 90, 33, 63, 93}, {30, 60, 33, 93}, {30, 60, 93, 33, 60, 93}},
        // Four pixels: a full group, then (Y3, C3) with D from the group before.
        {{3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 33, 36},
         {3, 6, 12, 18, 21, 30, 33},
         {3, 6, 18, 12, 6, 18, 21, 6, 18, 30, 33, 18}},
    };
    for (const Case& c : cases) {
        const Bytes coded = EncodeDeltaCodec(c.stream, c.stream.size());
        EXPECT_EQ(Inner(coded), c.inner);
        EXPECT_EQ(DecodeDeltaCodec(coded, c.stream.size(), c.stream.size()), c.decoded);
    }
}

TEST(AdaDeltaCodec, DamagedData) {
    const Bytes coded = EncodeDeltaCodec(Bytes{30, 60, 90, 30, 61, 200}, 3);
    EXPECT_THROW(DecodeDeltaCodec(coded, 0, 6), EImageError);
    Bytes badHeader = coded;
    badHeader[0] = 0;
    EXPECT_THROW(DecodeDeltaCodec(badHeader, 3, 6), EImageError);
    Bytes badChecksum = coded;
    badChecksum.back() ^= 0xFF;
    EXPECT_THROW(DecodeDeltaCodec(badChecksum, 3, 6), EImageError);
    // More data than the picture needs is refused; data ending early gives what it holds.
    EXPECT_THROW(DecodeDeltaCodec(coded, 3, 3), EImageError);
    const Bytes cut(coded.begin(), coded.begin() + 4);
    EXPECT_LE(DecodeDeltaCodec(cut, 3, 6).size(), 6u);
}
