// vistello-cli raw: raw pixel files imported with every parameter and saved.

#include "unit/imaging/files/FormatTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace vz {
namespace {

using test::TBytes;

// Builds the program path under VZ_BIN_DIR, then the word raw, then the caller's words, and
// returns the exit code that RunProgram leaves in exitCode, which starts at -1.
int RawCli(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {std::string(std::getenv("VZ_BIN_DIR")) + "/vistello-cli",
                                     "raw"};
    argv.insert(argv.end(), args.begin(), args.end());
    int exitCode = -1;
    test::RunProgram(argv, {}, exitCode);
    return exitCode;
}

// Decodes the saved file through test::PeerRead as PNG, so the checks compare colours and not the
// encoder's bytes.
std::vector<std::uint32_t> PngPixels(const std::string& fileName) {
    return test::PixelsOf(test::PeerRead(test::ReadBytes(fileName), "PNG"));
}

// rgb.raw holds two 3-byte pixels. Layout 1 reads them as red then blue, layout 2 gives blue then
// red, and layout 3 gives cyan and yellow, each byte being 255 minus the stored one. For
// header.raw, offset 3 skips the three 9s. The bytes 10 and 200 become grey rows, and bottom-up
// puts 200 on top. In packets.raw the expected first colour appears three times and the second
// once, matching the leading bytes 3 and 1. In planes.raw arrangement 2 takes red, green and blue
// as whole planes: 1,2 / 3,4 / 5,6 give (1,3,5) and (2,4,6).
TEST(RawCommandTest, ImportsWithEveryParameter) {
    test::TTempFolder folder;
    test::WriteBytes(folder / "rgb.raw", {255, 0, 0, 0, 0, 255});
    test::WriteBytes(folder / "header.raw", {9, 9, 9, 10, 200});
    test::WriteBytes(folder / "packets.raw", {0x03, 0x10, 0x20, 0x30, 0x01, 0x40, 0x50, 0x60});
    test::WriteBytes(folder / "planes.raw", {1, 2, 3, 4, 5, 6});
    const struct {
        std::vector<std::string> Args;
        std::vector<std::uint32_t> Pixels;
    } cases[] = {
        {{folder / "rgb.raw", folder / "a.png", "--width=2", "--height=1", "--layout=1"},
         {Color32(255, 0, 0), Color32(0, 0, 255)}},
        {{folder / "rgb.raw", folder / "a.png", "--width=2", "--height=1", "--layout=2"},
         {Color32(0, 0, 255), Color32(255, 0, 0)}},
        {{folder / "rgb.raw", folder / "a.png", "--width=2", "--height=1", "--layout=3"},
         {Color32(0, 255, 255), Color32(255, 255, 0)}},
        {{folder / "header.raw", folder / "a.png", "--width=1", "--height=2", "--offset=3",
          "--bottom-up=1"},
         {Color32(200, 200, 200), Color32(10, 10, 10)}},
        {{folder / "packets.raw", folder / "a.png", "--width=2", "--height=2", "--layout=2",
          "--arrangement=1"},
         {Color32(0x30, 0x20, 0x10), Color32(0x30, 0x20, 0x10), Color32(0x30, 0x20, 0x10),
          Color32(0x60, 0x50, 0x40)}},
        {{folder / "planes.raw", folder / "a.png", "--width=2", "--height=1", "--layout=1",
          "--arrangement=2"},
         {Color32(1, 3, 5), Color32(2, 4, 6)}},
    };
    for (const auto& c : cases) {
        // The message shows the width argument and the fifth argument, which tell the cases apart.
        ASSERT_EQ(RawCli(c.Args), 0) << c.Args[2] << " " << c.Args[4];
        EXPECT_EQ(PngPixels(folder / "a.png"), c.Pixels) << c.Args[0];
    }
    // Any save extension works: here the raw dump written back gives the same bytes.
    ASSERT_EQ(
        RawCli({folder / "rgb.raw", folder / "copy.raw", "--width=2", "--height=1", "--layout=1"}),
        0);
    // The six bytes equal rgb.raw exactly, so writing layout 1 back adds no header or padding.
    EXPECT_EQ(test::ReadBytes(folder / "copy.raw"), (TBytes{255, 0, 0, 0, 0, 255}));
}

TEST(RawCommandTest, BadUsageAndFailures) {
    test::TTempFolder folder;
    test::WriteBytes(folder / "rgb.raw", {1, 2, 3});
    EXPECT_EQ(RawCli({folder / "rgb.raw", folder / "a.png", "--height=1"}), 2);
    EXPECT_EQ(
        RawCli({folder / "rgb.raw", folder / "a.png", "--width=1", "--height=1", "--layout=5"}), 2);
    EXPECT_EQ(RawCli({folder / "rgb.raw", folder / "a.png", "--width=1", "--height=1",
                      "--arrangement=3"}),
              2);
    EXPECT_EQ(RawCli({folder / "rgb.raw", folder / "a.png", "--width=40000", "--height=1"}), 2);
    EXPECT_EQ(
        RawCli({folder / "rgb.raw", folder / "a.png", "--width=1", "--height=1", "--colour=1"}), 2);
    EXPECT_EQ(RawCli({folder / "missing.raw", folder / "a.png", "--width=1", "--height=1"}), 1);
    EXPECT_EQ(RawCli({folder / "rgb.raw", folder / "a.xyz", "--width=1", "--height=1"}), 3);
    EXPECT_EQ(RawCli({folder / "rgb.raw", folder / "a.ico", "--width=1", "--height=1"}),
              1); // icon sizes
}

} // namespace
} // namespace vz
