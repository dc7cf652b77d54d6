// The WebP, HEIF/AVIF, JPEG XL and camera RAW plug-ins of the program folder:
// files made by each library's own tools load with the pixels (and alpha) that
// library's own decoder gives, pictures round-trip through them, damaged files give
// errors, and their formats join the dialogs after the fixed entries.

#include "imaging/core/ImageError.h"
#include "imaging/files/FormatDispatcher.h"
#include "imaging/files/FormatTable.h"
#include "imaging/files/ImagePlugins.h"
#include "support/DngMaker.h"
#include "support/IccProfiles.h"
#include "unit/imaging/files/FormatTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace vz {
namespace {

using test::TBytes;

// The plug-ins are loaded once, from the folder named by VZ_BIN_DIR, and that same instance is
// shared by every test in this file.
const TImagePlugins& Plugins() {
    static const TImagePlugins plugins(std::getenv("VZ_BIN_DIR"));
    return plugins;
}

// Runs a tool; the test fails when it does not succeed.
void RunTool(const std::vector<std::string>& argv) {
    // Starting at -1 means the assertion fails if RunProgram never sets the code.
    int exitCode = -1;
    test::RunProgram(argv, {}, exitCode);
    // A fatal gtest assertion inside a void helper returns only from this helper. The calling test
    // keeps running, but it is marked as failed.
    ASSERT_EQ(exitCode, 0) << argv[0];
}

// A picture with smooth gradients (what lossy codecs are made for), a sharp edge
// and, for 32 bits, an alpha ramp with fully clear and fully opaque parts.
TPicture Scene(int width, int height, bool alpha) {
    TPicture picture;
    picture.SetSize(alpha ? TPixelFormat::Bit32 : TPixelFormat::Bit24, width, height);
    const int bytes = alpha ? 4 : 3;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = picture.ScanLine(y) + x * bytes;
            // Integer arithmetic turns x into a 0..255 ramp. With width 96, x=0 gives 0, x=48
            // gives 12240/95 = 128, and x=95 gives 255. Width and height must be above 1, or this
            // divides by zero.
            p[0] = std::uint8_t(255 * x / (width - 1));
            p[1] = std::uint8_t(255 * y / (height - 1));
            // The third byte steps hard at width/3. With width 96, x below 32 gets 200 and the
            // rest get 40.
            p[2] = x < width / 3 ? 200 : 40;
            // With height 64 the ramp is 510*y/63 - 64. Rows 0 to 8 clamp to 0, so they are fully
            // clear. Row 9 gives 8. Rows from 40 on give 259 or more, which clamps to 255, so they
            // are fully opaque.
            if (alpha) p[3] = std::uint8_t(std::clamp(2 * 255 * y / (height - 1) - 64, 0, 255));
        }
    return picture;
}

// The picture as it shows over black (colour times alpha): lossy codecs need not
// keep colours nobody sees.
TPicture Visible(TPicture picture) {
    // Pictures without alpha come back unchanged.
    if (picture.PixelFormat != TPixelFormat::Bit32) return picture;
    for (int y = 0; y < picture.Height; ++y)
        for (int x = 0; x < picture.Width; ++x) {
            std::uint8_t* p = picture.ScanLine(y) + 4 * x;
            for (int c = 0; c < 3; ++c)
                p[c] = std::uint8_t((p[c] * p[3] + 127) / 255);
        }
    return picture;
}

TPicture LoadWithPlugin(const std::string& file, const std::string& ext) {
    TPicture picture;
    // Load fills the picture. Failures come out as EImageError, which the damage tests catch.
    Plugins().Load(file, ext, picture);
    return picture;
}

// A reference decoder holds three things: its command line, the name of its output file inside the
// test's temp folder, and the format name that test::PeerRead uses to read that output.
struct TPeer {
    std::vector<std::string> Decode; // "IN" and "OUT" stand for the files
    std::string OutName;
    std::string Coder;
};

// dwebp is asked for PAM, which keeps alpha. The other two tools are given a .png output name and
// their output is read back as PNG.
const TPeer kDwebp{{"dwebp", "-quiet", "IN", "-pam", "-o", "OUT"}, "peer.pam", "PAM"};
const TPeer kHeifConvert{{"heif-convert", "IN", "OUT"}, "peer.png", "PNG"};
const TPeer kDjxl{{"djxl", "IN", "OUT"}, "peer.png", "PNG"};

