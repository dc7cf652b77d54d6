/*
 * Tests the XPM image codec: exact encoded text, code width growing with the colour count, round
 * trips through a file and through outside readers, decoding of colour names and hex forms, the
 * colour-name table and the messages for malformed input. Two helpers convert between strings and
 * byte buffers so literal XPM text can be fed in and checked. A third builds 24-bit pictures with
 * a chosen number of distinct colours, which drive the palette-size and code-width cases.
 */
#include "imaging/files/XpmFormat.h"

#include "imaging/core/ImageError.h"
#include "imaging/files/XColorNames.h"
#include "unit/imaging/files/FormatTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace vz {
namespace {

using test::OpaquePixelsOf;
using test::PixelsOf;

// Copies each character as one byte, so literal XPM sources can be passed to DecodeXpm.
TBytes Text(const std::string& s) {
    return TBytes(s.begin(), s.end());
}
std::string Str(const TBytes& b) {
    return std::string(b.begin(), b.end());
}

// Pixel i gets colour c = i % distinct, stored as the bytes c, c*7 and 255-c. The expected texts
// show these bytes are blue, green, red: c = 0 is written as #FF0000.
TPicture Colors(int width, int height, int distinct) {
    TPicture picture;
    picture.SetSize(TPixelFormat::Bit24, width, height);
    for (int i = 0; i < width * height; ++i) {
        const int c = i % distinct;
        picture.Data[3 * i] = std::uint8_t(c);
        picture.Data[3 * i + 1] = std::uint8_t(c * 7);
        picture.Data[3 * i + 2] = std::uint8_t(255 - c);
    }
    return picture;
}

TEST(XpmFormatTest, WritesTheLaidDownText) {
    TPicture picture;
    picture.SetSize(TPixelFormat::Bit24, 2, 2);
    // The pixels are red, green, red and red. The first colour met gets code ' ' and the second
    // gets '0', so the rows read " 0" and "  ".
    picture.Data = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255};
    EXPECT_EQ(Str(EncodeXpm("photo", picture)),
              "/* XPM */\r\nstatic char *photo_xpm[]={\r\n\"2 2 2 1\",\r\n"
              "\"      c #FF0000\",\r\n\"0     c #00FF00\",\r\n\" 0\",\r\n\"  \"};\r\n");
    // One colour: one character per pixel, a space.
    EXPECT_NE(Str(EncodeXpm("x", Colors(3, 1, 1)))
                  .find("\"3 1 1 1\",\r\n\"      c #FF0000\",\r\n\"   \"};"),
              std::string::npos);
}

// With 65 colours, one character per pixel no longer suffices, so the header says 2.
TEST(XpmFormatTest, CodesGrowWithTheColours) {
    const std::string text = Str(EncodeXpm("x", Colors(65, 1, 65)));
    EXPECT_NE(text.find("\"65 1 65 2\""), std::string::npos);
    EXPECT_NE(text.find("\"      c #FF0000\""), std::string::npos); // first code: two spaces
    // Colour 64 is bytes 64, 192 (448 & 255) and 191, which reads as #BFC040. Its code "0 " shows
    // that the first character advances only after 64 codes.
    EXPECT_NE(text.find("\"0     c #BFC040\""), std::string::npos); // 65th: "0 "
    // Large pictures are cut to 180 x 180.
    TPicture back = DecodeXpm(EncodeXpm("x", Colors(200, 100, 3)));
    // The width of 200 comes back as 180, and the height of 100 is below the cap and stays.
    EXPECT_EQ(back.Width, 180);
    EXPECT_EQ(back.Height, 100);
}

TEST(XpmFormatTest, RoundTripsAndPeersAgree) {
    test::TTempFolder folder;
    // Five colours fit a palette, while the 300-colour test picture does not. The read-back format
    // checks both sides of the 256 boundary.
    for (int colors : {5, 300}) {
        SCOPED_TRACE(colors);
        const TPicture picture = colors == 5 ? Colors(13, 7, 5) : test::MakeTestPicture(20, 15);
        WriteXpm(folder / "pic.test.xpm", picture);
        const TBytes file = test::ReadBytes(folder / "pic.test.xpm");
        // The array name is taken from the file name up to its first dot: "pic.test.xpm" gives
        // pic_xpm.
        EXPECT_NE(Str(file).find("static char *pic_xpm[]"), std::string::npos);
        TPicture back;
        ParseXpm(folder / "pic.test.xpm", back);
        EXPECT_EQ(back.PixelFormat, colors <= 256 ? TPixelFormat::Bit8 : TPixelFormat::Bit24);
        EXPECT_EQ(PixelsOf(back), OpaquePixelsOf(picture));
        // A peer library and the xpmtoppm program must both decode the written file to the same
        // pixels.
        EXPECT_EQ(OpaquePixelsOf(test::PeerRead(file, "XPM")), OpaquePixelsOf(picture));
        EXPECT_EQ(OpaquePixelsOf(test::ProgramRead({"xpmtoppm"}, file)), OpaquePixelsOf(picture));
    }
}

