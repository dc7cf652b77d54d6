// Runs the built vistello-cli and checks its output, files and exit codes.

#include "imaging/files/BmpFormat.h"
#include "imaging/files/FormatDispatcher.h"
#include "imaging/files/JpegFormat.h"
#include "imaging/files/PngFormat.h"

#include "support/Bytes.h"
#include "support/JpegMaker.h"
#include "support/TempFolder.h"
#include "unit/cli/RunCli.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gif_lib.h>
#include <tiffio.h>

extern char** environ;

namespace vz {
namespace {

namespace fs = std::filesystem;

using clitest::Slurp;
using clitest::TRun;

// The tests run the built tool on files in a fresh temporary folder and read the results back with
// the same dispatcher the tool uses.
class CliTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return folder_ / name; }

    // Runs vistello-cli with the arguments, without a shell.
    TRun Run(std::vector<std::string> args) const {
        // The folder itself is given as the second argument to RunCli, and every file argument is
        // built with Path.
        return clitest::RunCli(std::move(args), Path(""));
    }

    // The file as the document sees it.
    TBitmap32 Load(const std::string& name) const {
        TFormatDispatcher images;
        TBitmap32 bitmap;
        EXPECT_TRUE(LoadBitmap32(images, Path(name), bitmap));
        return bitmap;
    }

    test::TTempFolder folder_;
};

// A picture with every alpha value class: transparent, partial, opaque.
TPicture AlphaPicture() {
    // The picture is 9 by 7 with 32-bit pixels and four bytes per pixel in scan line order.
    TPicture picture;
    picture.SetSize(TPixelFormat::Bit32, 9, 7);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x) {
            std::uint8_t* p = picture.ScanLine(y) + 4 * x;
            p[0] = std::uint8_t(x * 28), p[1] = std::uint8_t(y * 40),
            p[2] = std::uint8_t(200 - x * 9);
            // Column 0 is fully transparent, column 8 is opaque, and the columns between get x *
            // 30 (30 to 210, so x = 4 gives 120).
            p[3] = std::uint8_t(x == 0 ? 0 : x == 8 ? 255 : x * 30);
        }
    return picture;
}

// This builds the exact five lines that info prints, each ending in a newline.
std::string InfoText(int read, int write, const std::string& depth, int w, int h) {
    return "read_kind: " + std::to_string(read) + "\nwrite_kind: " + std::to_string(write) +
           "\ndepth: " + depth + "\nwidth: " + std::to_string(w) +
           "\nheight: " + std::to_string(h) + "\n";
}

TEST_F(CliTest, InfoPrintsKindsDepthAndSize) {
    WritePng(Path("a.png"), AlphaPicture());
    const TRun run = Run({"info", Path("a.png")});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, InfoText(8, 5, "32 bit True Colors", 9, 7));
    EXPECT_EQ(run.Err, "");
}

// Each lossless target must report its own read and write kinds, and converting it back to PNG
// must give the original pixels including alpha.
TEST_F(CliTest, LosslessFormatsRoundTripWithAlpha) {
    WritePng(Path("source.png"), AlphaPicture());
    const TBitmap32 original = Load("source.png");
    const struct {
        const char* Name;
        int Read, Write;
    } formats[] = {
        {"x.bmp", 2, 2}, {"x.dib", 2, 2}, {"x.tif", 4, 6}, {"x.tiff", 4, 6}, {"x.png", 8, 5}};
    for (const auto& f : formats) {
        SCOPED_TRACE(f.Name);
        ASSERT_EQ(Run({"convert", Path("source.png"), Path(f.Name)}).ExitCode, 0);
        EXPECT_EQ(Run({"info", Path(f.Name)}).Out,
                  InfoText(f.Read, f.Write, "32 bit True Colors", 9, 7));
        ASSERT_EQ(Run({"convert", Path(f.Name), Path("back.png")}).ExitCode, 0);
        EXPECT_TRUE(Load("back.png") == original);
    }
}