std::vector<std::string> WithFiles(std::vector<std::string> argv, const std::string& in,
                                   const std::string& out) {
    for (std::string& a : argv)
        a = a == "IN" ? in : a == "OUT" ? out : a;
    return argv;
}

// The picture the library's own command-line decoder makes of the file.
TPicture PeerDecode(const TPeer& peer, const std::string& file, const test::TTempFolder& folder) {
    // Every peer decode in one folder writes to the same output name, so each call overwrites the
    // last.
    const std::string out = folder / peer.OutName;
    RunTool(WithFiles(peer.Decode, file, out));
    return test::PeerRead(test::ReadBytes(out), peer.Coder);
}

TEST(CodecPluginsTest, FilesMadeByTheLibrariesToolsLoadAsTheirOwnDecodersShowThem) {
    // Encode is the library tool's command. Alpha decides both the scene and whether the source
    // PNG is 32-bit. Lossless means the load must equal the original exactly.
    const struct {
        const char* Name;
        std::vector<std::string> Encode;
        TPeer Peer;
        bool Alpha;
        bool Lossless;
    } cases[] = {
        {"a.webp",
         {"cwebp", "-quiet", "-lossless", "-exact", "IN", "-o", "OUT"},
         kDwebp,
         true,
         true},
        {"b.webp", {"cwebp", "-quiet", "-q", "70", "IN", "-o", "OUT"}, kDwebp, true, false},
        {"c.webp", {"cwebp", "-quiet", "-q", "70", "IN", "-o", "OUT"}, kDwebp, false, false},
        {"a.heic", {"heif-enc", "-q", "80", "IN", "-o", "OUT"}, kHeifConvert, true, false},
        {"b.heif", {"heif-enc", "-q", "60", "IN", "-o", "OUT"}, kHeifConvert, false, false},
        {"a.avif", {"heif-enc", "-A", "-q", "80", "IN", "-o", "OUT"}, kHeifConvert, true, false},
        {"a.jxl", {"cjxl", "-d", "0", "IN", "OUT"}, kDjxl, true, true},
        {"b.jxl", {"cjxl", "-d", "1.5", "IN", "OUT"}, kDjxl, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        test::TTempFolder folder;
        const TPicture original = Scene(96, 64, c.Alpha);
        const std::string png = folder / "in.png", file = folder / c.Name;
        // The source file for the library tool is written by the test support's own PNG writer.
        test::WriteBytes(png, test::PeerWrite(original, c.Alpha ? "PNG32" : "PNG24"));
        RunTool(WithFiles(c.Encode, png, file));
        const std::string ext = ExtensionOf(file);
        const TPicture ours = LoadWithPlugin(file, ext);
        EXPECT_EQ(ours.PixelFormat, c.Alpha ? TPixelFormat::Bit32 : TPixelFormat::Bit24);
        // A Max of 1 allows one level of rounding difference between our decode and the library's
        // own decoder.
        EXPECT_LE(test::Compare(ours, PeerDecode(c.Peer, file, folder), test::TChannels::All).Max,
                  1);
        // The check cuts both ways: a lossy case that happens to match exactly also fails.
        EXPECT_EQ(test::Compare(ours, original, test::TChannels::All).Max == 0, c.Lossless);
        // Comparing premultiplied pictures ignores colour under clear alpha, which lossy encoders
        // may change.
        const test::TDifference fromOriginal =
            test::Compare(Visible(ours), Visible(original), test::TChannels::All);
        EXPECT_LT(fromOriginal.Mean, 4.0); // the right picture, not just the peer's mistake
    }
}

TEST(CodecPluginsTest, PicturesRoundTripWithTheirAlphaAndStandardFiles) {
    const struct {
        const char* Ext;
        const char* Options;
        TPeer Peer;
        // In the case list, JXL with quality=100 is expected to be exactly lossless, just like
        // lossless=1.
        int MaxError; // from the original; 0 = lossless
    } cases[] = {
        {"WEBP", "lossless=1", kDwebp, 0}, {"WEBP", "quality=90", kDwebp, 40},
        {"JXL", "lossless=1", kDjxl, 0},   {"JXL", "quality=100", kDjxl, 0},
        {"JXL", "distance=1", kDjxl, 40},  {"AVIF", "quality=90", kHeifConvert, 40},
    };
    for (const auto& c : cases)
        for (bool alpha : {true, false}) {
            SCOPED_TRACE(std::string(c.Ext) + " " + c.Options + (alpha ? " alpha" : ""));
            test::TTempFolder folder;
            const TPicture original = Scene(80, 56, alpha);
            const std::string file = folder / (std::string("out.") + c.Ext);
            // If the format cannot be saved, ASSERT ends the whole test rather than letting the
            // save fail later.
            ASSERT_TRUE(Plugins().CanSave(c.Ext));
            Plugins().SaveKeepingAlpha(file, c.Ext, original, c.Options);
            const TPicture back = LoadWithPlugin(file, c.Ext);
            EXPECT_EQ(back.PixelFormat, alpha ? TPixelFormat::Bit32 : TPixelFormat::Bit24);
            // Lossless cases compare raw pixels, including colours under clear alpha. Lossy cases
            // compare only what is visible.
            const test::TDifference error =
                test::Compare(c.MaxError ? Visible(back) : back,
                              c.MaxError ? Visible(original) : original, test::TChannels::All);
            EXPECT_LE(error.Max, c.MaxError);
            if (c.MaxError > 0) {
                EXPECT_LT(error.Mean, 3.0);
            }
            // Our written file must decode the same with the library's own tool, within one level.
            EXPECT_LE(
                test::Compare(back, PeerDecode(c.Peer, file, folder), test::TChannels::All).Max, 1);
        }
}

TEST(CodecPluginsTest, WebpColourProfilesAreHandedOverChecked) {
    // A profile whose size field lies is no profile: the picture loads without one.
    std::vector<std::uint8_t> lying = test::AdobeRgbProfile();
    // ICC headers keep the profile size big-endian in their first four bytes. Flipping bit 4 of
    // the last of those bytes makes the declared size differ from the data by 16.
    lying[3] ^= 0x10;
    const struct {
        const char* What;
        std::vector<std::uint8_t> Embedded; // empty: no ICCP chunk
        // An empty Expected means the loaded picture must carry no profile.
        std::vector<std::uint8_t> Expected;
    } cases[] = {
        {"ProPhoto", test::ProPhotoProfile(), test::ProPhotoProfile()},
        {"Adobe RGB", test::AdobeRgbProfile(), test::AdobeRgbProfile()},
        {"none", {}, {}},
        {"damaged", lying, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        test::TTempFolder folder;
        const std::string plain = folder / "plain.webp", tagged = folder / "tagged.webp";
        // Saving lossless makes both files decode to identical pixels. The final comparison
        // therefore shows the profile leaves the pixels alone.
        Plugins().SaveKeepingAlpha(plain, "WEBP", Scene(40, 30, false), "lossless=1");
        if (c.Embedded.empty()) {
            // With no profile to embed, the tagged file is a byte copy of the plain one.
            RunTool({"cp", plain, tagged});
        } else {
            test::WriteBytes(folder / "profile.icc", c.Embedded);
            RunTool({"webpmux", "-set", "icc", folder / "profile.icc", plain, "-o", tagged});
        }
        // The profile travels with the picture and only with it.
        const TPicture picture = LoadWithPlugin(tagged, "WEBP");
        // Loading the plain file after the tagged one checks that a profile does not stay behind
        // from the previous load.
        const TPicture again = LoadWithPlugin(plain, "WEBP");
        EXPECT_EQ(picture.IccProfile, c.Expected);
        EXPECT_TRUE(again.IccProfile.empty());
        EXPECT_EQ(test::Compare(picture, again, test::TChannels::All).Max, 0);
    }
}

TEST(CodecPluginsTest, QualityOptionsTradeSizeForFidelity) {
    const struct {
        const char* Ext;
        const char* Low;
        const char* High;
    } cases[] = {{"WEBP", "quality=10", "quality=95"},
                 {"JXL", "quality=30", "quality=95"},
                 {"JXL", "distance=6", "distance=0.5"},
                 {"AVIF", "quality=10", "quality=95"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Ext) + " " + c.Low + " " + c.High);
        test::TTempFolder folder;
        const TPicture original = test::MakeTestPicture(64, 48); // noise: hard to compress
        const std::string low = folder / (std::string("low.") + c.Ext),
                          high = folder / (std::string("high.") + c.Ext);
        Plugins().SaveKeepingAlpha(low, c.Ext, original, c.Low);
        Plugins().SaveKeepingAlpha(high, c.Ext, original, c.High);
        // The lower setting must give a strictly smaller file and a strictly larger mean error.
        EXPECT_LT(test::ReadBytes(low).size(), test::ReadBytes(high).size());
        EXPECT_GT(test::Compare(LoadWithPlugin(low, c.Ext), original).Mean,
                  test::Compare(LoadWithPlugin(high, c.Ext), original).Mean);
    }
}

// A JPEG XL code stream that only declares its size (the picture never follows).
TBytes JxlHeaderOnly(std::uint32_t width, std::uint32_t height) {
    // The code stream begins with the JPEG XL signature bytes 0xFF 0x0A.
    TBytes out{0xFF, 0x0A};
    int count = 0; // bits written after the signature, least significant first
    // put appends n bits of value, least significant first. A new zero byte is started whenever
    // the running count reaches a multiple of 8.
    auto put = [&](std::uint64_t value, int n) {
        for (int i = 0; i < n; ++i, ++count) {
            if (count % 8 == 0) out.push_back(0);
            out.back() |= std::uint8_t(((value >> i) & 1) << (count % 8));
        }
    };
    put(0, 1); // not a small size
    put(3, 2); // height: 30 bits follow
    // The size is stored minus one, so 40000 is written as 39999.
    put(height - 1, 30);
    put(0, 3); // no ratio: the width follows
    put(3, 2);
    put(width - 1, 30);
    put(1, 1); // default metadata
    // That is 1+2+30+3+2+30+1 = 69 bits, which is 9 bytes after the signature, 11 bytes in all.
    return out;
}

TEST(CodecPluginsTest, DamagedAndOversizedFilesGiveErrors) {
    test::TTempFolder folder;
    const TPicture picture = Scene(48, 32, true);
    for (const char* ext : {"WEBP", "AVIF", "JXL"}) {
        const std::string good = folder / (std::string("good.") + ext);
        Plugins().SaveKeepingAlpha(good, ext, picture, "quality=80");
        const TBytes file = test::ReadBytes(good);
        TBytes flipped = file;
        // Every seventh byte from one third of the file onward is XORed with 0x5A. The start is
        // left intact, so the header still parses and the damage falls in the data.
        for (std::size_t i = file.size() / 3; i < file.size(); i += 7)
            flipped[i] ^= 0x5A;
        const struct {
            const char* Name;
            TBytes Bytes;
            bool MayLoad; // damage a decoder may not notice; it must still not crash
        } cases[] = {{"empty", {}, false},
                     {"tiny", TBytes(file.begin(), file.begin() + 20), false},
                     {"half", TBytes(file.begin(), file.begin() + file.size() / 2), false},
                     {"noise", TBytes(500, 0xA5), false},
                     {"flipped", flipped, true}};
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(ext) + " " + c.Name);
            const std::string name = folder / (std::string(c.Name) + "." + ext);
            test::WriteBytes(name, c.Bytes);
            TPicture loaded;
            // Either outcome passes: an EImageError, or a successful load that MayLoad allows and
            // that keeps the width of 48. Any other exception escapes and fails the test.
            try {
                Plugins().Load(name, ext, loaded);
                EXPECT_TRUE(c.MayLoad);
                EXPECT_EQ(loaded.Width, 48);
            } catch (const EImageError&) {
            }
        }
        try {
            // A file that does not exist must also give EImageError, and with a specific message.
            LoadWithPlugin(folder / (std::string("missing.") + ext), ext);
            ADD_FAILURE() << ext;
        } catch (const EImageError& e) {
            EXPECT_STREQ(e.what(), "Unable to open file");
        }
    }
    // Sizes beyond the program's limit are refused before the pixels are allocated.
    test::TDngScene huge;
    huge.StoredWidth = 40000;
    // This is 40000 x 40000, or 1.6 billion pixels.
    huge.StoredHeight = 40000;
    test::WriteBytes(folder / "huge.dng", test::MakeDng(huge));
    test::WriteBytes(folder / "huge.jxl", JxlHeaderOnly(40000, 40000));
    test::WriteBytes(folder / "wide.jxl",
                     JxlHeaderOnly(20000, 20001)); // 400 million pixels + 20000
    for (const char* name : {"huge.dng", "huge.jxl", "wide.jxl"}) {
        try {
            // Each of the three files must give "Image too large", not some other error.
            LoadWithPlugin(folder / name, ExtensionOf(name));
            ADD_FAILURE() << name;
        } catch (const EImageError& e) {
            EXPECT_STREQ(e.what(), "Image too large") << name;
        }
    }
}

