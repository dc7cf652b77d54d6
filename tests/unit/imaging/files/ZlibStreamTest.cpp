/*
 * Checks the zlib wrapper against zlib itself. Level 9 must produce the same bytes as compress2.
 * Inflation must stop once output passes the caller's size limit. A truncated stream must yield a
 * prefix of the data, damaged streams must throw EImageError, and empty input must yield nothing.
 */
#include "imaging/files/ZlibStream.h"

#include "imaging/core/ImageError.h"

#include <gtest/gtest.h>
#include <zlib.h>

using namespace vz;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Produces deterministic bytes that are varied enough that compression has real work to do.
Bytes Sample(std::size_t n) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = std::uint8_t((i * 7) ^ (i >> 5));
    return b;
}

} // namespace

TEST(ZlibStream, LevelNineIsZlibsOwnStream) {
    const Bytes data = Sample(100000);
    const Bytes ours = ZlibCompress(data, 9);
    Bytes theirs(compressBound(uLong(data.size())));
    uLongf size = uLongf(theirs.size());
    ASSERT_EQ(compress2(theirs.data(), &size, data.data(), uLong(data.size()), 9), Z_OK);
    theirs.resize(size);
    EXPECT_EQ(ours, theirs);
    // 0x78 is the standard first byte of a zlib stream made with a 32 KB window.
    EXPECT_EQ(ours[0], 0x78); // RFC 1950 wrapper
    EXPECT_EQ(ZlibInflate(ours, data.size()), data);
    // Even empty input compresses to a complete stream, and that stream inflates to nothing.
    EXPECT_EQ(ZlibInflate(ZlibCompress(Bytes{}, 9), 10), Bytes{});
}

TEST(ZlibStream, InflateStopsPastTheLimit) {
    // 64 MB of zeros compress to about 64 KB; asking for 1000 bytes stops after 1001.
    const Bytes bomb = ZlibCompress(Bytes(64u << 20, 0), 9);
    ASSERT_LT(bomb.size(), 100000u);
    try {
        ZlibInflate(bomb, 1000);
        ADD_FAILURE() << "a stream longer than the limit was accepted";
    } catch (const EImageError& e) {
        EXPECT_STREQ(e.what(), "Corrupt compressed data: more data than expected");
    }
    // Output of exactly the limit is accepted. Only output beyond the limit is rejected.
    EXPECT_EQ(ZlibInflate(ZlibCompress(Bytes(1000, 0), 9), 1000), Bytes(1000, 0));
}

TEST(ZlibStream, ShortAndDamagedStreams) {
    const Bytes data = Sample(50000);
    const Bytes packed = ZlibCompress(data, 9);
    const Bytes half(packed.begin(), packed.begin() + packed.size() / 2);
    // The half stream inflates without an error, and the result must be a strict prefix of the
    // original.
    const Bytes partial = ZlibInflate(half, data.size());
    EXPECT_LT(partial.size(), data.size());
    EXPECT_TRUE(std::equal(partial.begin(), partial.end(), data.begin()));

    Bytes badChecksum = packed;
    // Flipping a bit in the last byte damages the Adler-32 trailer, which inflation must detect.
    badChecksum.back() ^= 1;
    EXPECT_THROW(ZlibInflate(badChecksum, data.size()), EImageError);
    EXPECT_THROW(ZlibInflate(Bytes{1, 2, 3, 4, 5}, 100), EImageError);
    // Empty input gives empty output rather than an error.
    EXPECT_TRUE(ZlibInflate(Bytes{}, 100).empty());
}
