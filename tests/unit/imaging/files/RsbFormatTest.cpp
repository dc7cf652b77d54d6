/*
 * Tests the RSB format. One test checks the exact bytes of a 5-6-5 file and that reading it back
 * returns channels with their dropped low bits cleared. Another decodes a version 0 file with
 * skipped data and 4-4-4-4 pixels. A table of broken headers must each fail with its exact
 * EImageError message.
 */
#include "imaging/files/RsbFormat.h"

#include "imaging/core/ImageError.h"
#include "unit/imaging/files/FormatTestSupport.h"

#include <gtest/gtest.h>

namespace vz {
namespace {

// Packs each value as a little-endian 32-bit word, the unit of every RSB header field.
TBytes Header(std::initializer_list<std::uint32_t> values) {
    TBytes out;
    for (std::uint32_t v : values)
        PutLE32(out, v);
    return out;
}

TEST(RsbFormatTest, WritesFiveSixFiveAndReadsBackWithLowBitsCleared) {
    test::TTempFolder folder;
    TPicture picture;
    picture.SetSize(TPixelFormat::Bit24, 2, 1);
    picture.Data = {0xFF, 0x87, 0x13, 0x08, 0x04, 0xF7}; // (0x13,0x87,0xFF), (0xF7,0x04,0x08)
    WriteRsb(folder / "a.rsb", picture);
    const TBytes file = test::ReadBytes(folder / "a.rsb");
    // The header is version 1, width 2, height 1 and bit counts 5, 6, 5, 0. The first pixel
    // (0x13,0x87,0xFF) keeps its top bits, 2, 33 and 31, and packs to 0x143F, stored as 3F 14.
    EXPECT_EQ(test::Hex(file),
              "01 00 00 00 02 00 00 00 01 00 00 00 05 00 00 00 06 00 00 00 05 00 00 00 "
              "00 00 00 00 3F 14 21 F0");
    TPicture back;
    ReadRsb(folder / "a.rsb", back);
    EXPECT_EQ(back.PixelFormat, TPixelFormat::Bit24);
    // Read back, those top bits are shifted up with zeros below, so 2, 33, 31 become 0x10, 0x84,
    // 0xF8.
    EXPECT_EQ(test::PixelsOf(back),
              (std::vector<TColor32>{Color32(0x10, 0x84, 0xF8), Color32(0xF0, 0x04, 0x08)}));
    const TPicture big = test::MakeTestPicture(17, 9);
    // A larger picture round trip in memory must lose exactly the low 3, 2 and 3 bits of red,
    // green and blue.
    const TPicture big2 = DecodeRsb(EncodeRsb(big));
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 17; ++x) {
            const TColor32 a = PicturePixel(big, x, y);
            EXPECT_EQ(PicturePixel(big2, x, y),
                      Color32(RedOf(a) & 0xF8, GreenOf(a) & 0xFC, BlueOf(a) & 0xF8));
        }
}

TEST(RsbFormatTest, ReadsOtherChannelLayoutsAndVersionZero) {
    // Version 0 with the skip flag: width * height + 1024 bytes skipped; 4-4-4-4 pixels.
    TBytes file = Header({0, 1, 1, 1});
    file.insert(file.end(), 1 + 1024, 0xEE);
    const TBytes counts = Header({4, 4, 4, 4});
    file.insert(file.end(), counts.begin(), counts.end());
    file.insert(file.end(), {0x5A, 0xF3}); // alpha F, red 3, green 5, blue A
    // Each 4-bit channel is shifted up by 4, so 3, 5 and A become 0x30, 0x50 and 0xA0.
    EXPECT_EQ(test::PixelsOf(DecodeRsb(file)), (std::vector<TColor32>{Color32(0x30, 0x50, 0xA0)}));
}

TEST(RsbFormatTest, BadInput) {
    const struct {
        TBytes File;
        const char* Message;
    } cases[] = {
        {Header({2, 1, 1, 5, 6, 5, 0, 0}), "Unsuported format or version!"},
        {Header({1, 1, 1, 9, 6, 5, 0, 0}), "Unsuported format or version!"},
        {Header({1, 1, 1, 8, 8, 8, 0, 0}), "Unsuported format or version!"},
        {{}, "RSB header: file is truncated"},
        {Header({1, 1}), "RSB header: file is truncated"},
        {Header({1, 0, 1, 5, 6, 5, 0}), "Invalid image size"},
        {Header({1, 0xFFFFFFFF, 1, 5, 6, 5, 0}), "Image too large"},
        {Header({0, 100, 100, 1, 5, 6, 5, 0}), "RSB data: file is truncated"},
        {Header({1, 20000, 20000, 5, 6, 5, 0, 0}), "RSB pixels: file is truncated"},
    };
    // Each file must throw EImageError with exactly its message. A decode that returns normally is
    // reported with the message it should have raised.
    for (const auto& c : cases) {
        try {
            DecodeRsb(c.File);
            ADD_FAILURE() << c.Message;
        } catch (const EImageError& e) {
            EXPECT_STREQ(e.what(), c.Message);
        }
    }
}

} // namespace
} // namespace vz
