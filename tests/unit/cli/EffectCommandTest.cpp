// vistello-cli effect, run as the program it is, against the library run in-process.

#include "imaging/core/Random.h"
#include "imaging/effects/EffectRecipes.h"
#include "imaging/effects/GaussBlur.h"
#include "imaging/effects/PixelEffects.h"
#include "imaging/effects/Resampler.h"
#include "imaging/effects/Rotate.h"
#include "imaging/effects/UserFilter.h"
#include "imaging/files/FormatDispatcher.h"
#include "support/TempFolder.h"
#include "unit/cli/RunCli.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

namespace vz {
namespace {

namespace fs = std::filesystem;

class EffectCommand : public ::testing::Test {
protected:
    // Joins the name onto the test's temporary folder.
    std::string File(const std::string& name) const { return folder_ / name; }

    // Runs vistello-cli with the words as arguments (no shell); exit code and stderr.
    std::pair<int, std::string> Run(const std::vector<std::string>& words) const {
        // Stdout is dropped, because these tests judge only the exit code, stderr and the files
        // written.
        const clitest::TRun run = clitest::RunCli(words, File("run"));
        return {run.ExitCode, run.Err};
    }

    static void Save(const TBitmap32& bitmap, const std::string& fileName) {
        TFormatDispatcher images;
        images.SetBitmap(bitmap);
        // Turned off so that saving runs without asking for format options.
        images.AskSaveOptions = false;
        // ASSERT_TRUE in a void helper returns only from Save, so a failed save reports the
        // failure but leaves the calling test running.
        ASSERT_TRUE(images.SaveImage(fileName));
    }
    static TBitmap32 Load(const std::string& fileName) {
        TFormatDispatcher images;
        TBitmap32 bitmap;
        // EXPECT rather than ASSERT, because ASSERT needs a void function. On failure the bitmap
        // is returned as the loader left it, and the comparison after it fails.
        EXPECT_TRUE(LoadBitmap32(images, fileName, bitmap));
        return bitmap;
    }

