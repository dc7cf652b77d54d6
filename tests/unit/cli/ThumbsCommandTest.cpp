// vistello-cli thumbs, run as the program it is.

#include "imaging/files/FormatDispatcher.h"
#include "imaging/files/JpegFormat.h"
#include "unit/cli/RunCli.h"
#include "unit/imaging/files/RegistryTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vz {
namespace {

using test::TTempFolder;

// Runs vistello-cli with the words as its arguments, no shell in between.
clitest::TRun RunCli(const std::vector<std::string>& words, const TTempFolder& scratch) {
    // Every run reuses scratch/run.out and scratch/run.err, so each run's output replaces the
    // previous one.
    return clitest::RunCli(words, scratch / "run");
}

// Of the files below, notes and readme.txt are never counted, and broken.png is the only failure,
// so the expected line fixes how many of the other five are taken. The failure must be named on
// standard error, while standard output carries only the totals.
TEST(ThumbsCommand, CountsTheThumbnailsOfTheAlbumFilesAndNamesTheFailures) {
    TTempFolder scratch;
    const std::string pictures = scratch / "pictures";
    std::filesystem::create_directories(pictures + "/sub");
    // One 400x300 JPEG is encoded once and written under four names, including an upper-case
    // extension, a hidden name and one in a subfolder.
    const test::TByteVector jpeg = EncodeJpeg(TBitmap32(400, 300, 0xFF405060), 85, false);
    for (const char* name : {"a.jpg", "b.JPEG", ".hidden.jpg", "sub/inside.jpg"})
        test::WriteBytes(pictures + "/" + name, jpeg);
    TFormatDispatcher png;
    // Half-transparent red, so c.png is a PNG carrying alpha.
    png.SetBitmap(TBitmap32(20, 10, 0x80FF0000));
    ASSERT_TRUE(png.SaveImage(pictures + "/c.png"));
    test::WriteBytes(pictures + "/broken.png", {'n', 'o', 'p', 'e'});
    test::WriteBytes(pictures + "/notes", {'n', 'o', 't', 'e', 's'}); // not an album file
    test::WriteBytes(pictures + "/readme.txt", {'t'});                // neither

    const clitest::TRun run = RunCli({"thumbs", pictures, "130"}, scratch);
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, "4 thumbnails, 1 failed\n");
    EXPECT_NE(run.Err.find("broken.png"), std::string::npos) << run.Err;

    std::filesystem::create_directories(scratch / "empty");
    // An empty folder is no error: the exit code is 0 and both counts are zero, with 25 accepted
    // as a size.
    const clitest::TRun empty = RunCli({"thumbs", scratch / "empty", "25"}, scratch);
    EXPECT_EQ(empty.ExitCode, 0) << empty.Err;
    EXPECT_EQ(empty.Out, "0 thumbnails, 0 failed\n");
}

// A missing folder and a plain file both exit with 1 and name the problem. Sizes 24 and 501 and
// the word big exit with 2 and mention SIZE, and leaving the size out prints the usage. No case
// writes anything to standard output.
TEST(ThumbsCommand, BadFolderAndBadSize) {
    TTempFolder scratch;
    struct TCase {
        std::vector<std::string> Words;
        int ExitCode;
        const char* ErrPart;
    };
    const std::string missing = scratch / "missing";
    const std::string file = scratch / "file.jpg";
    test::WriteBytes(file, {'x'});
    const TCase cases[] = {
        {{"thumbs", missing, "130"}, 1, "missing"},
        {{"thumbs", file, "130"}, 1, "not a folder"},
        {{"thumbs", scratch.Path(), "24"}, 2, "SIZE"},
        {{"thumbs", scratch.Path(), "501"}, 2, "SIZE"},
        {{"thumbs", scratch.Path(), "big"}, 2, "SIZE"},
        {{"thumbs", scratch.Path()}, 2, "Usage"},
    };
    for (const TCase& c : cases) {
        const clitest::TRun run = RunCli(c.Words, scratch);
        // The last word tells which case failed.
        EXPECT_EQ(run.ExitCode, c.ExitCode) << c.Words.back() << ": " << run.Err;
        EXPECT_NE(run.Err.find(c.ErrPart), std::string::npos) << c.Words.back() << ": " << run.Err;
        EXPECT_EQ(run.Out, "") << c.Words.back();
    }
}

} // namespace
} // namespace vz