// A scene of grey steps and colour patches, as the camera's light.
void GreySteps(int x, int y, double rgb[3]) {
    // Each step is 8 pixels wide, and x/8 is an integer division. Steps 0 to 7 get levels from
    // 0.05 to 0.95, in equal jumps of 0.9/7.
    const double level = 0.05 + 0.9 * (x / 8) / 7.0;
    rgb[0] = rgb[1] = rgb[2] = level;
    // In the lower half one channel is darkened to 30%. The channel rotates with the step: step 0
    // takes channel 0, step 1 channel 1, and so on.
    if (y >= 32) rgb[(x / 8) % 3] *= 0.3; // colour patches below
}

TEST(CodecPluginsTest, CameraRawLoadsAtFullSizeAsLibRawsOwnConverterMakesIt) {
    test::TTempFolder folder;
    test::TDngScene scene;
    scene.Width = 64;
    scene.Height = 48;
    scene.Light = GreySteps;
    const std::string file = folder / "scene.dng";
    test::WriteBytes(file, test::MakeDng(scene));
    const TPicture ours = LoadWithPlugin(file, "DNG");
    ASSERT_EQ(ours.PixelFormat, TPixelFormat::Bit24);
    ASSERT_EQ(ours.Width, 64);
    ASSERT_EQ(ours.Height, 48);
    int exitCode = -1;
    // Camera white balance, sRGB, 8 bits: the converter's output to standard output.
    const TBytes ppm = test::RunProgram({"dcraw_emu", "-w", "-Z", "-", file}, {}, exitCode);
    ASSERT_EQ(exitCode, 0);
    // Our picture must match the converter's 8-bit output within one level.
    EXPECT_LE(test::Compare(ours, test::PeerRead(ppm, "PPM")).Max, 1);
    // The camera's white balance makes the grey steps grey, brighter to the right.
    int previous = -1;
    for (int step = 0; step < 8; ++step) {
        // Each sample is taken at x = step*8+4, the middle of a step, on row 12, which lies in the
        // grey upper half.
        const TColor32 c = PicturePixel(ours, step * 8 + 4, 12);
        EXPECT_NEAR(int(RedOf(c)), int(GreenOf(c)), 6) << step;
        EXPECT_NEAR(int(BlueOf(c)), int(GreenOf(c)), 6) << step;
        // previous starts at -1, so step 0 passes whatever its level. After that, green must rise
        // strictly from step to step.
        EXPECT_GT(int(GreenOf(c)), previous) << step;
        previous = int(GreenOf(c));
    }
    // Damaged raw files: errors, never a crash.
    const TBytes bytes = test::ReadBytes(file);
    for (std::size_t size : {std::size_t(0), std::size_t(8), std::size_t(200), bytes.size() / 2}) {
        // The DNG bytes are cut and saved as .nef. Raw loading is thus exercised through the NEF
        // extension as well.
        test::WriteBytes(folder / "cut.nef", TBytes(bytes.begin(), bytes.begin() + size));
        EXPECT_THROW(LoadWithPlugin(folder / "cut.nef", "NEF"), EImageError) << size;
    }
}

