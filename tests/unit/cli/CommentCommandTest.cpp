// vistello-cli comment, run as the program it is.

#include "unit/tools/TestJpeg.h"
#include "unit/tools/ToolsTestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

using namespace vz::test;

namespace {

struct TRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs vistello-cli with the words as its arguments, no shell in between.
TRun RunCli(const std::vector<std::string>& words, const TTempFolder& folder) {
    const char* binDir = std::getenv("VZ_BIN_DIR");
    const std::string program = std::string(binDir != nullptr ? binDir : ".") + "/vistello-cli";
    const std::string outName = folder.File("stdout.txt"), errName = folder.File("stderr.txt");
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
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const TBytes out = ReadBytes(outName), err = ReadBytes(errName);
    run.out.assign(out.begin(), out.end());
    run.err.assign(err.begin(), err.end());
    std::remove(outName.c_str());
    std::remove(errName.c_str());
    return run;
}

} // namespace

TEST(CommentCommand, PrintsSetsAndRemovesTheComment) {
    TTempFolder folder;
    const std::string photo = folder.File("photo.jpg");
    WriteBytes(photo, MakeJpeg({{0xFE, "from the camera"}}));

    struct Step {
        std::vector<std::string> words;
        int exitCode;
        std::string out;
    };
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
        SCOPED_TRACE(step.words.size() > 2 ? step.words[2] : "read");
        const TRun run = RunCli(step.words, folder);
        EXPECT_EQ(run.exitCode, step.exitCode) << run.err;
        EXPECT_EQ(run.out, step.out);
    }
}

TEST(CommentCommand, ErrorsAndBadUsage) {
    TTempFolder folder;
    const std::string photo = folder.File("photo.jpg");
    WriteBytes(photo, MakeJpeg({}));
    const std::string broken = folder.File("broken.jpg");
    WriteBytes(broken, TBytes{0xFF, 0xD8, 0x00, 0x01, 0x02});

    struct Case {
        std::vector<std::string> words;
        int exitCode;
        std::string errPart;
    };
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
        const TRun run = RunCli(c.words, folder);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_NE(run.err.find(c.errPart), std::string::npos) << run.err;
    }
    EXPECT_EQ(ReadBytes(broken), (TBytes{0xFF, 0xD8, 0x00, 0x01, 0x02}));
}
