/*
 * Checks the WBMP codec. EncodeWbmp turns a 24-bit picture into one-bit ordered-dither pixels,
 * DecodeWbmp reads them back as a 1-bit picture, and the same files are cross-read by a peer
 * reader and the wbmptopbm program. Further tests pin down the header bytes and multi-byte sizes.
 * They also show that a malformed file is either refused by a false return, which leaves the
 * picture unchanged, or rejected with an exact EImageError message.
 */
#include "imaging/files/WbmpFormat.h"

#include "imaging/core/ImageError.h"
#include "unit/imaging/files/FormatTestSupport.h"

#include <gtest/gtest.h>

namespace vz {
namespace {

TPicture Flat(int width, int height, unsigned grey) {
    TPicture picture;
    picture.SetSize(TPixelFormat::Bit24, width, height);
    std::fill(picture.Data.begin(), picture.Data.end(), std::uint8_t(grey));
    return picture;
}

// Only pure white counts as light; any other colour is treated as dark.
bool Light(const TPicture& picture, int x, int y) {
    return PicturePixel(picture, x, y) == Color32(255, 255, 255);
}

TEST(WbmpFormatTest, BrightnessBecomesTheOrderedPattern) {
    // One picture per brightness band, 15 x 15 so every pattern repeats.
    const struct {
        unsigned Grey; // h = 3 * Grey
        bool (*Rule)(int x, int y);
    } bands[] = {
        {221, [](int, int) { return true; }},
        {200, [](int x, int y) { return x % 3 != 0 || y % 3 != 1; }},
        {170, [](int x, int y) { return (x & 1) || (y & 1); }},
        {128, [](int x, int y) { return (x & 1) != (y & 1); }},
        {100, [](int x, int y) { return x % 3 == 1 && y % 3 == 2; }},
        {70, [](int x, int y) { return x % 4 == 0 && y % 4 == 0; }},
        {30, [](int x, int y) { return x % 5 == 1 && y % 5 == 3; }},
        {20, [](int, int) { return false; }},
    };
    for (const auto& band : bands) {
        SCOPED_TRACE(band.Grey);
        // Each band is encoded at one flat grey, and all three readers must show its expected
        // pattern pixel by pixel.
        const TBytes file = EncodeWbmp(Flat(15, 15, band.Grey));
        TPicture ours;
        ASSERT_TRUE(DecodeWbmp(file, ours));
        EXPECT_EQ(ours.PixelFormat, TPixelFormat::Bit1);
        const TPicture magick = test::PeerRead(file, "WBMP");
        const TPicture netpbm = test::ProgramRead({"wbmptopbm"}, file);
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 15; ++x) {
                ASSERT_EQ(Light(ours, x, y), band.Rule(x, y)) << x << "," << y;
                ASSERT_EQ(Light(magick, x, y), band.Rule(x, y)) << x << "," << y;
                ASSERT_EQ(Light(netpbm, x, y), band.Rule(x, y)) << x << "," << y;
            }
    }
}

TEST(WbmpFormatTest, HeaderAndMultiByteSizes) {
    // The type and fixed-header bytes are zero, followed by width and height, then one row of 9
    // white pixels padded to two bytes.
    EXPECT_EQ(test::Hex(EncodeWbmp(Flat(9, 1, 255))), "00 00 09 01 FF 80");
    const TBytes wide = EncodeWbmp(Flat(200, 1, 0));
    // Sizes above 127 take more than one byte, and every byte but the last has its top bit set.
    EXPECT_EQ(test::Hex(TBytes(wide.begin(), wide.begin() + 5)), "00 00 81 48 01");
    TPicture back;
    ASSERT_TRUE(DecodeWbmp(wide, back));
    EXPECT_EQ(back.Width, 200);
    // Reading a file another program wrote.
    TPicture picture;
    // Only row 1 is white, so the peer writer's file must read back with that row light and row 2
    // dark.
    picture.SetSize(TPixelFormat::Bit24, 20, 3);
    for (int x = 0; x < 20; ++x)
        picture.ScanLine(1)[3 * x] = picture.ScanLine(1)[3 * x + 1] =
            picture.ScanLine(1)[3 * x + 2] = 255;
    ASSERT_TRUE(DecodeWbmp(test::PeerWrite(picture, "WBMP"), back));
    EXPECT_TRUE(Light(back, 19, 1));
    EXPECT_FALSE(Light(back, 19, 2));
}

TEST(WbmpFormatTest, BadInput) {
    TPicture picture = Flat(1, 1, 0);
    // Each of these files is refused by a false return, and the picture keeps its 1 x 1 size.
    const TBytes notAccepted[] = {{},           {1, 0, 1, 1, 0}, {0, 0, 0, 5, 0},
                                  {0, 0, 5, 0}, {0, 0, 0x81},    {0, 0}};
    for (const TBytes& file : notAccepted) {
        EXPECT_FALSE(DecodeWbmp(file, picture)) << test::Hex(file);
        EXPECT_EQ(picture.Width, 1);
    }
    const struct {
        TBytes File;
        const char* Message;
    } errors[] = {
        {{0, 0, 0x82, 0xEA, 0x61, 1}, "Image too large"}, // 41313 wide
        {{0, 0, 0x81, 0x9C, 0x20, 0x81, 0x9C, 0x20, 0xFF},
         "WBMP image data: file is truncated"}, // 20000 x 20000
    };
    for (const auto& c : errors) {
        try {
            DecodeWbmp(c.File, picture);
            ADD_FAILURE() << c.Message;
        } catch (const EImageError& e) {
            // These messages must match exactly.
            EXPECT_STREQ(e.what(), c.Message);
        }
    }
    // A few missing bytes load partly.
    TBytes file = EncodeWbmp(Flat(16, 4, 255));
    // 16 pixels make 2 bytes per row, or 8 bytes of data. Dropping 3 keeps rows 0 and 1 and the
    // first byte of row 2, and loses all of row 3, which stays dark.
    file.resize(file.size() - 3);
    ASSERT_TRUE(DecodeWbmp(file, picture));
    EXPECT_TRUE(Light(picture, 0, 2));
    EXPECT_FALSE(Light(picture, 15, 3));
    // Writing into a folder that does not exist reports false rather than throwing.
    EXPECT_FALSE(WriteWbmp(TPicture(), "/nonexistent/never.wbmp"));
}

} // namespace
} // namespace vz
