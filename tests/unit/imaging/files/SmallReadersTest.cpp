// The small readers of formats the general library cannot read: HIPS, Autodesk
// cels and the TIFF preview of EPS files.

#include "imaging/core/ImageError.h"
#include "imaging/files/AutodeskCel.h"
#include "imaging/files/EpsPreview.h"
#include "imaging/files/HipsFormat.h"
#include "imaging/files/RlaFormat.h"
#include "unit/imaging/files/FormatTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace vz {
namespace {

using test::PixelsOf;

TBytes Text(const std::string& s) {
    return TBytes(s.begin(), s.end());
}
TBytes Concat(TBytes a, const TBytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(SmallReadersTest, HipsGreyAgreesWithNetpbm) {
    const TBytes file =
        Concat(Text("orig\nseq\n1\ndate\n2\n3\n8\n0\n0\nhistory |\\\nmore\ndesc\n.\n"),
               {10, 20, 30, 40, 50, 60});
    const TPicture picture = DecodeHips(file);
    EXPECT_EQ(picture.PixelFormat, TPixelFormat::Bit8);
    EXPECT_EQ(picture.Width, 3);
    EXPECT_EQ(test::OpaquePixelsOf(test::ProgramRead({"hipstopgm"}, file)), PixelsOf(picture));
    const TPicture bgr =
        DecodeHips(Concat(Text("a\nb\n1\nd\n1\n2\n24\n0\n41\n.\n"), {1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(PixelsOf(bgr), (std::vector<TColor32>{Color32(3, 2, 1), Color32(6, 5, 4)}));
}

TEST(SmallReadersTest, HipsBadInput) {
    const struct {
        std::string Header;
        const char* Message;
    } cases[] = {
        {"", "HIPS header: file is truncated"},
        {"a\nb\n1\nd\n2\n2\n8\n0\n0\nno end", "HIPS header: file is truncated"},
        {"HIPS\na\n", "Unsupported HIPS version 2 header"},
        {"a\nb\n1\nd\n2\nx\n8\n0\n0\n.\n", "'x' is not a valid integer value"},
        {"a\nb\n1\nd\n2\n2\n32\n0\n3\n.\n", "Unsupported HIPS pixel format 3"},
        {"a\nb\n1\nd\n2\n2\n16\n0\n0\n.\n", "Unsupported HIPS pixel size 16"},
        {"a\nb\n1\nd\n0\n2\n8\n0\n0\n.\n", "Invalid image size"},
        {"a\nb\n1\nd\n20000\n20000\n8\n0\n0\n.\n", "HIPS pixels: file is truncated"},
        {"a\nb\n1\nd\n90000\n2\n8\n0\n0\n.\n", "Image too large"},
    };
    for (const auto& c : cases) {
        try {
            // Each header gets three pixel bytes appended, which are too few for every valid size.
            DecodeHips(Concat(Text(c.Header), {1, 2, 3}));
            ADD_FAILURE() << c.Message;
        } catch (const EImageError& e) {
            EXPECT_STREQ(e.what(), c.Message);
        }
    }
}

// The cel header is 32 bytes of little-endian fields. The 0x9119 tag comes first, then width,
// height, four zero bytes, bits, compression and the pixel byte count, padded with zeros. A
// 768-byte palette follows it.
TBytes CelHeader(unsigned width, unsigned height, std::uint8_t bits = 8,
                 std::uint8_t compression = 0) {
    TBytes out;
    PutLE16(out, 0x9119);
    PutLE16(out, width);
    PutLE16(out, height);
    PutLE32(out, 0);
    out.insert(out.end(), {bits, compression});
    PutLE32(out, width * height);
    out.resize(32, 0);
    return out;
}

TEST(SmallReadersTest, AutodeskCels) {
    TBytes palette(768, 0);
    // Palette entries are 0..63 and are scaled to 0..255: 63 gives 255, 32 gives 130 and 1 gives
    // 4.
    palette[3] = 63, palette[4] = 32, palette[5] = 1; // entry 1
    // A 2 x 1 cel whose pixels use entry 1 and then entry 0, which stays black.
    const TPicture picture = DecodeAutodeskCel(Concat(Concat(CelHeader(2, 1), palette), {1, 0}));
    EXPECT_EQ(picture.PixelFormat, TPixelFormat::Bit8);
    EXPECT_EQ(PixelsOf(picture), (std::vector<TColor32>{Color32(255, 130, 4), Color32(0, 0, 0)}));
    const struct {
        TBytes File;
        const char* Message;
    } cases[] = {
        {{}, "Not an Autodesk Animator cel"},
        {TBytes(40, 0), "Not an Autodesk Animator cel"},
        {CelHeader(2, 2, 4), "Unsupported Autodesk cel: 4 bits, compression 0"},
        {CelHeader(2, 2, 8, 1), "Unsupported Autodesk cel: 8 bits, compression 1"},
        {CelHeader(0, 2), "Invalid image size"},
        {CelHeader(40000, 2), "Image too large"},
        {CelHeader(2, 2), "Autodesk cel palette: file is truncated"},
        {Concat(CelHeader(20000, 20000), palette), "Autodesk cel pixels: file is truncated"},
    };
    for (const auto& c : cases) {
        try {
            DecodeAutodeskCel(c.File);
            ADD_FAILURE() << c.Message;
        } catch (const EImageError& e) {
            EXPECT_STREQ(e.what(), c.Message);
        }
    }
}

TBytes EpsHeader(std::uint32_t tiffOffset, std::uint32_t tiffLength) {
    // The header is 4 + 6 * 4 + 2 = 30 bytes. An offset of 30 places the TIFF right after it, and
    // the final 16-bit field is set to 0xFFFF.
    TBytes out = {0xC5, 0xD0, 0xD3, 0xC6};
    for (std::uint32_t v : {30u, 0u, 0u, 0u, tiffOffset, tiffLength})
        PutLE32(out, v);
    PutLE16(out, 0xFFFF);
    return out;
}

TEST(SmallReadersTest, EpsPreview) {
    const TPicture source = test::MakeTestPicture(5, 4);
    const TBytes tiff = test::PeerWrite(source, "TIFF");
    const TPicture picture =
        DecodeEpsPreview(Concat(EpsHeader(30, std::uint32_t(tiff.size())), tiff));
    EXPECT_EQ(PixelsOf(picture), test::OpaquePixelsOf(source));
    const struct {
        TBytes File;
        const char* Message;
    } cases[] = {
        {Text("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 1 1\nshowpage\n"),
         "EPS file without a binary header: only the TIFF preview can be shown"},
        {EpsHeader(0, 0), "EPS file without a TIFF preview"},
        {EpsHeader(30, 5000), "EPS TIFF preview: file is truncated"},
        {EpsHeader(0xFFFFFFF0u, 100), "EPS TIFF preview: file is truncated"},
    };
    for (const auto& c : cases) {
        try {
            DecodeEpsPreview(c.File);
            ADD_FAILURE() << c.Message;
        } catch (const EImageError& e) {
            EXPECT_STREQ(e.what(), c.Message);
        }
    }
    // Fifty bytes of 7 are not a TIFF, so decoding throws, with whatever message the TIFF reader
    // gives.
    EXPECT_THROW(DecodeEpsPreview(Concat(EpsHeader(30, 50), TBytes(50, 7))), EImageError);
}

// A hand-made RLA with one run packet and one literal packet per channel.
TBytes SmallRla(std::uint32_t firstOffset = 0) {
    // The second and fourth 16-bit values are the last column 2 and last row 1, so the picture is
    // 3 x 2. The edit at bytes 2 and 3 below, 9999 giving 10000 wide, shows the same rule.
    TBytes out;
    for (int v : {0, 2, 0, 1, 0, 2, 0, 1, 0, 0, 3, 0, 0, 0xFFFE})
        PutBE16(out, unsigned(v));
    out.resize(740, 0);
    // The channel description sits at byte 580 and the bit depth 8 at byte 659. The line offset
    // table, four bytes per line, follows at 740.
    out[580] = 'r', out[581] = 'g', out[582] = 'b';
    out[659] = 8;
    out.resize(748);
    for (int line = 0; line < 2; ++line) {
        const std::uint32_t offset =
            line == 0 && firstOffset ? firstOffset : std::uint32_t(out.size());
        for (int i = 0; i < 4; ++i)
            out[740 + 4 * line + i] = std::uint8_t(offset >> (24 - 8 * i));
        for (int c = 0; c < 3; ++c) {
            PutBE16(out, 5);
            // Per channel there is a length of 5, then a count of 1 that repeats its value over
            // two pixels, then 0xFF that takes one literal byte. Together they cover the three
            // pixels, so x = 2 gets 200 + c.
            out.insert(out.end(), {1, std::uint8_t(10 * c + line), 0xFF, std::uint8_t(200 + c), 0});
        }
    }
    return out;
}

TEST(SmallReadersTest, RlaAgreesWithGraphicsMagick) {
    const TBytes file = SmallRla();
    const TPicture picture = DecodeRla(file);
    EXPECT_EQ(PixelsOf(picture),
              test::OpaquePixelsOf(test::ProgramRead({"gm", "convert", "RLA:-", "PPM:-"}, file)));
    EXPECT_EQ(PicturePixel(picture, 0, 1), Color32(0, 10, 20)); // the first line is the bottom one
    EXPECT_EQ(PicturePixel(picture, 2, 0), Color32(200, 201, 202));
    const struct {
        TBytes File;
        const char* Message;
    } cases[] = {
        {TBytes(100, 0), "RLA header: file is truncated"},
        {[] {
             TBytes f = SmallRla();
             // Cutting the file at 744 leaves the second line's offset incomplete.
             f.resize(744);
             return f;
         }(),
         "RLA scan line table: file is truncated"},
        {SmallRla(5000), "RLA scan line: file is truncated"},
        {[] {
             TBytes f = SmallRla();
             f[2] = 0x27, f[3] = 0x0F; // 10000 pixels wide, from five bytes a line
             return f;
         }(),
         "RLA scan lines: file is truncated"},
        {[] {
             TBytes f = SmallRla();
             // Only 8-bit channels are read, so 16 bits is refused with the channel counts in the
             // message.
             f[659] = 16;
             return f;
         }(),
         "Unsupported RLA channels: 3 colour, 0 matte, 16 bits"},
        {[] {
             TBytes f = SmallRla();
             // A last column of 0x7530 = 30000 makes the picture 30001 wide, which is too large.
             f[2] = 0x75, f[3] = 0x30;
             return f;
         }(),
         "Image too large"},
        {[] {
             TBytes f = SmallRla();
             // A last column of 0xFFFF is refused as an invalid size rather than as too large.
             f[2] = 0xFF, f[3] = 0xFF;
             return f;
         }(),
         "Invalid image size"},
        {[] {
             TBytes f = SmallRla();
             // The first channel's length becomes 0x7F05, far more than the bytes left in the
             // file.
             f[748] = 0x7F;
             return f;
         }(),
         "RLA scan line: file is truncated"},
    };
    for (const auto& c : cases) {
        try {
            DecodeRla(c.File);
            ADD_FAILURE() << c.Message;
        } catch (const EImageError& e) {
            EXPECT_STREQ(e.what(), c.Message);
        }
    }
}

} // namespace
} // namespace vz
