// vistello-cli info and convert with the formats of the general library, the own
// formats, the small codecs and the JPEG 2000 plug-in of the program folder.

#include "unit/imaging/files/FormatTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace vz {
namespace {

using test::TBytes;

// Builds the argument list with the binary under VZ_BIN_DIR first. It returns only stdout as text,
// and the exit code comes back through exitCode.
std::string Cli(const std::vector<std::string>& args, int& exitCode) {
    std::vector<std::string> argv = {std::string(std::getenv("VZ_BIN_DIR")) + "/vistello-cli"};
    argv.insert(argv.end(), args.begin(), args.end());
    const TBytes out = test::RunProgram(argv, {}, exitCode);
    return std::string(out.begin(), out.end());
}

TEST(FormatsCliTest, ConvertsThroughEveryKindAndBack) {
    test::TTempFolder folder;
    const TPicture picture = test::MakeTestPicture(40, 30);
    test::WriteBytes(folder / "in.png", test::PeerWrite(picture, "PNG"));
    // Info holds the exact lines info prints before width and height. Lossless marks the formats
    // whose round trip must give back the opaque pixels exactly; wbmp drops to 1 bit, gif to an
    // 8-bit palette, and rsb is not compared.
    const struct {
        const char* Extension;
        const char* Info; // read kind, write kind and depth lines
        bool Lossless;
    } cases[] = {
        {"jp2", "read_kind: 7\nwrite_kind: 4\ndepth: 24 bit True Colors\n", true},
        {"j2k", "read_kind: 7\nwrite_kind: 4\ndepth: 24 bit True Colors\n", true},
        {"tga", "read_kind: 8\nwrite_kind: 9\ndepth: 32 bit True Colors\n", true},
        {"ras", "read_kind: 6\nwrite_kind: 8\ndepth: 32 bit True Colors\n", true},
        {"pcx", "read_kind: 7\nwrite_kind: 10\ndepth: 24 bit True Colors\n", true},
        {"mng", "read_kind: 7\nwrite_kind: 10\ndepth: 24 bit True Colors\n", true},
        {"wmf", "read_kind: 7\nwrite_kind: 10\ndepth: 24 bit True Colors\n", true},
        {"emf", "read_kind: 7\nwrite_kind: 10\ndepth: 24 bit True Colors\n", true},
        {"sgi", "read_kind: 8\nwrite_kind: 12\ndepth: 24 bit True Colors\n", true},
        {"rgba", "read_kind: 8\nwrite_kind: 13\ndepth: 32 bit True Colors\n", true},
        {"psd", "read_kind: 8\nwrite_kind: 11\ndepth: 24 bit True Colors\n", true},
        {"mif", "read_kind: 9\nwrite_kind: 11\ndepth: 24 bit True Colors\n", true},
        {"xpm", "read_kind: 11\nwrite_kind: 15\ndepth: 24 bit True Colors\n",
         true}, // more than 256 colours
        {"wbmp", "read_kind: 10\nwrite_kind: 14\ndepth: 1 bit Black && White\n", false},
        {"rsb", "read_kind: 12\nwrite_kind: 16\ndepth: 24 bit True Colors\n", false},
        {"gif", "read_kind: 5\nwrite_kind: 7\ndepth: 8 bit Pal Colors\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Extension);
        const std::string out = folder / (std::string("out.") + c.Extension);
        int exitCode = -1;
        // The rate option goes along for every format, so formats other than JPEG 2000 must accept
        // it and still exit 0.
        Cli({"convert", folder / "in.png", out, "--j2k-rate=1"}, exitCode);
        ASSERT_EQ(exitCode, 0);
        const std::string info = Cli({"info", out}, exitCode);
        EXPECT_EQ(exitCode, 0);
        // Info must print exactly these five lines and nothing more.
        EXPECT_EQ(info, std::string(c.Info) + "width: 40\nheight: 30\n");
        // The output is converted back to PNG so that every format is judged by the same PNG
        // reader.
        Cli({"convert", out, folder / "back.png"}, exitCode);
        ASSERT_EQ(exitCode, 0);
        if (c.Lossless) {
            EXPECT_EQ(
                test::OpaquePixelsOf(test::PeerRead(test::ReadBytes(folder / "back.png"), "PNG")),
                test::OpaquePixelsOf(picture));
        }
    }
}

TEST(FormatsCliTest, Jpeg2000RateAndFailures) {
    test::TTempFolder folder;
    test::WriteBytes(folder / "in.png", test::PeerWrite(test::MakeTestPicture(64, 48), "PNG"));
    int exitCode = -1;
    // Same 64 x 48 picture at rates 0.02 and 0.5; the lower rate must give the smaller file.
    Cli({"convert", folder / "in.png", folder / "small.jp2", "--j2k-rate=0.02"}, exitCode);
    ASSERT_EQ(exitCode, 0);
    Cli({"convert", folder / "in.png", folder / "large.jp2", "--j2k-rate=0.5"}, exitCode);
    ASSERT_EQ(exitCode, 0);
    EXPECT_LT(test::ReadBytes(folder / "small.jp2").size(),
              test::ReadBytes(folder / "large.jp2").size());
    // 100 bytes of value 1 under a .jp2 name; info must end with 1.
    test::WriteBytes(folder / "bad.jp2", TBytes(100, 1));
    Cli({"info", folder / "bad.jp2"}, exitCode);
    EXPECT_EQ(exitCode, 1);
    test::WriteBytes(folder / "bad.lbm", TBytes(100, 1));
    Cli({"info", folder / "bad.lbm"}, exitCode);
    EXPECT_EQ(exitCode, 1); // the ILBM reader's errors end the command, not the program
    // Converting to .ico ends with 1, not the 3 seen elsewhere for an extension without a writer.
    Cli({"convert", folder / "in.png", folder / "out.ico"}, exitCode);
    EXPECT_EQ(exitCode, 1);
}

} // namespace
} // namespace vz