TEST(CodecPluginsTest, CameraRawThumbnailsComeFromTheEmbeddedPreviewWhenItIsLargeEnough) {
    test::TTempFolder folder;
    test::TDngScene scene;
    scene.Width = 160;
    scene.Height = 120;
    scene.Light = GreySteps;
    scene.PreviewWidth = 80;
    scene.PreviewHeight = 60;
    scene.PreviewColour = 0xC01060;
    const std::string file = folder / "preview.dng";
    test::WriteBytes(file, test::MakeDng(scene));
    const struct {
        const char* Options;
        int Width;
        bool Preview;
    } cases[] = {{"thumbnail=80", 80, true},
                 {"thumbnail=50", 80, true},
                 {"thumbnail=81", 160, false}, // the preview is too small
                 {"", 160, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Options);
        TPicture picture;
        Plugins().Load(file, "DNG", picture, c.Options);
        EXPECT_EQ(picture.Width, c.Width);
        // Both sources keep 4:3, so 80 gives 60 and 160 gives 120.
        EXPECT_EQ(picture.Height, c.Width * 3 / 4);
        // The centre pixel equals the preview's solid colour only when the preview was used.
        EXPECT_EQ(PicturePixel(picture, picture.Width / 2, picture.Height / 2) ==
                      Color32(0xC0, 0x10, 0x60),
                  c.Preview);
    }
}