// A save through a symbolic link replaces the file the link ends at, whichever
// writer makes it: the link stays a link, the file keeps its permissions, and no
// temporary file is left beside it.
TEST_F(CliTest, ConvertThroughALinkKeepsTheLinkAndReplacesItsTarget) {
    WritePng(Path("a.png"), AlphaPicture());
    const TBitmap32 original = Load("a.png");
    fs::create_directory(Path("real"));
    const struct {
        std::string Name;
        bool Lossless;
    } formats[] = {
        {"x.png", true}, {"x.bmp", true}, {"x.tif", true}, {"x.ada", false}, {"x.jpg", false}};
    for (const auto& f : formats) {
        SCOPED_TRACE(f.Name);
        // The link holds the relative path "real/NAME", which resolves against the folder that
        // holds the link.
        const std::string real = "real/" + f.Name;
        std::ofstream(Path(real)) << "old";
        // The target starts with the contents "old" and mode 0640, so the test can see that the
        // save replaced the contents but kept the permissions.
        fs::permissions(Path(real), fs::perms(0640));
        fs::create_symlink(real, Path(f.Name));
        ASSERT_EQ(Run({"convert", Path("a.png"), Path(f.Name)}).ExitCode, 0);
        EXPECT_TRUE(fs::is_symlink(Path(f.Name)));
        EXPECT_EQ(fs::status(Path(real)).permissions(), fs::perms(0640));
        const TBitmap32 back = Load(real);
        EXPECT_EQ(back.Width(), 9);
        EXPECT_EQ(back.Height(), 7);
        // Lossy formats are checked for size only.
        if (f.Lossless) {
            EXPECT_TRUE(back == original);
        }
    }
    // Five entries, one per format, means no writer left a temporary file beside its target.
    EXPECT_EQ(std::distance(fs::directory_iterator(Path("real")), {}), std::ssize(formats));
}

TEST_F(CliTest, TiffOptionsChooseCompressionAndAlpha) {
    WritePng(Path("source.png"), AlphaPicture());
    // The compression value given on the command line must be the one stored in the TIFF tag, and
    // --tiff-alpha=0 must drop the alpha sample.
    ASSERT_EQ(Run({"convert", Path("source.png"), Path("a.tif"), "--tiff-compression=32773",
                   "--tiff-alpha=0"})
                  .ExitCode,
              0);
    TIFF* tiff = TIFFOpen(Path("a.tif").c_str(), "r");
    ASSERT_NE(tiff, nullptr);
    std::uint16_t samples = 0, compression = 0;
    TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetField(tiff, TIFFTAG_COMPRESSION, &compression);
    TIFFClose(tiff);
    // Three samples per pixel means colour only, with no alpha.
    EXPECT_EQ(samples, 3);
    EXPECT_EQ(compression, 32773);
    const TBitmap32 loaded = Load("a.tif");
    const TBitmap32 original = Load("source.png");
    // 63 is 9 * 7 pixels. Colour must come back unchanged, with the alpha in the top byte forced
    // to 0xFF.
    for (int i = 0; i < 63; ++i)
        EXPECT_EQ(loaded.Bits()[i], original.Bits()[i] | 0xFF000000u);
}

TEST_F(CliTest, JpegQualityAndProgressiveReachTheFile) {
    WritePng(Path("source.png"), AlphaPicture());
    ASSERT_EQ(Run({"convert", Path("source.png"), Path("fine.jpg"), "--quality=100"}).ExitCode, 0);
    ASSERT_EQ(
        Run({"convert", Path("source.png"), Path("coarse.jpeg"), "--quality=5", "--progressive=1"})
            .ExitCode,
        0);
    // Quality 5 must give a smaller file than quality 100 for the same picture.
    EXPECT_LT(fs::file_size(Path("coarse.jpeg")), fs::file_size(Path("fine.jpg")));
    const std::string progressive = Slurp(Path("coarse.jpeg"));
    // 0xFF 0xC2 is the JPEG SOF2 marker that starts a progressive frame, so it must appear only in
    // the progressive file.
    EXPECT_NE(progressive.find("\xFF\xC2"), std::string::npos);
    EXPECT_EQ(Slurp(Path("fine.jpg")).find("\xFF\xC2"), std::string::npos);
    // A JPEG reports 24-bit depth even though the source had alpha.
    EXPECT_EQ(Run({"info", Path("fine.jpg")}).Out, InfoText(3, 3, "24 bit True Colors", 9, 7));
    // The default quality is the dialog's 90.
    ASSERT_EQ(Run({"convert", Path("source.png"), Path("default.jfif")}).ExitCode, 0);
    TFormatDispatcher images;
    images.SetBitmap(Load("source.png"));
    // Without --quality the output must match, byte for byte, an encode of the same picture at
    // quality 90, not progressive.
    EXPECT_EQ(Slurp(Path("default.jfif")), [&] {
        const std::vector<std::uint8_t> b = EncodeJpeg(images.Picture, 90, false);
        return std::string(b.begin(), b.end());
    }());
    // JPEG drops alpha: the loaded picture is opaque.
    const TBitmap32 loaded = Load("fine.jpg");
    EXPECT_EQ(AlphaOf(loaded.Pixel(0, 0)), 255u);
}

