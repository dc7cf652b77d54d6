/*
 * Tests TIconFormat on single-image 32-bit icons. EncodeIcon writes the supported square sizes,
 * LoadFromBytes reads them back, and ImageMagick cross-checks in both directions. Icons of other
 * kinds and non-icon bytes are declined by leaving Success false. Sizes that overrun the data
 * throw EImageError, and WriteIcon refuses unsupported dimensions.
 */
#include "imaging/files/IconFormat.h"

#include "imaging/core/ImageError.h"
#include "unit/imaging/files/FormatTestSupport.h"

#include <gtest/gtest.h>

namespace vz {
namespace {

using test::PixelsOf;

TEST(IconFormatTest, WritesEverySupportedSizeAndPeersReadItBack) {
    const struct {
        int Size;
        std::uint32_t ImageSize;
    } sizes[] = {{16, 1128}, {22, 2064}, {32, 4264}, {48, 9640}, {64, 16936}, {128, 67624}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(s.Size);
        const TPicture picture = test::MakeTestPicture(s.Size, s.Size, TPixelFormat::Bit32);
        const TBytes file = TIconFormat::EncodeIcon(picture);
        // 22 bytes are the 6-byte icon header and one 16-byte directory entry.
        ASSERT_EQ(file.size(), 22u + s.ImageSize);
        // Offset 14 is the directory entry's byte count of the image.
        EXPECT_EQ(GetLE32(file.data() + 14), s.ImageSize);
        // Reserved 0, type 1 (icon), one image.
        EXPECT_EQ(test::Hex(TBytes(file.begin(), file.begin() + 6)), "00 00 01 00 01 00");
        TIconFormat icon;
        icon.LoadFromBytes(file);
        ASSERT_TRUE(icon.Success);
        EXPECT_EQ(icon.Bitmap.PixelFormat, TPixelFormat::Bit32);
        EXPECT_EQ(PixelsOf(icon.Bitmap), PixelsOf(picture));
        EXPECT_EQ(PixelsOf(test::PeerRead(file, "ICO")), PixelsOf(picture));
    }
}

TEST(IconFormatTest, ReadsIconsOfOtherPrograms) {
    // ImageMagick writes a 32-bit icon for a picture with alpha.
    const TPicture picture = test::MakeTestPicture(24, 24, TPixelFormat::Bit32);
    TIconFormat icon;
    icon.LoadFromBytes(test::PeerWrite(picture, "ICO"));
    ASSERT_TRUE(icon.Success);
    EXPECT_EQ(PixelsOf(icon.Bitmap), PixelsOf(picture));
}

TEST(IconFormatTest, DeclinesOtherIconsAndRefusesBadOnes) {
    TPicture opaque = test::MakeTestPicture(16, 16);
    TBytes file = TIconFormat::EncodeIcon(opaque);
    file[12] = 8; // the directory says 8 bits
    TIconFormat icon;
    icon.LoadFromBytes(file);
    EXPECT_FALSE(icon.Success);
    // An empty buffer, one byte less than header plus entry, and a PNG are declined without an
    // exception.
    for (const TBytes& declined : {TBytes{}, TBytes(21, 0), test::PeerWrite(opaque, "PNG")}) {
        icon.LoadFromBytes(declined);
        EXPECT_FALSE(icon.Success);
    }
    // Sizes beyond the data.
    file = TIconFormat::EncodeIcon(opaque);
    PutLE32(file, 0);
    file[26] = 0x30, file[27] = 0x75; // width 30000
    file[30] = 0x60, file[31] = 0xEA; // height 2 x 30000
    EXPECT_THROW(icon.LoadFromBytes(file), EImageError);
    file = TIconFormat::EncodeIcon(opaque);
    // The header survives but only 100 bytes of pixels remain, which throws rather than loading
    // partly.
    file.resize(22 + 40 + 100);
    EXPECT_THROW(icon.LoadFromBytes(file), EImageError);
    file = TIconFormat::EncodeIcon(opaque);
    // Rows are stored bottom-up, so the last stored row is the top one. It reads back as zero
    // while row 1 matches.
    file.resize(file.size() - 64 - 16 * 4); // mask and the top row missing: loads partly
    icon.LoadFromBytes(file);
    ASSERT_TRUE(icon.Success);
    EXPECT_EQ(PicturePixel(icon.Bitmap, 0, 0), 0u);
    EXPECT_EQ(PicturePixel(icon.Bitmap, 0, 1), PicturePixel(opaque, 0, 1));
}

TEST(IconFormatTest, OnlyTheSupportedSizesAreWritten) {
    test::TTempFolder folder;
    // {0, 0} becomes a 1x1 picture through std::max; all four sizes must be refused.
    for (auto [w, h] : {std::pair{24, 24}, {32, 16}, {256, 256}, {0, 0}}) {
        try {
            TIconFormat::WriteIcon(folder / "a.ico",
                                   test::MakeTestPicture(std::max(w, 1), std::max(h, 1)));
            ADD_FAILURE() << w;
        } catch (const EImageError& e) {
            EXPECT_STREQ(e.what(), "Invalid icon size!\r\nSupported: [16,22,32,48,64,128] pixels");
        }
    }
    // The refused writes leave no file behind, so reading it fails.
    EXPECT_THROW(test::ReadBytes(folder / "a.ico"), std::runtime_error);
    TIconFormat::WriteIcon(folder / "a.ico", test::MakeTestPicture(32, 32));
    EXPECT_EQ(test::ReadBytes(folder / "a.ico").size(), 22u + 4264);
}

} // namespace
} // namespace vz
