// vistello-cli batch: converting a list of files into one folder on every core.

#include "imaging/files/FormatDispatcher.h"
#include "imaging/files/PngFormat.h"

#include "support/BitmapCompare.h"
#include "support/JpegMaker.h"
#include "support/TempFolder.h"
#include "unit/cli/RunCli.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace vz {
namespace {

namespace fs = std::filesystem;

using clitest::TRun;

// Each test gets its own temporary folder from folder_. SetUp creates in/sub for inputs and an
// empty out folder for results. The usage test relies on out starting empty and checks it is still
// empty after each run.
class BatchCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(Path("in/sub"));
        fs::create_directories(Path("out"));
    }

    // Path("") gives the folder itself, and its length is used to turn an absolute source path
    // back into a name relative to the folder.
    std::string Path(const std::string& name) const { return folder_ / name; }

    TRun Run(std::vector<std::string> args) const {
        return clitest::RunCli(std::move(args), Path("run"));
    }

    // A colour JPEG made by libjpeg, each one different.
    void WriteJpeg(const std::string& name, int width, int height, int seed) {
        // The seed moves every sample by seed * 50 and each channel c scales x by c + 1, so files
        // and channels differ. For example, seed 2 at x = 10, y = 1, c = 0 gives 10 + 3 + 100 =
        // 113.
        const test::TBytes bytes =
            test::TJpegMaker()
                .Size(width, height)
                .Colours(test::TJpegColours::Rgb)
                .Quality(90)
                .Sample([seed](int x, int y, int c) {
                    // The mask wraps large sums into a byte, so the 1600 by 1200 picture still
                    // gets valid samples.
                    return std::uint8_t((x * (c + 1) + y * 3 + seed * 50) & 0xFF);
                })
                .Make();
        // The temporary stream writes the raw bytes and is flushed and closed at the end of the
        // full expression, before the tool runs.
        std::ofstream(Path(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    // This uses EXPECT rather than ASSERT, so a file that fails to load is reported by name while
    // the test goes on with whatever bitmap was left.
    TBitmap32 Load(const std::string& name) const {
        TFormatDispatcher images;
        TBitmap32 bitmap;
        EXPECT_TRUE(LoadBitmap32(images, Path(name), bitmap)) << name;
        return bitmap;
    }

    test::TTempFolder folder_;
};

// The tool may finish files in any order, but each stdout line must follow the order of the FILE
// arguments.
TEST_F(BatchCommandTest, ConvertsEveryFileAndReportsThemInTheOrderGiven) {
    // The large file first, so that the workers finish the others before it.
    WriteJpeg("in/large.jpg", 1600, 1200, 1);
    WriteJpeg("in/a.jpg", 40, 30, 2);
    WriteJpeg("in/sub/b.JPG", 50, 20, 3);
    WriteJpeg("in/c.jpeg", 10, 70, 4);
    const std::vector<std::string> sources{Path("in/large.jpg"), Path("in/a.jpg"),
                                           Path("in/sub/b.JPG"), Path("in/c.jpeg")};
    // Only the base name is kept: the subfolder of b.JPG is dropped, and its upper-case extension
    // becomes the lower-case png given as EXT.
    const std::vector<std::string> targets{"large.png", "a.png", "b.png", "c.png"};
    std::vector<std::string> args{"batch", Path("out"), "png"};
    args.insert(args.end(), sources.begin(), sources.end());
    const TRun run = Run(args);
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    std::string expected;
    // The expected line for each file is "SOURCE -> OUTDIR/TARGET" followed by a newline.
    for (std::size_t i = 0; i < sources.size(); ++i)
        expected += sources[i] + " -> " + Path("out") + "/" + targets[i] + "\n";
    EXPECT_EQ(run.Out, expected);
    for (std::size_t i = 0; i < sources.size(); ++i) {
        SCOPED_TRACE(targets[i]);
        // The folder prefix is stripped because Load adds it again.
        const TBitmap32 source = Load(sources[i].substr(Path("").size()));
        const TBitmap32 written = Load("out/" + targets[i]);
        // The converted file must be pixel for pixel the same as the decoded source.
        EXPECT_EQ(test::FirstDifference(written, source), "");
    }
}

TEST_F(BatchCommandTest, ABrokenFileIsNamedAndTheOthersAreStillWritten) {
    WriteJpeg("in/a.jpg", 30, 20, 1);
    WriteJpeg("in/c.jpg", 20, 30, 2);
    const test::TBytes whole = test::TJpegMaker().Size(64, 64).Make();
    std::ofstream(Path("in/b.jpg"), std::ios::binary)
        .write(reinterpret_cast<const char*>(whole.data()), 40); // cut inside the headers
    const TRun run = Run({"batch", Path("out"), "bmp", Path("in/a.jpg"), Path("in/b.jpg"),
                          Path("in/missing.jpg"), Path("in/c.jpg")});
    // Read failures, whether a damaged file or a missing one, give exit code 1, not the usage or
    // format codes.
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find("Cannot read " + Path("in/b.jpg") + ": "), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("Cannot read " + Path("in/missing.jpg") + ": "), std::string::npos)
        << run.Err;
    // The summary counts both failures against the four files given.
    EXPECT_NE(run.Err.find("2 of 4 files could not be converted."), std::string::npos) << run.Err;
    // Stdout lists only the files that were converted, still in argument order.
    EXPECT_EQ(run.Out, Path("in/a.jpg") + " -> " + Path("out/a.bmp") + "\n" + Path("in/c.jpg") +
                           " -> " + Path("out/c.bmp") + "\n");
    EXPECT_EQ(Load("out/a.bmp").Width(), 30);
    EXPECT_EQ(Load("out/c.bmp").Width(), 20);
    // A failed source leaves no partial target behind.
    EXPECT_FALSE(fs::exists(Path("out/b.bmp")));
    EXPECT_FALSE(fs::exists(Path("out/missing.bmp")));
}

// Whatever the spelling of EXT (bare, with a dot, upper case or with "*."), the target gets the
// lower-case extension. The second source with the same base name gets " (2)" instead of
// overwriting the first.
TEST_F(BatchCommandTest, TargetsTakeTheFileNameWithTheExtensionAsTheFormatListSpellsIt) {
    WriteJpeg("in/photo.jpg", 8, 8, 1);
    WriteJpeg("in/sub/photo.jpg", 6, 6, 2);
    const struct {
        const char* Ext;
        const char* First;
        const char* Second;
    } cases[] = {
        {"png", "photo.png", "photo (2).png"},
        {".BMP", "photo.bmp", "photo (2).bmp"},
        {"*.tif", "photo.tif", "photo (2).tif"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Ext);
        // The folder is cleared for each case, so the count of two entries below holds for that
        // case alone.
        fs::remove_all(Path("out"));
        fs::create_directories(Path("out"));
        // An existing target is replaced.
        std::ofstream(Path("out/") + c.First) << "old";
        const TRun run =
            Run({"batch", Path("out"), c.Ext, Path("in/photo.jpg"), Path("in/sub/photo.jpg")});
        EXPECT_EQ(run.ExitCode, 0) << run.Err;
        EXPECT_EQ(Load(std::string("out/") + c.First).Width(), 8);
        EXPECT_EQ(Load(std::string("out/") + c.Second).Width(), 6);
        const auto written = fs::directory_iterator(Path("out"));
        // Exactly two entries means the existing file was overwritten in place and no temporary
        // file was left.
        EXPECT_EQ(std::distance(fs::begin(written), fs::end(written)), 2); // nothing left over
    }
}

TEST_F(BatchCommandTest, SaveOptionsAreTakenAsConvertTakesThem) {
    // One colour, which LZW packs well.
    const test::TBytes solid = test::TJpegMaker()
                                   .Size(64, 48)
                                   .Colours(test::TJpegColours::Rgb)
                                   .Sample(test::SolidSample({90, 140, 200}))
                                   .Make();
    std::ofstream(Path("in/p.jpg"), std::ios::binary)
        .write(reinterpret_cast<const char*>(solid.data()), std::streamsize(solid.size()));
    const TRun packed = Run({"batch", Path("out"), "tif", Path("in/p.jpg")});
    ASSERT_EQ(packed.ExitCode, 0) << packed.Err;
    const auto packedSize = fs::file_size(Path("out/p.tif"));
    // Save options come before OUTDIR, as with convert. The second run overwrites p.tif, which is
    // why the size of the first run was kept.
    const TRun plain = Run({"batch", "--tiff-compression=1", Path("out"), "tif", Path("in/p.jpg")});
    ASSERT_EQ(plain.ExitCode, 0) << plain.Err;
    // Uncompressed: at least three bytes a pixel, more than the default LZW file.
    EXPECT_GE(fs::file_size(Path("out/p.tif")), 64u * 48u * 3u);
    EXPECT_GT(fs::file_size(Path("out/p.tif")), packedSize);
}

TEST_F(BatchCommandTest, BadUsageAndUnknownFormatsConvertNothing) {
    WriteJpeg("in/p.jpg", 8, 8, 1);
    const struct {
        const char* Name;
        std::vector<std::string> Args;
        int ExitCode;
        const char* Message;
    } cases[] = {
        {"no files", {"batch", Path("out"), "png"}, 2, "batch needs OUTDIR, EXT and a FILE"},
        {"unknown option",
         {"batch", "--qualty=5", Path("out"), "png", Path("in/p.jpg")},
         2,
         "qualty"},
        {"not an extension", {"batch", Path("out"), "a/b", Path("in/p.jpg")}, 2, "EXT"},
        {"unknown extension",
         {"batch", Path("out"), "xyz", Path("in/p.jpg")},
         3,
         "Unsupported file format"},
        {"read-only extension",
         {"batch", Path("out"), "ppm", Path("in/p.jpg")},
         3,
         "Unsupported file format"},
        {"missing folder", {"batch", Path("nowhere"), "png", Path("in/p.jpg")}, 1, "not exists!"},
    };
    // Usage errors exit 2, unknown or read-only target formats exit 3, and a missing output folder
    // exits 1; the message is matched as a substring of stderr.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TRun run = Run(c.Args);
        EXPECT_EQ(run.ExitCode, c.ExitCode) << run.Err;
        EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
        // Every case must stop before writing anything into out.
        EXPECT_TRUE(fs::is_empty(Path("out")));
    }
}

} // namespace
} // namespace vz
