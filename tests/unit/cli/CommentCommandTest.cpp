// vistello-cli comment, run as the program it is.

#include "support/Bytes.h"
#include "support/JpegMaker.h"
#include "support/TempFolder.h"
#include "unit/cli/RunCli.h"

#include <gtest/gtest.h>

using namespace vz::test;

namespace {

// Runs vistello-cli with the words as its arguments, no shell in between.
vz::clitest::TRun RunCli(const std::vector<std::string>& words, const TTempFolder& folder) {
    return vz::clitest::RunCli(words, folder.File("run"));
}

} // namespace

TEST(CommentCommand, PrintsSetsAndRemovesTheComment) {
    TTempFolder folder;
    const std::string photo = folder.File("photo.jpg");
    // The photo's only text is the 0xFE marker segment "from the camera". The first read step must
    // print it back with a trailing newline.
    WriteBytes(photo, TJpegMaker().Marker(0xFE, "from the camera").Make());

    struct Step {
        std::vector<std::string> words;
        int exitCode;
        std::string out;
    };
    // The steps share one file and run in order, each read checking the write before it. A value
    // beginning with -- after --set is taken as text, --set=value may come before the path, and
    // --set with an empty string removes the comment, so the next read prints nothing.
    const Step steps[] = {
        {{"comment", photo}, 0, "from the camera\n"},
        {{"comment", photo, "--set", "--looks like an option"}, 0, ""},
        {{"comment", photo}, 0, "--looks like an option\n"},
        {{"comment", "--set=second", photo}, 0, ""},
        {{"comment", photo}, 0, "second\n"},
        {{"comment", photo, "--set", ""}, 0, ""},
        {{"comment", photo}, 0, ""},
    };
    for (const Step& step : steps) {
        // Traces the third word, which is the option or its value, or "read" for the two-word
        // reads. For the --set=second step the third word is the photo path.
        SCOPED_TRACE(step.words.size() > 2 ? step.words[2] : "read");
        // Each run gets the scratch path "run" inside this test's folder. The result carries the
        // exit code, stdout and stderr that the checks compare.
        const vz::clitest::TRun run = RunCli(step.words, folder);
        EXPECT_EQ(run.ExitCode, step.exitCode) << run.Err;
        EXPECT_EQ(run.Out, step.out);
    }
}

TEST(CommentCommand, ErrorsAndBadUsage) {
    TTempFolder folder;
    const std::string photo = folder.File("photo.jpg");
    WriteBytes(photo, TJpegMaker().Make());
    const std::string broken = folder.File("broken.jpg");
    // Five bytes that the command must reject, whether reading or setting the comment.
    WriteBytes(broken, TBytes{0xFF, 0xD8, 0x00, 0x01, 0x02});

    struct Case {
        std::vector<std::string> words;
        int exitCode;
        std::string errPart;
    };
    // Exit code 1 marks a file that cannot be read or written, and 2 marks bad usage. errPart need
    // only appear somewhere in stderr.
    const Case cases[] = {
        {{"comment", broken, "--set", "x"},
         1,
         broken + " is not a valid JPG file, or unknown JPG format"},
        {{"comment", broken}, 1, "not a valid JPG file"},
        {{"comment", folder.File("missing.jpg")}, 1, "missing.jpg"},
        {{"comment"}, 2, "Too few arguments"},
        {{"comment", photo, "--set"}, 2, "--set needs the comment text"},
        {{"comment", photo, "other.jpg"}, 2, "Unexpected argument"},
        {{"comment", photo, "--sett=x"}, 2, "Unknown option"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.back());
        const vz::clitest::TRun run = RunCli(c.words, folder);
        EXPECT_EQ(run.ExitCode, c.exitCode);
        EXPECT_NE(run.Err.find(c.errPart), std::string::npos) << run.Err;
    }
    // A failed --set must leave the rejected file byte for byte as it was.
    EXPECT_EQ(ReadBytes(broken), (TBytes{0xFF, 0xD8, 0x00, 0x01, 0x02}));
}
