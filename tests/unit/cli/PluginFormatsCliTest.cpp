// vistello-cli info, convert and thumbs with the formats the codec plug-ins of the
// program folder add: WebP, HEIF/AVIF, JPEG XL and camera RAW.

#include "support/DngMaker.h"
#include "unit/imaging/files/FormatTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace vz {
namespace {

using test::TBytes;

std::string Cli(const std::vector<std::string>& args, int& exitCode) {
    // The binary under VZ_BIN_DIR is the first word, and stdout comes back as text.
    std::vector<std::string> argv = {std::string(std::getenv("VZ_BIN_DIR")) + "/vistello-cli"};
    argv.insert(argv.end(), args.begin(), args.end());
    const TBytes out = test::RunProgram(argv, {}, exitCode);
    return std::string(out.begin(), out.end());
}

TEST(PluginFormatsCliTest, ConvertsThroughThePlugInsWithAlphaAndBack) {
    test::TTempFolder folder;
    const TPicture picture = test::MakeTestPicture(40, 30, TPixelFormat::Bit32);
    // A 32-bit picture saved as PNG32, so the plug-ins receive an alpha channel to keep.
    test::WriteBytes(folder / "in.png", test::PeerWrite(picture, "PNG32"));
    const struct {
        const char* Extension;
        const char* Options;
        const char* Info;
        int MaxError; // of the picture back in PNG, alpha included
    } cases[] = {
        {"webp", "lossless=1", "read_kind: 8\nwrite_kind: 18\ndepth: 32 bit True Colors\n", 0},
        {"jxl", "lossless=1", "read_kind: 8\nwrite_kind: 18\ndepth: 32 bit True Colors\n", 0},
        {"webp", "quality=100", "read_kind: 8\nwrite_kind: 18\ndepth: 32 bit True Colors\n", 255},
        {"avif", "quality=90", "read_kind: 8\nwrite_kind: 18\ndepth: 32 bit True Colors\n", 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Extension) + " " + c.Options);
        const std::string out = folder / (std::string("out.") + c.Extension);
        int exitCode = -1;
        // The option string reaches the plug-in through --plugin-options. Lossless cases must
        // return every channel exactly, while lossy ones only bound alpha.
        Cli({"convert", folder / "in.png", out, std::string("--plugin-options=") + c.Options},
            exitCode);
        ASSERT_EQ(exitCode, 0);
        EXPECT_EQ(Cli({"info", out}, exitCode), std::string(c.Info) + "width: 40\nheight: 30\n");
        EXPECT_EQ(exitCode, 0);
        Cli({"convert", out, folder / "back.png"}, exitCode);
        ASSERT_EQ(exitCode, 0);
        const TPicture back = test::PeerRead(test::ReadBytes(folder / "back.png"), "PNG");
        // For 8-bit channels a MaxError of 255 cannot be exceeded, so for lossy cases only the
        // alpha check below constrains the result.
        EXPECT_LE(test::Compare(back, picture, test::TChannels::All).Max, c.MaxError);
        // The alpha survives even the lossy codecs closely.
        EXPECT_LE(test::Compare(back, picture, test::TChannels::Alpha).Max, c.MaxError ? 8 : 0);
    }
    // Camera raw files are read, not written.
    test::TDngScene scene;
    // A grey ramp of (x + y) / 120 in every channel; at (63, 47) of the 64 x 48 result that is 110
    // / 120, about 0.92.
    scene.Light = [](int x, int y, double rgb[3]) { rgb[0] = rgb[1] = rgb[2] = (x + y) / 120.0; };
    test::WriteBytes(folder / "raw.dng", test::MakeDng(scene));
    int exitCode = -1;
    EXPECT_EQ(Cli({"info", folder / "raw.dng"}, exitCode),
              "read_kind: 8\nwrite_kind: 0\ndepth: 24 bit True Colors\nwidth: 64\nheight: 48\n");
    // Converting the raw file to WebP must succeed, so its decoded pixels are writable.
    Cli({"convert", folder / "raw.dng", folder / "raw.webp"}, exitCode);
    EXPECT_EQ(exitCode, 0);
    // Unsupported formats end with their own exit code.
    Cli({"convert", folder / "in.png", folder / "out.nef"}, exitCode);
    EXPECT_EQ(exitCode, 3);
    Cli({"convert", folder / "in.png", folder / "out.heic"}, exitCode); // read, not written
    EXPECT_EQ(exitCode, 3);
    // 100 bytes of value 1 under a .webp name; info must end with 1.
    test::WriteBytes(folder / "bad.webp", TBytes(100, 1));
    Cli({"info", folder / "bad.webp"}, exitCode);
    EXPECT_EQ(exitCode, 1);
}

TEST(PluginFormatsCliTest, ThumbnailsOfPlugInFormats) {
    test::TTempFolder folder;
    const std::string pictures = folder / "pictures";
    std::filesystem::create_directories(pictures);
    test::WriteBytes(folder / "in.png", test::PeerWrite(test::MakeTestPicture(60, 40), "PNG24"));
    int exitCode = -1;
    // The CLI itself writes these three, while d.heic comes from heif-enc at quality 50.
    for (const char* name : {"a.webp", "b.avif", "c.jxl"}) {
        Cli({"convert", folder / "in.png", pictures + "/" + name}, exitCode);
        ASSERT_EQ(exitCode, 0) << name;
    }
    test::RunProgram({"heif-enc", "-q", "50", folder / "in.png", "-o", pictures + "/d.heic"}, {},
                     exitCode);
    ASSERT_EQ(exitCode, 0);
    // A DNG with the default scene under a .cr2 name.
    test::WriteBytes(pictures + "/e.cr2", test::MakeDng(test::TDngScene{}));
    test::WriteBytes(pictures + "/broken.jxl", TBytes(50, 7));
    const std::string out = Cli({"thumbs", pictures, "64"}, exitCode);
    EXPECT_EQ(exitCode, 0);
    // Five readable files give thumbnails, and broken.jxl, 50 bytes of 7, is the single failure.
    // The command still exits with 0.
    EXPECT_EQ(out, "5 thumbnails, 1 failed\n");
}

} // namespace
} // namespace vz