    test::TTempFolder folder_;
};

// A 37 x 23 picture from a fixed-seed Mersenne Twister, so every run gets the same pixels. Every
// column but 3 has the top bit forced on, while column 3 keeps whatever bit the generator gave.
TBitmap32 Picture() {
    TBitmap32 b(37, 23);
    std::mt19937 gen(4);
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            b.SetPixel(x, y, static_cast<TColor32>(gen()) | (x == 3 ? 0u : 0x80000000u));
    return b;
}

TEST_F(EffectCommand, StepsGiveTheLibrarysResult) {
    const TBitmap32 source = Picture();
    const std::string in = File("in.png");
    Save(source, in);
    struct Case {
        std::vector<std::string> Steps;
        std::function<void(TBitmap32&)> Expected;
    };
    // Each case pairs the command-line steps with the library calls they should make, and the
    // arguments pass through as typed. For example, contrast -40 becomes ApplyPixelEffect(b, -40,
    // 0, 0, Contrast), applied after the gamma step.
    const Case cases[] = {
        {{"hsl", "1000", "-2000", "-32768"},
         [](TBitmap32& b) { ApplyPixelEffect(b, 1000, -2000, -32768, TPixelEffect::HSL); }},
        {{"gamma", "2.0", "contrast", "-40"},
         [](TBitmap32& b) {
             ApplyPixelEffect(b, 2.0, 0, 0, TPixelEffect::Gamma);
             ApplyPixelEffect(b, -40, 0, 0, TPixelEffect::Contrast);
         }},
        {{"tint", "FF8000"}, [](TBitmap32& b) { GlassSatin(b, Color32(255, 128, 0)); }},
        {{"kernel5", "2", "posterize", "3"},
         [](TBitmap32& b) {
             Convolve5x5(b, Kernel5Entry(2));
             ApplyPixelEffect(b, 3, 0, 0, TPixelEffect::Posterize);
         }},
        {{"despeckle", "30", "0", "1"}, [](TBitmap32& b) { DespeckleBrowser(b, 30, false, true); }},
        {{"mononoise", "90"},
         [](TBitmap32& b) {
             // The command gets --seed=77 below, so the library's generator is seeded with the
             // same value before the noise for the two results to match.
             SetRandomSeed(77);
             ApplyPixelEffect(b, 90, 0, 0, TPixelEffect::MonoNoise);
         }},
        {{"rotate90", "freerotate", "-30", "00FFFFFF"},
         [](TBitmap32& b) {
             Rotate90(b);
             // The colour word 00FFFFFF is read as hexadecimal, and it must match 0x00FFFFFFu
             // here.
             FreeRotate(b, 0x00FFFFFFu, -30.0f);
         }},
        {{"resize", "50", "12", "3"},
         [](TBitmap32& b) { ResizeWorking(b, 50, 12, TResizeFilter::Lanczos); }},
    };
    for (const Case& c : cases) {
        // Every case writes the same out.png, which is loaded and checked before the next case
        // overwrites it. The seed option comes before the steps.
        std::vector<std::string> words = {"effect", in, File("out.png"), "--seed=77"};
        words.insert(words.end(), c.Steps.begin(), c.Steps.end());
        const auto [code, err] = Run(words);
        ASSERT_EQ(code, 0) << c.Steps[0] << ": " << err;
        TBitmap32 expected = source;
        c.Expected(expected);
        // Exact equality: the command must reproduce the library's pixels bit for bit.
        EXPECT_TRUE(Load(File("out.png")) == expected) << c.Steps[0];
    }
}

TEST_F(EffectCommand, GBlurKeepsAlpha) {
    const TBitmap32 source = Picture();
    Save(source, File("in.png"));
    const auto [code, err] = Run({"effect", File("in.png"), File("out.png"), "gblur", "3"});
    ASSERT_EQ(code, 0) << err;
    const TBitmap32 out = Load(File("out.png"));
    TPicture colours;
    // The reference blurs only the three colour bytes in a 24-bit picture. The command must
    // therefore blur the colours the same way and carry each source pixel's alpha over unchanged.
    colours.SetSize(TPixelFormat::Bit24, source.Width(), source.Height());
    for (int y = 0; y < source.Height(); ++y)
        for (int x = 0; x < source.Width(); ++x)
            for (int c = 0; c < 3; ++c)
                colours.ScanLine(y)[x * 3 + c] = std::uint8_t(source.Pixel(x, y) >> (8 * c));
    GBlur(colours, 3.0);
    for (int y = 0; y < source.Height(); ++y)
        for (int x = 0; x < source.Width(); ++x) {
            const std::uint8_t* c = colours.ScanLine(y) + x * 3;
            ASSERT_EQ(out.Pixel(x, y), Color32(c[2], c[1], c[0], AlphaOf(source.Pixel(x, y))))
                << x << "," << y;
        }
}

TEST_F(EffectCommand, BadUsageAndFailures) {
    Save(Picture(), File("in.png"));
    const std::string in = File("in.png"), out = File("out.png");
    // Code 2 marks bad usage, 1 a failure while reading or computing, and 3 an output extension no
    // writer exists for. The empty ErrPart of that case always matches, so it needs no message.
    // "--seed=-1" checks that a negative seed is refused.
    const struct {
        std::vector<std::string> Words;
        int Code;
        std::string ErrPart;
    } cases[] = {
        {{"effect", in, out}, 2, "Too few"},
        {{"effect", in, out, "blurr", "3"}, 2, "unknown effect step \"blurr\""},
        {{"effect", in, out, "rgb", "1", "2"}, 2, "rgb needs 3"},
        {{"effect", in, out, "contrast", "256"}, 2, "out of range"},
        {{"effect", in, out, "gamma", "abc"}, 2, "not a number"},
        {{"effect", in, out, "gamma", "0.05"}, 2, "out of range"},
        {{"effect", in, out, "tint", "FF00"}, 2, "hexadecimal"},
        {{"effect", in, out, "kernel3", "23"}, 2, "0..22"},
        {{"effect", in, out, "resize", "10", "10", "5"}, 2, "out of range"},
        {{"effect", in, out, "--seed=-1", "negative"}, 2, "--seed"},
        {{"effect", in, out, "--sead=1", "negative"}, 2, "Unknown option"},
        {{"effect", File("missing.png"), out, "negative"}, 1, "missing.png"},
        {{"effect", in, File("out.unknownext"), "negative"}, 3, ""},
        {{"effect", in, out, "resize", "40000", "10", "1"}, 1, "Image too large"},
    };
    for (const auto& c : cases) {
        const auto [code, err] = Run(c.Words);
        EXPECT_EQ(code, c.Code) << c.Words.back() << ": " << err;
        EXPECT_NE(err.find(c.ErrPart), std::string::npos) << c.Words.back() << ": " << err;
    }
    // No case writes out.png successfully, so a failing case must not leave a partial output
    // behind.
    EXPECT_FALSE(fs::exists(out)) << "no output after a failure";
}

} // namespace
} // namespace vz