TEST(CodecPluginsTest, PlugInFormatsFollowTheFixedEntriesOfTheDialogs) {
    // A folder with no plug-ins gives the fixed entries alone, which serve as the baseline.
    const TImagePlugins none("/nonexistent");
    const std::vector<TFilterEntry> fixedAlbum = AlbumFilters(none),
                                    album = AlbumFilters(Plugins());
    const std::vector<TFilterEntry> fixedSave = SaveFilters(none), save = SaveFilters(Plugins());
    const std::string raw =
        "*.dng;*.nef;*.nrw;*.cr2;*.cr3;*.crw;*.arw;*.srf;*.sr2;*.orf;*.rw2;"
        "*.raf;*.pef;*.srw;*.x3f;*.3fr;*.mrw;*.kdc;*.erf;*.mef;*.mos;*.iiq;*.rwl";
    // Plug-ins in file name order: heif, jp2 (only table extensions), jxl, raw, webp.
    EXPECT_EQ(album[0].Pattern,
              fixedAlbum[0].Pattern + ";*.heic;*.heif;*.hif;*.avif;*.jxl;" + raw + ";*.webp");
    // The 29 new entries are the 5 HEIF/AVIF/JXL patterns, the 23 raw patterns and the one for
    // WebP. jp2 adds no entries.
    ASSERT_EQ(album.size(), fixedAlbum.size() + 29);
    // The fixed entries after the first must be unchanged. Only the first, combined pattern grows.
    EXPECT_TRUE(std::equal(fixedAlbum.begin() + 1, fixedAlbum.end(), album.begin() + 1));
    const std::size_t n = fixedAlbum.size();
    // The order after the fixed entries is heic (n), heif, hif, avif (n+3), jxl (n+4), then dng
    // (n+5) leading the raw list.
    EXPECT_EQ(album[n], (TFilterEntry{"HEIC - HEIF/AVIF Image (32 bit)", "*.heic"}));
    EXPECT_EQ(album[n + 3], (TFilterEntry{"AVIF - HEIF/AVIF Image (32 bit)", "*.avif"}));
    EXPECT_EQ(album[n + 4], (TFilterEntry{"JXL - JPEG XL Image (32 bit)", "*.jxl"}));
    EXPECT_EQ(album[n + 5], (TFilterEntry{"DNG - Camera RAW (24 bit)", "*.dng"}));
    EXPECT_EQ(album.back(), (TFilterEntry{"WEBP - WebP Image (32 bit)", "*.webp"}));
    // Only the writers: AVIF, JPEG XL, WebP.
    ASSERT_EQ(save.size(), fixedSave.size() + 3);
    // In the save list even the first entry is unchanged. The writers are only appended, AVIF
    // first and WebP last.
    EXPECT_TRUE(std::equal(fixedSave.begin(), fixedSave.end(), save.begin()));
    EXPECT_EQ(save[fixedSave.size()], (TFilterEntry{"AVIF - AVIF Image (32 bit)", "*.avif"}));
    EXPECT_EQ(save.back(), (TFilterEntry{"WEBP - WebP Image (32 bit)", "*.webp"}));
}

TEST(CodecPluginsTest, WithoutThePlugInsTheirExtensionsAreUnsupported) {
    // The test program's folder holds no plug-in.
    TFormatDispatcher images;
    test::TTempFolder folder;
    const std::string file = folder / "a.webp";
    // The file is made by the plug-ins, so it is valid WebP. The load failure below can then come
    // only from the missing plug-ins.
    Plugins().SaveKeepingAlpha(file, "WEBP", Scene(8, 8, false), "");
    for (const char* name : {"a.webp", "a.avif", "a.heic", "a.jxl", "a.dng", "a.cr2"}) {
        // These checks go by name alone; only a.webp exists on disk.
        EXPECT_EQ(images.ReadKindOf(name), TReadKind::None) << name;
        EXPECT_EQ(images.WriteKindOf(name), TWriteKind::None) << name;
    }
    EXPECT_FALSE(images.LoadImage(file));
    EXPECT_TRUE(images.Picture.Empty());
}

} // namespace
} // namespace vz
