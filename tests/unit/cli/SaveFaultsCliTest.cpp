// vistello-cli convert when the disk fills up or the target is write-protected: the
// save fails with exit code 1 and the file that was there stays byte for byte.

#include "imaging/files/FormatDispatcher.h"
#include "imaging/files/FormatTable.h"
#include "support/Bytes.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"
#include "unit/cli/RunCli.h"

#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace vz {
namespace {

using clitest::RunCli;
using test::TBytes;
using test::TTempFolder;

// Noise compresses badly, so that every format's file outgrows the size limit.
void WriteNoisePng(const std::string& fileName) {
    TFormatDispatcher images;
    images.Picture.SetSize(TPixelFormat::Bit24, 128, 128); // an icon size
    std::mt19937 random(7);
    for (std::uint8_t& byte : images.Picture.Data)
        byte = std::uint8_t(random());
    ASSERT_TRUE(images.SaveImage(fileName));
}

std::string Lower(std::string text) {
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::vector<std::string> WritableExtensions() {
    std::vector<std::string> out;
    for (const TFormatEntry& entry : FormatTable())
        if (entry.WriteKind != TWriteKind::None) out.push_back(Lower(entry.Extension + 1));
    return out;
}

const TBytes kOldFile = test::BytesOf("the picture that was here before");

// Every writable extension: the write runs out of room part-way (a file size limit
// stands in for the full disk), the command says so and fails, the old file is
// unchanged and no temporary file is left. With room, the same command succeeds.
TEST(SaveFaultsCliTest, FullDiskFailsEveryWriterAndKeepsTheOldFile) {
    TTempFolder folder;
    const std::string input = folder / "in.png";
    WriteNoisePng(input);
    const std::vector<std::string> extensions = WritableExtensions();
    ASSERT_GE(extensions.size(), 30u);
    for (const std::string& extension : extensions) {
        SCOPED_TRACE(extension);
        const std::string output = folder / ("out." + extension);
        test::WriteBytes(output, kOldFile);
        clitest::TRun run;
        {
            test::TFileSizeLimit limit(1024);
            run = RunCli({"convert", input, output, "--j2k-rate=1"}, folder / "run");
        }
        EXPECT_EQ(run.ExitCode, 1) << run.Err;
        EXPECT_FALSE(run.Err.empty());
        EXPECT_EQ(test::ReadBytes(output), kOldFile);
        EXPECT_EQ(folder.Names(),
                  (std::vector<std::string>{"in.png", "out." + extension, "run.err", "run.out"}));

        run = RunCli({"convert", input, output, "--j2k-rate=1"}, folder / "run");
        EXPECT_EQ(run.ExitCode, 0) << run.Err;
        EXPECT_GT(test::ReadBytes(output).size(), 1024u);
        std::remove(output.c_str());
    }
}

// A file the user write-protected is not replaced, whichever way its writer fills
// the new file (bytes, a library writing by name, the plug-in), nor by the comment
// writer; also when the command runs with the rights to write anyway.
TEST(SaveFaultsCliTest, ReadOnlyTargetIsRefused) {
    TTempFolder folder;
    const std::string input = folder / "in.png";
    WriteNoisePng(input);
    const struct {
        std::vector<std::string> Args; // after the output file's name
        std::string Output;
    } cases[] = {
        {{"convert", input}, "out.bmp"}, {{"convert", input}, "out.png"},
        {{"convert", input}, "out.tif"}, {{"convert", input}, "out.jp2"},
        {{"convert", input}, "out.ada"}, {{"comment"}, "out.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Output);
        const std::string output = folder / c.Output;
        std::vector<std::string> args = c.Args;
        if (args[0] == "comment") {
            RunCli({"convert", input, output}, folder / "run");
            args.insert(args.end(), {output, "--set", "new comment"});
        } else {
            args.push_back(output);
            test::WriteBytes(output, kOldFile);
        }
        const TBytes before = test::ReadBytes(output);
        ASSERT_EQ(::chmod(output.c_str(), 0444), 0);
        const clitest::TRun run = RunCli(args, folder / "run");
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_NE(run.Err.find("\"" + output + "\": file is read-only"), std::string::npos)
            << run.Err;
        EXPECT_EQ(test::ReadBytes(output), before);
        struct stat st {};
        ASSERT_EQ(::stat(output.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0444u);
        std::remove(output.c_str());
    }
}

} // namespace
} // namespace vz
