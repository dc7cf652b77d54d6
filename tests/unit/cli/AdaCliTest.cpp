// vistello-cli writing and reading ADA files with every save option.

#include "imaging/files/AdaMultiImage.h"
#include "imaging/files/PngFormat.h"
#include "unit/imaging/files/AdaTestPictures.h"

#include "unit/cli/RunCli.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

using namespace vz;
using namespace vz::adatest;

namespace {

using clitest::Slurp;
using clitest::TRun;

class AdaCli : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return dir_.File(name); }

    // Runs vistello-cli with the arguments, without a shell.
    TRun Run(std::vector<std::string> args) const {
        return clitest::RunCli(std::move(args), Path(""));
    }

    // The entry header of the main image of an ADA file.
    TAdaHeader MainHeader(const std::string& name) const {
        TAdaMultiImage ada;
        EXPECT_TRUE(ada.LoadFromFile(Path(name)));
        ada.NextImage();
        return ada.Header;
    }

    TTempFolder dir_;
};

} // namespace

TEST_F(AdaCli, ConvertWritesAndReadsEveryOption) {
    const TPicture source = Gradient(37, 23, true);
    WritePng(Path("in.png"), source);
    struct Case {
        std::vector<std::string> options;
        std::uint32_t codec, model, channel;
        bool alpha;
        int maxError; // colour and alpha, -1: mean error only
    };
    const Case cases[] = {
        {{}, 5, 6, 8, true, 24}, // the dialog's defaults
        {{"--ada-codec=2", "--ada-model=3", "--ada-channel=32"}, 2, 3, 32, true, 0},
        {{"--ada-codec=3", "--ada-model=4", "--ada-channel=16"}, 3, 4, 16, true, 0},
        {{"--ada-codec=3", "--ada-model=5", "--ada-channel=16"}, 3, 5, 8, true, 0},
        {{"--ada-codec=2", "--ada-model=6", "--ada-alpha=0"}, 2, 6, 8, false, 3},
        {{"--ada-codec=3", "--ada-model=7"}, 3, 7, 8, true, 3},
        {{"--ada-codec=5", "--ada-model=3", "--quality=100"}, 5, 6, 8, true, 8},
        {{"--ada-codec=5", "--ada-model=1", "--progressive=1"}, 5, 6, 8, true, 24},
        {{"--ada-codec=4", "--ada-model=6"}, 4, 6, 8, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.options));
        std::vector<std::string> args{"convert", Path("in.png"), Path("out.ada")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const TRun convert = Run(args);
        ASSERT_EQ(convert.ExitCode, 0) << convert.Err;

        const TAdaHeader h = MainHeader("out.ada");
        EXPECT_EQ(h.Codec, c.codec);
        EXPECT_EQ(h.ColorModel, c.model);
        EXPECT_EQ(h.ChannelSize, c.channel);

        const TRun info = Run({"info", Path("out.ada")});
        EXPECT_EQ(info.Out, std::string("read_kind: 1\nwrite_kind: 1\ndepth: ") +
                                (c.alpha ? "32" : "24") +
                                " bit True Colors\nwidth: 37\nheight: 23\n");

        ASSERT_EQ(Run({"convert", Path("out.ada"), Path("back.png")}).ExitCode, 0);
        TPicture back;
        ReadPng(Path("back.png"), back);
        const TDifference colour = Compare(back, source);
        if (c.maxError >= 0) {
            EXPECT_LE(colour.Max, c.maxError);
        } else {
            EXPECT_LE(colour.Mean, 6.0);
        }
        if (c.alpha && c.maxError >= 0) {
            EXPECT_LE(Compare(back, source, TChannels::Alpha).Max, c.maxError);
        }
        if (!c.alpha) { // the document's picture is opaque
            EXPECT_EQ(Compare(back, Gradient(37, 23, false), TChannels::Alpha).Max, 0);
        }
    }

    // Quality and progressive reach the JPEG codec.
    ASSERT_EQ(
        Run({"convert", Path("in.png"), Path("q.ada"), "--progressive=1", "--quality=10"}).ExitCode,
        0);
    const std::string q = Slurp(Path("q.ada"));
    EXPECT_NE(q.find("\xFF\xC2"), std::string::npos);
    ASSERT_EQ(Run({"convert", Path("in.png"), Path("q100.ada"), "--quality=100"}).ExitCode, 0);
    EXPECT_LT(q.size(), Slurp(Path("q100.ada")).size());
}

TEST_F(AdaCli, DamagedAndForeignFiles) {
    WritePng(Path("in.png"), Gradient(8, 8, false));
    ASSERT_EQ(Run({"convert", Path("in.png"), Path("good.ada"), "--ada-codec=2"}).ExitCode, 0);
    std::string good = Slurp(Path("good.ada"));

    // The data size of the main entry (after "ION*", length, version, pad, node, ID,
    // name and header) claims more than the file holds.
    std::string lying = good;
    lying[8 + 97 + 3] = '\x7F';
    std::ofstream(Path("lying.ada"), std::ios::binary) << lying;
    const TRun run = Run({"convert", Path("lying.ada"), Path("x.png")});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find("Stream read error"), std::string::npos) << run.Err;

    // A PNG named .ada meets the chunk ID check.
    std::ofstream(Path("png.ada"), std::ios::binary) << Slurp(Path("in.png"));
    const TRun png = Run({"info", Path("png.ada")});
    EXPECT_EQ(png.ExitCode, 1);
    EXPECT_NE(png.Err.find("A chunk or form ID must not have characters outside the range"),
              std::string::npos)
        << png.Err;

    // Not an ADA container: an empty picture, as the document loads it.
    std::ofstream(Path("zero.ada"), std::ios::binary) << "";
    const TRun zero = Run({"info", Path("zero.ada")});
    EXPECT_EQ(zero.ExitCode, 0) << zero.Err;
    EXPECT_NE(zero.Out.find("width: 0\nheight: 0"), std::string::npos);
}
