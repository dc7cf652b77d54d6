/*
 * Tests the alpha block: EncodeAlphaChannel writes a 4-byte little-endian pixel count followed by
 * one alpha byte per pixel, row by row. DecodeAlphaChannel copies those bytes into the alpha of an
 * existing TBitmap32 and keeps its colours. Any block whose count or length does not match the
 * bitmap raises EAlphaBlockError with a fixed message and leaves the bitmap untouched.
 */
#include "imaging/files/AlphaChannelBlock.h"

#include <gtest/gtest.h>

using namespace vz;

namespace {

// 3 x 2 with the alpha bytes 0, 64, 128 / 192, 255, 255 and distinct colours.
TBitmap32 Sample() {
    // Pixel i goes to column i % 3 and row i / 3 with its own colour, so any colour change made by
    // decoding would show.
    TBitmap32 b(3, 2);
    const unsigned alpha[6] = {0, 64, 128, 192, 255, 255};
    for (int i = 0; i < 6; ++i)
        b.SetPixel(i % 3, i / 3, Color32(10 * i, 20 + i, 200 - i, alpha[i]));
    return b;
}

} // namespace

TEST(AlphaChannelBlock, ThreeByTwoGivesTheTenByteBlock) {
    EXPECT_EQ(EncodeAlphaChannel(Sample()),
              (std::vector<std::uint8_t>{6, 0, 0, 0, 0, 64, 128, 192, 255, 255}));
    // 300 x 300 = 90000 = 0x15F90, which gives the count bytes 90, 5F, 01, 00.
    const std::vector<std::uint8_t> bigCount = EncodeAlphaChannel(TBitmap32(300, 300, 0x80000000));
    EXPECT_EQ(std::vector<std::uint8_t>(bigCount.begin(), bigCount.begin() + 4),
              (std::vector<std::uint8_t>{0x90, 0x5F, 0x01, 0x00})); // 90000 little-endian
}

// dest starts with the sample's colours but full alpha, so only decoding can make it equal to the
// sample.
TEST(AlphaChannelBlock, DecodeRestoresAlphaAndKeepsColours) {
    const TBitmap32 sample = Sample();
    TBitmap32 dest(3, 2);
    for (int i = 0; i < 6; ++i)
        dest.SetPixel(i % 3, i / 3, WithAlpha(sample.Pixel(i % 3, i / 3), 255));
    DecodeAlphaChannel(EncodeAlphaChannel(sample), dest);
    EXPECT_EQ(dest, sample);
}

// Each block is refused: either its count differs from the 6 pixels of dest, or its data does not
// match the count. dest is filled with 0xFF123456 beforehand and compared afterwards to show no
// pixel was written.
TEST(AlphaChannelBlock, BlocksThatDoNotFitRaiseAndLeaveDest) {
    const std::vector<std::vector<std::uint8_t>> blocks = {
        {6, 0, 0, 0, 1, 2, 3, 4, 5},       // one byte short of its count
        {4, 0, 0, 0, 1, 2, 3, 4},          // count of another picture
        {7, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7}, // ditto, larger
        {6, 0, 0},                         // no whole count
        {},
        {0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4, 5, 6},
    };
    for (const auto& block : blocks) {
        SCOPED_TRACE(block.size());
        TBitmap32 dest(3, 2, 0xFF123456);
        try {
            DecodeAlphaChannel(block, dest);
            ADD_FAILURE() << "accepted";
        } catch (const EAlphaBlockError& e) {
            EXPECT_STREQ(e.what(), "Alpha count does not match Bitmap pixel count, "
                                   "PasteBitmap32FromClipboard(const Dest: TBitmap32); "
                                   "(EG_ClipboardBitmap32, line 128)");
        }
        EXPECT_EQ(dest, TBitmap32(3, 2, 0xFF123456));
    }
}
