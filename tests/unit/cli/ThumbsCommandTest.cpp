// vistello-cli thumbs, run as the program it is.

#include "imaging/files/Images.h"
#include "imaging/files/JpegFormat.h"
#include "unit/imaging/files/RegistryTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace vz {
namespace {

using test::TScratchFolder;

struct TRun {
    int ExitCode = -1;
    std::string Out;
    std::string Err;
};

// Runs vistello-cli with the words as its arguments, no shell in between.
TRun RunCli(const std::vector<std::string>& words, const TScratchFolder& scratch) {
    const char* binDir = std::getenv("VZ_BIN_DIR");
    const std::string program = std::string(binDir != nullptr ? binDir : ".") + "/vistello-cli";
    const std::string outName = scratch / "stdout.txt", errName = scratch / "stderr.txt";
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::freopen(outName.c_str(), "w", stdout);
        std::freopen(errName.c_str(), "w", stderr);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& w : words)
            argv.push_back(const_cast<char*>(w.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        std::_Exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    TRun run;
    run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const test::TByteVector out = test::LoadFile(outName), err = test::LoadFile(errName);
    run.Out.assign(out.begin(), out.end());
    run.Err.assign(err.begin(), err.end());
    return run;
}

TEST(ThumbsCommand, CountsTheThumbnailsOfTheAlbumFilesAndNamesTheFailures) {
    TScratchFolder scratch;
    const std::string pictures = scratch / "pictures";
    std::filesystem::create_directories(pictures + "/sub");
    const test::TByteVector jpeg = EncodeJpeg(TBitmap32(400, 300, 0xFF405060), 85, false);
    for (const char* name : {"a.jpg", "b.JPEG", ".hidden.jpg", "sub/inside.jpg"})
        test::SaveFile(pictures + "/" + name, jpeg);
    TImages png;
    png.SetBitmap(TBitmap32(20, 10, 0x80FF0000));
    ASSERT_TRUE(png.SaveImage(pictures + "/c.png"));
    test::SaveFile(pictures + "/broken.png", {'n', 'o', 'p', 'e'});
    test::SaveFile(pictures + "/notes", {'n', 'o', 't', 'e', 's'}); // not an album file
    test::SaveFile(pictures + "/readme.txt", {'t'});                // neither

    const TRun run = RunCli({"thumbs", pictures, "130"}, scratch);
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, "4 thumbnails, 1 failed\n");
    EXPECT_NE(run.Err.find("broken.png"), std::string::npos) << run.Err;

    std::filesystem::create_directories(scratch / "empty");
    const TRun empty = RunCli({"thumbs", scratch / "empty", "25"}, scratch);
    EXPECT_EQ(empty.ExitCode, 0) << empty.Err;
    EXPECT_EQ(empty.Out, "0 thumbnails, 0 failed\n");
}

TEST(ThumbsCommand, BadFolderAndBadSize) {
    TScratchFolder scratch;
    struct TCase {
        std::vector<std::string> Words;
        int ExitCode;
        const char* ErrPart;
    };
    const std::string missing = scratch / "missing";
    const std::string file = scratch / "file.jpg";
    test::SaveFile(file, {'x'});
    const TCase cases[] = {
        {{"thumbs", missing, "130"}, 1, "missing"},
        {{"thumbs", file, "130"}, 1, "not a folder"},
        {{"thumbs", scratch.Path(), "24"}, 2, "SIZE"},
        {{"thumbs", scratch.Path(), "501"}, 2, "SIZE"},
        {{"thumbs", scratch.Path(), "big"}, 2, "SIZE"},
        {{"thumbs", scratch.Path()}, 2, "Usage"},
    };
    for (const TCase& c : cases) {
        const TRun run = RunCli(c.Words, scratch);
        EXPECT_EQ(run.ExitCode, c.ExitCode) << c.Words.back() << ": " << run.Err;
        EXPECT_NE(run.Err.find(c.ErrPart), std::string::npos) << c.Words.back() << ": " << run.Err;
        EXPECT_EQ(run.Out, "") << c.Words.back();
    }
}

} // namespace
} // namespace vz