TEST_F(CliTest, LabelsKeepTheDepthTheFileHad) {
    // 1-bit BMP, greyscale JPEG and a GIF, all written by other code than ours.
    TPicture mono;
    // The 1-bit picture has a two-entry palette of black and white and is written with WriteBmp.
    mono.SetSize(TPixelFormat::Bit1, 10, 3);
    mono.Palette = {0xFF000000u, 0xFFFFFFFFu};
    WriteBmp(Path("mono.bmp"), mono);

    // No Colours call is made here, unlike the colour JPEGs built elsewhere, and info reports this
    // file as "8 bit Pal Colors".
    test::WriteBytes(Path("grey.jpg"),
                     test::TJpegMaker()
                         .Size(8, 2)
                         .Sample([](int x, int, int) { return std::uint8_t(x * 30); })
                         .Make());

    int error = 0;
    // This writes a 4 by 2 GIF with giflib: a two-colour map of red and blue, and two lines of
    // indices 0, 1, 0, 1.
    GifFileType* gif = EGifOpenFileName(Path("anim.gif").c_str(), false, &error);
    GifColorType colours[2] = {{255, 0, 0}, {0, 0, 255}};
    ColorMapObject* map = GifMakeMapObject(2, colours);
    EGifPutScreenDesc(gif, 4, 2, 1, 0, map);
    GifPixelType line[4] = {0, 1, 0, 1};
    EGifPutImageDesc(gif, 0, 0, 4, 2, false, nullptr);
    EGifPutLine(gif, line, 4);
    EGifPutLine(gif, line, 4);
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);

    EXPECT_EQ(Run({"info", Path("mono.bmp")}).Out, InfoText(2, 2, "1 bit Black && White", 10, 3));
    EXPECT_EQ(Run({"info", Path("grey.jpg")}).Out, InfoText(3, 3, "8 bit Pal Colors", 8, 2));
    EXPECT_EQ(Run({"info", Path("anim.gif")}).Out, InfoText(5, 7, "8 bit Pal Colors", 4, 2));
    ASSERT_EQ(Run({"convert", Path("anim.gif"), Path("anim.png")}).ExitCode, 0);
    // After conversion the GIF's palette picture is stored as 32-bit true colour.
    EXPECT_EQ(Run({"info", Path("anim.png")}).Out, InfoText(8, 5, "32 bit True Colors", 4, 2));
    const TBitmap32 fromGif = Load("anim.png");
    // Index 0 maps to red and index 1 to blue, with alpha 0xFF in the top byte and red in the next
    // byte.
    EXPECT_EQ(fromGif.Pixel(0, 1), 0xFFFF0000u);
    EXPECT_EQ(fromGif.Pixel(3, 1), 0xFF0000FFu);
}

