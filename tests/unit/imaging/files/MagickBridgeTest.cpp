/*
 * Tests the bridge that reads and writes pictures through ImageMagick coders, each named by the
 * caller. It covers Targa row order in both directions, the decoded format for each TMagickDepth
 * choice, files read back by netpbm tools and GraphicsMagick, GIF reduction to a palette, and
 * refusal of mismatched coders and empty input. It also covers damaged headers, which must give an
 * error or at most a small picture. Helpers run outside programs on byte buffers and build
 * pictures that use only a few colours.
 */
#include "imaging/files/MagickBridge.h"

#include "imaging/core/ImageError.h"
#include "unit/imaging/files/FormatTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace vz {
namespace {

using test::OpaquePixelsOf;
using test::PixelsOf;
using test::Ppm;

// The program gets the input bytes and its output is returned; a nonzero exit code is recorded as
// a failure that names the program.
TBytes RunTool(const std::vector<std::string>& argv, const TBytes& input) {
    int exitCode = 0;
    TBytes out = test::RunProgram(argv, input, exitCode);
    EXPECT_EQ(exitCode, 0) << argv[0];
    return out;
}

// The colour index is (i * 7 + i / width) % colors, so at most colors distinct pixels appear. For
// width 9 with 12 colours, i = 10 gives index 11, which becomes the bytes 55, 222 and 121.
TPicture FewColors(int width, int height, int colors) {
    TPicture picture;
    picture.SetSize(TPixelFormat::Bit24, width, height);
    for (int i = 0; i < width * height; ++i) {
        const int c = (i * 7 + i / width) % colors;
        picture.Data[3 * i] = std::uint8_t(c * 5);
        picture.Data[3 * i + 1] = std::uint8_t(255 - c * 3);
        picture.Data[3 * i + 2] = std::uint8_t(c * 11);
    }
    return picture;
}

// ImageMagick 6.9 stores Targa rows top first under a header that says bottom
// first, and reads bottom-first files upside down. Both are corrected here.
TEST(MagickBridgeTest, TargaRowsAgreeWithOtherPrograms) {
    const TPicture picture = test::MakeTestPicture(7, 5);
    const TBytes ours = EncodeWithMagick(picture, "TGA");
    // In the Targa header, byte 17's bits 4 and 5 give the origin, and 0x20 means the rows start
    // at the top.
    EXPECT_EQ(ours[17] & 0x30, 0x20); // rows start at the top, and the header says so
    // Two independent readers must see the same pixels, which confirms that the header and the row
    // order agree.
    EXPECT_EQ(OpaquePixelsOf(test::ProgramRead({"tgatoppm"}, ours)), OpaquePixelsOf(picture));
    EXPECT_EQ(OpaquePixelsOf(test::ProgramRead({"gm", "convert", "TGA:-", "PPM:-"}, ours)),
              OpaquePixelsOf(picture));

    const TPicture alpha = test::MakeTestPicture(6, 4, TPixelFormat::Bit32);
    const TBytes withAlpha = EncodeWithMagick(alpha, "TGA");
    // Header byte 16 is the pixel depth, so a 32-bit file shows that alpha was written.
    EXPECT_EQ(withAlpha[16], 32);
    const TPicture back = DecodeWithMagick(withAlpha, "TGA", TMagickDepth::Stored);
    EXPECT_EQ(back.PixelFormat, TPixelFormat::Bit32);
    EXPECT_EQ(PixelsOf(back), PixelsOf(alpha));

    // The pamtotga variants cover compressed and uncompressed files, with and without -rgb.
    for (const std::vector<std::string>& argv :
         {std::vector<std::string>{"pamtotga", "-rgb", "-norle"},
          {"pamtotga", "-rgb"},
          {"pamtotga"},
          {"pamtotga", "-norle"}}) {
        SCOPED_TRACE(argv.back());
        // The cases without -rgb use a 12-colour picture, so the tool can choose a colour-mapped
        // file.
        const TPicture source =
            argv.size() == 1 || argv[1] == "-norle" ? FewColors(9, 6, 12) : picture;
        const TPicture read =
            DecodeWithMagick(RunTool(argv, Ppm(source)), "TGA", TMagickDepth::Stored);
        EXPECT_EQ(OpaquePixelsOf(read), OpaquePixelsOf(source));
    }
}

TEST(MagickBridgeTest, StoredDepthOfWhatIsRead) {
    const TPicture rgb = test::MakeTestPicture(8, 6);
    const struct {
        const char* Name;
        TBytes File;
        const char* Coder;
        TMagickDepth Depth;
        TPixelFormat Format;
    } cases[] = {
        {"grey SGI", test::Convert(rgb, {"-type", "Grayscale"}, "SGI"), "SGI", TMagickDepth::Stored,
         TPixelFormat::Bit8},
        {"RGB SGI", test::Convert(rgb, {}, "SGI"), "SGI", TMagickDepth::Stored,
         TPixelFormat::Bit24},
        {"RGBA SGI", test::PeerWrite(test::MakeTestPicture(8, 6, TPixelFormat::Bit32), "SGI"),
         "SGI", TMagickDepth::Stored, TPixelFormat::Bit32},
        {"RGBA SGI without alpha",
         test::PeerWrite(test::MakeTestPicture(8, 6, TPixelFormat::Bit32), "SGI"), "SGI",
         TMagickDepth::WithoutAlpha, TPixelFormat::Bit24},
        {"PBM", RunTool({"ppmtopgm"}, Ppm(rgb)), "PNM", TMagickDepth::Stored, TPixelFormat::Bit8},
        {"bilevel PBM", RunTool({"pgmtopbm"}, RunTool({"ppmtopgm"}, Ppm(rgb))), "PNM",
         TMagickDepth::Stored, TPixelFormat::Bit1},
        {"8-bit PCX", test::Convert(FewColors(8, 6, 20), {"-colors", "20"}, "PCX"), "PCX",
         TMagickDepth::Stored, TPixelFormat::Bit8},
        {"palette Sun raster", RunTool({"pnmtorast"}, Ppm(FewColors(8, 6, 20))), "SUN",
         TMagickDepth::Stored, TPixelFormat::Bit8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The picture format must follow the case's depth choice. WithoutAlpha gives 24 bit even
        // from an RGBA file.
        const TPicture picture = DecodeWithMagick(c.File, c.Coder, c.Depth);
        EXPECT_EQ(picture.PixelFormat, c.Format);
        // The pixels must match what the peer reader gets from the same bytes and coder.
        EXPECT_EQ(OpaquePixelsOf(picture), OpaquePixelsOf(test::PeerRead(c.File, c.Coder)));
    }
}

TEST(MagickBridgeTest, WrittenFilesReadBackByTwoPrograms) {
    const TPicture picture = test::MakeTestPicture(11, 7);
    const struct {
        const char* Coder;
        std::vector<std::string> Peer;
    } cases[] = {
        {"PCX", {"pcxtoppm"}},
        {"SUN", {"rasttopnm"}},
        {"MNG", {"gm", "convert", "MNG:-", "PPM:-"}},
        {"TGA", {"tgatoppm"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Coder);
        const TBytes file = EncodeWithMagick(picture, c.Coder);
        // Each written file must be read correctly both by the peer with the same coder and by a
        // separate program.
        EXPECT_EQ(OpaquePixelsOf(test::PeerRead(file, c.Coder)), OpaquePixelsOf(picture));
        EXPECT_EQ(OpaquePixelsOf(test::ProgramRead(c.Peer, file)), OpaquePixelsOf(picture));
    }
    // A 32-bit Sun raster keeps its alpha.
    const TPicture alpha = test::MakeTestPicture(5, 3, TPixelFormat::Bit32);
    EXPECT_EQ(
        PixelsOf(DecodeWithMagick(EncodeWithMagick(alpha, "SUN"), "SUN", TMagickDepth::Stored)),
        PixelsOf(alpha));
}

TEST(MagickBridgeTest, GifIsReducedToAPaletteWithDithering) {
    // Few colours come back exactly; many are reduced to at most 256.
    const TPicture few = FewColors(16, 9, 40);
    const TBytes small = EncodeWithMagick(few, "GIF");
    EXPECT_EQ(OpaquePixelsOf(test::ProgramRead({"giftopnm"}, small)), OpaquePixelsOf(few));

    TPicture gradient;
    gradient.SetSize(TPixelFormat::Bit24, 64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            std::uint8_t* p = gradient.ScanLine(y) + 3 * x;
            p[0] = std::uint8_t(x * 4), p[1] = std::uint8_t(y * 4),
            p[2] = std::uint8_t((x + y) * 2);
        }
    // The gradient has more than 256 colours, so the GIF must reduce it to at most 256.
    const TPicture back = test::ProgramRead({"giftopnm"}, EncodeWithMagick(gradient, "GIF"));
    const std::vector<std::uint32_t> pixels = PixelsOf(back);
    EXPECT_LE(std::set<std::uint32_t>(pixels.begin(), pixels.end()).size(), 256u);
    // Floyd-Steinberg keeps the average colour of every 8 x 8 block close.
    for (int by = 0; by < 64; by += 8)
        for (int bx = 0; bx < 64; bx += 8) {
            // Only red is summed: sum[0] is from the GIF read back and sum[1] is from the source.
            long sum[2] = {0, 0};
            for (int y = by; y < by + 8; ++y)
                for (int x = bx; x < bx + 8; ++x) {
                    sum[0] += RedOf(PicturePixel(back, x, y));
                    sum[1] += RedOf(PicturePixel(gradient, x, y));
                }
            // The average red of each 8 x 8 block may differ by at most 4 levels.
            EXPECT_NEAR(sum[0] / 64.0, sum[1] / 64.0, 4.0) << bx << "," << by;
        }
}

TEST(MagickBridgeTest, TheCoderIsNeverGuessed) {
    const TBytes png = test::PeerWrite(test::MakeTestPicture(4, 4), "PNG");
    // The PNG bytes are handed to each coder in turn, and each must refuse them instead of
    // detecting PNG.
    for (const char* coder : {"PCX", "TGA", "SUN", "SGI", "PSD", "RLA", "CUT", "PCD", "PNM"}) {
        SCOPED_TRACE(coder);
        EXPECT_THROW(DecodeWithMagick(png, coder, TMagickDepth::Stored), EImageError);
    }
    try {
        DecodeWithMagick({}, "PCX", TMagickDepth::Stored);
        ADD_FAILURE();
    } catch (const EImageError& e) {
        // Empty input gives an exact message that names the coder.
        EXPECT_STREQ(e.what(), "PCX image: the file is empty");
    }
}

TEST(MagickBridgeTest, HostileFilesGiveErrors) {
    TBytes pcx = EncodeWithMagick(test::MakeTestPicture(40, 30), "PCX");
    TBytes lying = pcx;
    // The PCX x-maximum field is little-endian at bytes 8 and 9.
    lying[8] = 0xFF, lying[9] = 0x7F; // x max 32767
    TBytes sun = EncodeWithMagick(test::MakeTestPicture(4, 4), "SUN");
    // The Sun raster width is big-endian at bytes 4 to 7.
    sun[4] = 0x7F, sun[5] = sun[6] = sun[7] = 0xFF; // width 2^31 - 1
    // The inputs are a PCX cut to 100 bytes, a PCX with a false size, a Sun raster with a huge
    // width, and a PCX cut to 10 bytes.
    for (const TBytes& file : {TBytes(pcx.begin(), pcx.begin() + 100), lying, sun,
                               TBytes(pcx.begin(), pcx.begin() + 10)}) {
        try {
            const TPicture picture =
                DecodeWithMagick(file, file == sun ? "SUN" : "PCX", TMagickDepth::Stored);
            // If no error is raised, the result may be no larger than the 40 x 30 source.
            EXPECT_LE(std::size_t(picture.Width) * picture.Height,
                      40u * 30); // a partial picture at most
        } catch (const EImageError& e) {
            EXPECT_NE(std::string(e.what()), "");
        }
    }
}

} // namespace
} // namespace vz