TEST(XpmFormatTest, ReadsNamesHexFormsAndOtherProgramsFiles) {
    const TPicture picture = DecodeXpm(
        Text("/* XPM */\nstatic char *a[] = {\n/* w h n c */\n\"7 1 7 2\",\n"
             "\"aa c navajo white\",\n\"bb c NavajoWhite\",\n  \"cc s icon c #0000FFFF0000\",\n"
             "\"dd c #f0a\",\n\"ee c None\",\n\"ff c Gray100\",\n\"gg c no-such-colour\",\n"
             "\"aabbccddeeffzz\"\n};\n"));
    // "navajo white" and "NavajoWhite" resolve alike. "s icon" is skipped before the c key. The
    // 12-digit hex keeps the high byte of each channel, giving 0,255,0. "#f0a" scales each digit
    // by 17, giving 255,0,170. "None" and an unknown name give black.
    EXPECT_EQ(
        PixelsOf(picture),
        (std::vector<TColor32>{Color32(255, 222, 173), Color32(255, 222, 173), Color32(0, 255, 0),
                               Color32(255, 0, 170), Color32(0, 0, 0), Color32(255, 255, 255),
                               Color32(0, 0, 0)})); // "zz" is undefined: the last colour
    // A file ImageMagick wrote.
    const TPicture source = Colors(9, 4, 6);
    // Decoding must also accept a file that another library wrote.
    EXPECT_EQ(PixelsOf(DecodeXpm(test::PeerWrite(source, "XPM"))), OpaquePixelsOf(source));
}

TEST(XpmFormatTest, ColourNameTable) {
    const struct {
        const char* Name;
        TColor32 Color;
    } names[] = {{"snow", Color32(255, 250, 250)},
                 {"ghost white", Color32(248, 248, 255)},
                 {"ghostwhite", Color32(248, 248, 255)},
                 {"snow4", Color32(139, 137, 137)},
                 {"gray0", Color32(0, 0, 0)},
                 {"grey100", Color32(255, 255, 255)},
                 {"none", Color32(0, 0, 0)},
                 {"none s none", Color32(0, 0, 0)}};
    // Both spellings of a two-word name and both gray/grey forms must resolve. The streamed name
    // is printed on failure.
    for (const auto& n : names)
        EXPECT_EQ(XColorByName(n.Name), n.Color) << n.Name;
    EXPECT_FALSE(XColorByName("Snow").has_value()); // callers lower-case first
}

TEST(XpmFormatTest, BadInput) {
    const struct {
        std::string File;
        const char* Message;
    } cases[] = {
        {"", "Invalid XPM file: no header"},
        {"no quoted lines\n", "Invalid XPM file: no header"},
        {"\"2 2 1\"\n", "Invalid XPM header"},
        {"\"2 x 1 1\"\n", "'x' is not a valid integer value"},
        {"\"0 2 1 1\"\n\"a c red\"\n", "Invalid image size"},
        {"\"2 2 1 0\"\n\"a c red\"\n", "Invalid XPM header"},
        {"\"2 2 1 9\"\n\"a c red\"\n", "Invalid XPM header"},
        {"\"2 2 5 1\"\n\"a c red\"\n", "XPM colour table: file is truncated"},
        {"\"20000 20000 1 1\"\n\"a c red\"\n\"aaaa\"\n", "XPM pixels: file is truncated"},
        {"\"90000 1 1 1\"\n\"a c red\"\n", "Image too large"},
    };
    // Every case must throw EImageError with exactly the listed message. Reaching ADD_FAILURE
    // means the input was accepted.
    for (const auto& c : cases) {
        try {
            DecodeXpm(Text(c.File));
            ADD_FAILURE() << c.Message;
        } catch (const EImageError& e) {
            EXPECT_STREQ(e.what(), c.Message);
        }
    }
    // Missing rows stay at the first colour.
    const TPicture partial = DecodeXpm(Text("\"2 2 2 1\"\n\"a c red\"\n\"b c blue\"\n\"bb\"\n"));
    // Pixel (1,0) lies in the one row given, "bb", so it is blue.
    EXPECT_EQ(PicturePixel(partial, 1, 0), Color32(0, 0, 255));
    EXPECT_EQ(PicturePixel(partial, 1, 1), Color32(255, 0, 0));
}

} // namespace
} // namespace vz
