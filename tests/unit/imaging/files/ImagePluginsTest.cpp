/*
 * Exercises TImagePlugins, which loads image plug-ins from a folder and reads or writes pictures
 * through them by extension. The JPEG 2000 plug-in from the build folder is checked for lossless
 * round trips, a peer decoder, rate control and damaged files. A test plug-in in
 * VZ_NONSENSE_PLUGIN_DIR answers according to the file name or the save options, which lets the
 * tests reach each error message and record layout the host handles. Further tests check that a
 * TPictureRegistry prefers plug-in loaders, that TFormatDispatcher refuses JPEG 2000 without a
 * plug-in, and that plug-ins come only from the program's own folder.
 */
#include "imaging/files/ImagePlugins.h"

#include "imaging/core/ImageError.h"
#include "imaging/files/FormatDispatcher.h"
#include "imaging/files/PictureRegistry.h"
#include "imaging/files/UnsupportedFormatError.h"
#include "unit/imaging/files/FormatTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vz {
namespace {

using test::PixelsOf;
using test::TBytes;

// Folder of the built plug-ins, read from the VZ_BIN_DIR environment variable, which the test run
// has to set.
std::string BinFolder() {
    return std::getenv("VZ_BIN_DIR");
}

TEST(ImagePluginsTest, TheJpeg2000PlugInReadsAndWritesEveryExtension) {
    TImagePlugins plugins(BinFolder());
    // Extensions match with or without the leading dot and in either letter case, as the ".JP2"
    // and "j2k" lookups show.
    ASSERT_TRUE(plugins.CanLoad(".JP2"));
    EXPECT_TRUE(plugins.CanSave("j2k"));
    // The program folder holds other plug-ins too; this one's extensions stay together.
    const std::vector<std::string> extensions = plugins.LoadExtensions();
    const auto first = std::find(extensions.begin(), extensions.end(), "jp2");
    // Makes sure three entries follow the first jp2 before comparing them, so a missing entry
    // fails instead of reading past the end.
    ASSERT_LE(first + 3, extensions.end());
    EXPECT_EQ(std::vector<std::string>(first, first + 3),
              (std::vector<std::string>{"jp2", "j2k", "jpc"}));
    test::TTempFolder folder;
    const TPicture picture = test::MakeTestPicture(23, 17);
    for (const char* ext : {".jp2", ".j2k", ".jpc"}) {
        SCOPED_TRACE(ext);
        const std::string file = folder / (std::string("lossless") + ext);
        // An empty rate value is expected to give a lossless file, since the pixels must come back
        // unchanged.
        plugins.Save(file, ext, picture, "rate=");
        TPicture back;
        plugins.Load(file, ext, back);
        EXPECT_EQ(PixelsOf(back), PixelsOf(picture));
        // OpenJPEG's own tool reads the file with the same pixels.
        const std::string peer = folder / "peer.ppm";
        int exitCode = 0;
        test::RunProgram({"opj_decompress", "-quiet", "-i", file, "-o", peer}, {}, exitCode);
        ASSERT_EQ(exitCode, 0);
        EXPECT_EQ(test::OpaquePixelsOf(test::PeerRead(test::ReadBytes(peer), "PNM")),
                  PixelsOf(picture));
    }
    const TBytes jp2 = test::ReadBytes(folder / "lossless.jp2"),
                 j2k = test::ReadBytes(folder / "lossless.j2k");
    // Bytes 4 to 7 of a JP2 file hold the signature box type, while a bare code stream opens with
    // the start-of-codestream marker.
    EXPECT_EQ(test::Hex(TBytes(jp2.begin() + 4, jp2.begin() + 8)), "6A 50 20 20"); // "jP  " box
    EXPECT_EQ(test::Hex(TBytes(j2k.begin(), j2k.begin() + 2)), "FF 4F");           // code stream
}

TEST(ImagePluginsTest, SmallerRatesGiveSmallerFiles) {
    TImagePlugins plugins(BinFolder());
    test::TTempFolder folder;
    TPicture picture = test::MakeTestPicture(128, 96);
    std::size_t previous = 0;
    // Rates rise, so each file must be strictly larger than the one before; previous starts at 0,
    // so the first only has to be non-empty.
    for (const char* rate : {"0.02", "0.0756", "0.3", "1"}) {
        plugins.Save(folder / "a.jp2", "JP2", picture, std::string("rate=") + rate);
        const std::size_t size = test::ReadBytes(folder / "a.jp2").size();
        EXPECT_GT(size, previous) << rate;
        previous = size;
    }
    // Lossy files still decode to a picture of the right size; grey and palette
    // pictures are written as one grey component.
    TPicture back;
    plugins.Save(folder / "b.jpc", "JPC", picture, "rate=0.05");
    plugins.Load(folder / "b.jpc", "JPC", back);
    // Only the size is checked, as a lossy file is not expected to return the exact pixels.
    EXPECT_EQ(back.Width, 128);
    TPicture grey;
    // An 8-bit picture with an identity grey palette, so each index is its own grey level; at rate
    // 1 it must return as 8 bits with the same pixels.
    grey.SetSize(TPixelFormat::Bit8, 3, 2);
    for (int i = 0; i < 256; ++i)
        grey.Palette.push_back(Color32(i, i, i));
    grey.Data = {0, 50, 100, 150, 200, 250};
    plugins.Save(folder / "g.jp2", "JP2", grey, "rate=1");
    plugins.Load(folder / "g.jp2", "JP2", back);
    EXPECT_EQ(back.PixelFormat, TPixelFormat::Bit8);
    EXPECT_EQ(PixelsOf(back), PixelsOf(grey));
}

TEST(ImagePluginsTest, DamagedJpeg2000FilesGiveErrors) {
    TImagePlugins plugins(BinFolder());
    test::TTempFolder folder;
    plugins.Save(folder / "a.jp2", "JP2", test::MakeTestPicture(40, 30), "rate=0.5");
    TBytes file = test::ReadBytes(folder / "a.jp2");
    const struct {
        const char* Name;
        TBytes Bytes;
    } cases[] = {{"empty.jp2", {}},
                 {"cut.jp2", TBytes(file.begin(), file.begin() + file.size() / 3)},
                 {"noise.jp2", TBytes(300, 0x5A)},
                 {"header-only.jp2", TBytes(file.begin(), file.begin() + 60)}};
    // Each damaged copy, an empty file, the first third, 300 bytes of noise or just the first 60
    // bytes, must raise EImageError rather than yield a picture.
    for (const auto& c : cases) {
        test::WriteBytes(folder / c.Name, c.Bytes);
        TPicture picture;
        EXPECT_THROW(plugins.Load(folder / c.Name, "JP2", picture), EImageError) << c.Name;
    }
    TPicture picture;
    try {
        // A file that does not exist gives the open-failure message.
        plugins.Load(folder / "missing.jp2", "JP2", picture);
        ADD_FAILURE();
    } catch (const EImageError& e) {
        EXPECT_STREQ(e.what(), "Unable to open file");
    }
}

TEST(ImagePluginsTest, APlugInThatReturnsNonsenseGivesErrors) {
    TImagePlugins plugins(VZ_NONSENSE_PLUGIN_DIR);
    // The plug-in goes by the name; the files must exist, as only regular files reach
    // a plug-in.
    test::TTempFolder folder;
    const auto file = [&](const char* name) {
        test::WriteBytes(folder / name, {});
        return folder / name;
    };
    const struct {
        const char* Name;
        const char* Message;
    } cases[] = {
        {"negative.nsx", "Error in bitmap data"},
        {"huge.nsx", "Error in bitmap data"},
        {"nullpixels.nsx", "Error in bitmap data"},
        {"shortstride.nsx", "Error in bitmap data"},
        {"planar4.nsx", "The image contains 4 color planes, only 3 were loaded"},
        {"badformat.nsx", "Unsupported bitmap format"},
        {"code2.nsx", "Unable to open file"},
        {"code3.nsx", "Error in bitmap data"},
        {"code4.nsx", "Unsupported pixel format"},
        {"code5.nsx", "Unable to close file"},
        {"code9.nsx", "Error in bitmap data: 9"},
        {"code-1.nsx", "Error in bitmap data: -1"},
    };
    // code2 to code5 get fixed messages, while code9 and code-1 get the bitmap-data message with
    // their number appended.
    for (const auto& c : cases) {
        TPicture picture;
        try {
            plugins.Load(file(c.Name), "NSX", picture);
            ADD_FAILURE() << c.Name;
        } catch (const EImageError& e) {
            EXPECT_STREQ(e.what(), c.Message) << c.Name;
        }
    }
    TPicture picture;
    // A lower-case extension works too; each load reuses the same picture, so every check applies
    // to the latest load only.
    plugins.Load(file("grey.nsx"), "nsx", picture);
    EXPECT_EQ(picture.PixelFormat, TPixelFormat::Bit8);
    EXPECT_EQ(PicturePixel(picture, 1, 1), Color32(9, 9, 9));
    plugins.Load(file("palette.nsx"), "nsx", picture);
    EXPECT_EQ(PicturePixel(picture, 1, 0), Color32(246, 245, 244)); // palette entry 3
    plugins.Load(file("planar3.nsx"), "nsx", picture);
    EXPECT_EQ(PixelsOf(picture), (std::vector<TColor32>{Color32(12, 6, 0), Color32(15, 9, 3)}));
    plugins.Load(file("plain.nsx"), "nsx", picture);
    EXPECT_EQ(PicturePixel(picture, 1, 1), Color32(33, 30, 27));
}

TEST(ImagePluginsTest, SavingRulesAndMessages) {
    TImagePlugins plugins(VZ_NONSENSE_PLUGIN_DIR);
    test::TTempFolder folder;
    const TPicture picture = test::MakeTestPicture(3, 2);
    // The test plug-in writes width, height, a third number and the options as text, 14 bytes
    // here, which the size check after the failing saves relies on.
    plugins.Save(folder / "a.nsx", "NSX", picture, "rate=0.5");
    EXPECT_EQ(test::ReadBytes(folder / "a.nsx"),
              (TBytes{'3', ' ', '2', ' ', '3', ' ', 'r', 'a', 't', 'e', '=', '0', '.', '5'}));
    const struct {
        const char* Options;
        const char* Message;
    } cases[] = {{"code=2", "Unable to open file"},
                 {"code=4", "Unsupported pixel format"},
                 {"code=7", "Error writing image file: 7"}};
    // Each option string makes the plug-in fail with that code: 2 and 4 keep fixed messages, while
    // 7 is reported as a write error with its number.
    for (const auto& c : cases) {
        try {
            plugins.Save(folder / "a.nsx", "NSX", picture, c.Options);
            ADD_FAILURE() << c.Options;
        } catch (const EImageError& e) {
            EXPECT_STREQ(e.what(), c.Message);
        }
    }
    // A failing save leaves the earlier file as it was.
    EXPECT_EQ(test::ReadBytes(folder / "a.nsx").size(), 14u);
    // Plain Save refuses this 32-bit picture with EImageError, and an extension that no plug-in
    // offers gives EUnsupportedFormatError.
    EXPECT_THROW(
        plugins.Save(folder / "b.nsx", "NSX", test::MakeTestPicture(2, 2, TPixelFormat::Bit32), ""),
        EImageError);
    EXPECT_THROW(plugins.Save(folder / "b.xyz", "XYZ", picture, ""), EUnsupportedFormatError);
    // A plug-in's load extensions come last in the picture registry and win.
    TPictureRegistry registry(plugins);
    TPicture loaded;
    test::WriteBytes(folder / "grey.tga", {}); // only regular files reach a plug-in
    (*registry.Find(".TGA"))(folder / "grey.tga", loaded);
    EXPECT_EQ(loaded.PixelFormat, TPixelFormat::Bit8);
}

TEST(ImagePluginsTest, StraightAlphaRecordsArriveWithTheirAlpha) {
    TImagePlugins plugins(VZ_NONSENSE_PLUGIN_DIR);
    TPicture picture;
    // Only regular files reach a plug-in; this one answers by the file's name.
    test::TTempFolder folder;
    for (const char* name : {"bgra.nsx", "fourth.nsx", "planar5.nsx", "code6.nsx"})
        test::WriteBytes(folder / name, {});
    // Pixel bytes are 3 * index: pixel (1, 1) of a 2 x 2 record starts at byte 12.
    plugins.Load(folder / "bgra.nsx", "nsx", picture);
    EXPECT_EQ(picture.PixelFormat, TPixelFormat::Bit32);
    // Bytes 12 to 15 hold 36, 39, 42 and 45 in blue, green, red, alpha order, so the pixel reads
    // red 42, green 39, blue 36 with alpha 45.
    EXPECT_EQ(PicturePixel(picture, 1, 1), Color32(42, 39, 36, 45));
    // Code 4 keeps its meaning: the fourth byte is dropped on arrival.
    plugins.Load(folder / "fourth.nsx", "nsx", picture);
    EXPECT_EQ(picture.PixelFormat, TPixelFormat::Bit24);
    EXPECT_EQ(PicturePixel(picture, 1, 1), Color32(42, 39, 36));
    // A planar5 record is refused, and code 6 is reported as a size error.
    EXPECT_THROW(plugins.Load(folder / "planar5.nsx", "nsx", picture), EImageError);
    try {
        plugins.Load(folder / "code6.nsx", "nsx", picture);
        ADD_FAILURE();
    } catch (const EImageError& e) {
        EXPECT_STREQ(e.what(), "Image too large");
    }

    // Saving with alpha offers the 32-bit record first, then 24 bits to a plug-in
    // that declines it; other depths go as 24 bits.
    const struct {
        TPixelFormat Format;
        const char* Options;
        const char* Written;
    } cases[] = {{TPixelFormat::Bit32, "q", "3 2 5 q"},
                 {TPixelFormat::Bit32, "no32", "3 2 3 no32"},
                 {TPixelFormat::Bit24, "q", "3 2 3 q"},
                 {TPixelFormat::Bit8, "q", "3 2 3 q"}};
    // The third written field tells which record arrived: 5 for the 32-bit one, 3 for 24 bits,
    // which the declined no32 save and the 24- and 8-bit pictures all produce.
    for (const auto& c : cases) {
        plugins.SaveKeepingAlpha(folder / "a.nsx", "NSX", test::MakeTestPicture(3, 2, c.Format),
                                 c.Options);
        EXPECT_EQ(test::ReadBytes(folder / "a.nsx"), test::BytesOf(c.Written)) << c.Written;
    }
}

TEST(ImagePluginsTest, WithoutThePlugInJpeg2000IsUnsupported) {
    // The test program's folder holds no plug-in.
    TFormatDispatcher images;
    test::TTempFolder folder;
    test::WriteBytes(folder / "a.jp2", test::PeerWrite(test::MakeTestPicture(4, 4), "JP2"));
    // Only a.jp2 exists, yet a.j2k and a.jpc give the same message, so the missing files are
    // refused for their extension and not reported as unopenable.
    for (const char* name : {"a.jp2", "a.j2k", "a.jpc"}) {
        try {
            images.LoadImage(folder / name);
            ADD_FAILURE() << name;
        } catch (const EImageError& e) {
            EXPECT_STREQ(e.what(), "Unsupported file format");
        }
    }
    images.SetBitmap(TBitmap32(4, 4, 0xFF102030));
    images.AskSaveOptions = false;
    try {
        images.SaveImage(folder / "b.jp2");
        ADD_FAILURE();
    } catch (const EImageError& e) {
        EXPECT_STREQ(e.what(), "Unsupported file format");
    }
    // The temporary folder holds only a.jp2, so a plug-in set built from it offers no extensions.
    EXPECT_TRUE(TImagePlugins(folder.Path()).LoadExtensions().empty());
}

// Plug-ins come from the program's own folder only. Where the system does not tell
// that folder (no /proc), none is loaded, even with a plug-in in the current folder.
TEST(ImagePluginsTest, PlugInsOnlyFromTheProgramFolder) {
    // readlink adds no terminating NUL, so the buffer is zeroed and one byte is kept free.
    char self[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    // ProgramFolder gives the executable's folder without a trailing slash.
    EXPECT_EQ(ProgramFolder() + "/", std::string(self).substr(0, std::string(self).rfind('/') + 1));

    // The namespace and mount changes happen in a forked child, so the test process keeps its real
    // /proc; the child answers through its exit status, with 77 when the namespace cannot be made.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // A mount namespace of its own, with an empty /proc.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("none", "/proc", "tmpfs", 0, nullptr) != 0)
            ::_exit(77);
        // The current folder becomes the test plug-in folder, and loading from "." must find it,
        // or exit 4, so the later empty result cannot come from there being no plug-in at all.
        if (::chdir(VZ_NONSENSE_PLUGIN_DIR) != 0) ::_exit(3);
        if (TImagePlugins(".").LoadExtensions().empty()) ::_exit(4); // nothing to find
        // With /proc empty no program folder can be found, and ProgramPlugins must then load
        // nothing although the current folder holds a plug-in.
        if (!ProgramFolder().empty()) ::_exit(1);
        ::_exit(TImagePlugins::ProgramPlugins().LoadExtensions().empty() ? 0 : 2);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // _exit in the child skips atexit handlers and stdio flushing, so only the status comes back;
    // anything but a normal exit fails, and 77 turns into a skip.
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no mount namespace of our own";
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "1: a program folder was guessed, 2: plug-ins were loaded, 3/4: no test plug-in";
}

} // namespace
} // namespace vz