TEST_F(CliTest, BadInputExitsOneWithTheReadersMessage) {
    WritePng(Path("real.png"), AlphaPicture());
    // PNG contents under a .jpg name reach the JPEG reader, whose message about the missing
    // start-of-image marker is expected.
    fs::copy_file(Path("real.png"), Path("png-named.jpg"));
    std::ofstream(Path("empty.gif")).close();
    const std::string png = Slurp(Path("real.png"));
    std::ofstream(Path("cut.png"), std::ios::binary) << png.substr(0, png.size() / 2);
    // The existing target must survive a convert whose source cannot be read.
    std::ofstream(Path("keep.bmp"), std::ios::binary) << "precious";
    const struct {
        std::vector<std::string> Args;
        std::string Err;
    } cases[] = {
        {{"info", Path("png-named.jpg")}, "Invalid JPEG file: missing start-of-image marker\n"},
        {{"info", Path("empty.gif")}, "Invalid GIF file: the file is empty\n"},
        {{"info", Path("cut.png")}, "Invalid PNG file: the file is truncated\n"},
        {{"info", Path("missing.tif")},
         "Cannot open file \"" + Path("missing.tif") + "\": No such file or directory\n"},
        {{"convert", Path("cut.png"), Path("keep.bmp")},
         "Invalid PNG file: the file is truncated\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args[1]);
        const TRun run = Run(c.Args);
        EXPECT_EQ(run.ExitCode, 1);
        // stderr must equal the reader's message exactly, and stdout must stay empty.
        EXPECT_EQ(run.Err, c.Err);
        EXPECT_EQ(run.Out, "");
    }
    EXPECT_EQ(Slurp(Path("keep.bmp")), "precious");
}

TEST_F(CliTest, UnsupportedFormatsExitThree) {
    WritePng(Path("a.png"), AlphaPicture());
    std::ofstream(Path("notes.txt")) << "text";
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"info", Path("notes.txt")},
                                               {"info", Path("noextension")},
                                               {"convert", Path("a.png"), Path("out.xyz")},
                                               {"convert", Path("a.png"), Path("out.pcd")},
                                               {"convert", Path("a.png"), Path("out.pbm")}}) {
        SCOPED_TRACE(args.back());
        const TRun run = Run(args);
        // This covers extensions the tool does not know and extensions it does not write; all of
        // them exit 3 with the same single line.
        EXPECT_EQ(run.ExitCode, 3);
        EXPECT_EQ(run.Err, "Unsupported file format\n");
    }
    // A rejected target format must not create the file.
    EXPECT_FALSE(fs::exists(Path("out.xyz")));
}

TEST_F(CliTest, BadUsageExitsTwo) {
    WritePng(Path("a.png"), AlphaPicture());
    const std::string in = Path("a.png"), out = Path("b.jpg");
    const struct {
        std::vector<std::string> Args;
        const char* Message;
    } cases[] = {
        {{}, "no command given"},
        {{"paint", in}, "unknown command \"paint\""},
        {{"info"}, "Too few arguments"},
        {{"info", in, in}, "Unexpected argument"},
        {{"convert", in}, "Too few arguments"},
        {{"convert", in, out, "--quality=101"}, "--quality must be in 0..100"},
        {{"convert", in, out, "--quality=high"}, "--quality is not a number: high"},
        {{"convert", in, out, "--progressive=2"}, "--progressive must be one of 0|1"},
        {{"convert", in, out, "--tiff-compression=7"},
         "--tiff-compression must be one of 1|5|32773|32946|8"},
        {{"convert", in, out, "--ada-model=8"}, "--ada-model must be in 1..7"},
        {{"convert", in, out, "--ada-codec=1"}, "--ada-codec must be one of 2|3|4|5"},
        {{"convert", in, out, "--ada-channel=24"}, "--ada-channel must be one of 8|16|32"},
        {{"convert", in, out, "--colour=red"}, "Unknown option --colour"},
        {{"convert", in, out, "--quality"}, "needs the form --name=value"},
        {{"info", in, "--quality=5"}, "Unknown option --quality"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Message);
        const TRun run = Run(c.Args);
        // Every usage error exits 2, and stderr holds both the specific message and the usage
        // text.
        EXPECT_EQ(run.ExitCode, 2);
        EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
        EXPECT_NE(run.Err.find("Usage: vistello-cli"), std::string::npos);
    }
    // None of the rejected convert calls may create the output file.
    EXPECT_FALSE(fs::exists(out));
    // Every documented option is accepted.
    const TRun all = Run({"convert", in, Path("c.tif"), "--ada-model=3", "--ada-codec=3",
                          "--ada-channel=16", "--ada-alpha=0", "--quality=0", "--progressive=1",
                          "--tiff-compression=8", "--tiff-alpha=1", "--j2k-rate=0.5"});
    EXPECT_EQ(all.ExitCode, 0) << all.Err;
}

} // namespace
} // namespace vz
