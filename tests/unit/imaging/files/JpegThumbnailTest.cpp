/*
 * Tests scaled JPEG decoding for display. DecodeJpegScaled must give up when its cancel flag is
 * set and otherwise fit the picture into the requested box. DecodeJpegForView reads a file, turns
 * it upright only when the dispatcher's default says to apply orientation, keeps the ICC profile
 * and reports the upright full size. It raises on missing, foreign or truncated files. A fixture
 * writes each file into a folder named after the process and, after each test, restores the
 * orientation default and deletes the folder.
 */
#include "imaging/files/JpegThumbnail.h"

#include "imaging/core/ImageError.h"
#include "imaging/files/FormatDispatcher.h"
#include "support/Bytes.h"
#include "support/IccProfiles.h"
#include "support/JpegMaker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace vz {
namespace {

// Stored with its left half red and its right half blue.
test::TJpegMaker Halves(int width, int height) {
    // Component 1 is always zero. Component 0 is 255 on the left half and component 2 is 255 on
    // the right half; for width 800 at x = 100, component 2 gives (true == false), so 0.
    test::TJpegMaker maker;
    maker.Size(width, height)
        .Colours(test::TJpegColours::Rgb)
        .Quality(90)
        .Sample([width](int x, int, int c) -> std::uint8_t {
            if (c == 1) return 0;
            return (x < width / 2) == (c == 0) ? 255 : 0;
        });
    return maker;
}

bool Reddish(TColor32 c) {
    // The thresholds leave room for compression and scaling blur.
    return RedOf(c) > 200 && BlueOf(c) < 60;
}

class TJpegForViewTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The orientation default is a process-wide setting that some tests change, so it is put
        // back before the next test.
        TFormatDispatcher::SetDefaultApplyOrientation(true);
        std::filesystem::remove_all(dir_);
    }
    // Every call writes to the same name, so each write replaces the file left by the previous
    // one.
    std::string Write(const test::TBytes& bytes) {
        const std::string name = dir_ + "/view.jpg";
        test::WriteBytes(name, bytes);
        return name;
    }
    // Putting the process id in the name keeps separate test processes from sharing the folder.
    std::string dir_ = [] {
        const std::string dir =
            std::filesystem::temp_directory_path() / ("jpeg-view-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        return dir;
    }();
};

TEST_F(TJpegForViewTest, SetCancelFlagAbandonsTheDecode) {
    const test::TBytes jpeg = Halves(800, 400).Make();
    std::atomic<bool> cancel = true;
    // A flag already set yields an empty bitmap, but the source width is still reported.
    const TScaledJpeg abandoned = DecodeJpegScaled(jpeg, 100, 100, &cancel);
    EXPECT_TRUE(abandoned.Bitmap.Empty());
    EXPECT_EQ(abandoned.SourceWidth, 800);
    cancel = false;
    // An 800 x 400 picture in a 100 x 100 box keeps its 2:1 shape, giving 100 x 50.
    const TScaledJpeg decoded = DecodeJpegScaled(jpeg, 100, 100, &cancel);
    EXPECT_EQ(decoded.Bitmap.Width(), 100);
    EXPECT_EQ(decoded.Bitmap.Height(), 50);
}

TEST_F(TJpegForViewTest, PreviewIsUprightAndCoversTheView) {
    struct TCase {
        int Orientation;
        bool Apply;
        int Width, Height; // the preview
        int FullW, FullH;  // the upright full size
        int RedX, RedY;    // a point in the red half of the preview
    };
    // 1600 x 800 stored; the view 200 x 200 fits 200 x 100 (or 100 x 200 turned).
    const TCase cases[] = {
        {1, true, 200, 100, 1600, 800, 20, 50},
        {3, true, 200, 100, 1600, 800, 180, 50}, // half a turn: red on the right
        {6, true, 100, 200, 800, 1600, 50, 20},  // a quarter clockwise: red on top
        {8, true, 100, 200, 800, 1600, 50, 180}, // a quarter back: red below
        {6, false, 200, 100, 1600, 800, 20, 50}, // orientation switched off
    };
    const std::vector<std::uint8_t> profile = test::AdobeRgbProfile();
    for (const TCase& c : cases) {
        // Each case sets the global default first, because DecodeJpegForView reads that default.
        TFormatDispatcher::SetDefaultApplyOrientation(c.Apply);
        test::TJpegMaker maker = Halves(1600, 800);
        // The orientation goes into an APP1 (0xE1) Exif marker, and the profile is attached as
        // well.
        maker.Marker(0xE1, test::ExifOrientation(c.Orientation)).IccProfile(profile);
        const TScaledJpeg view = DecodeJpegForView(Write(maker.Make()), 200, 200);
        const std::string label = std::to_string(c.Orientation) + (c.Apply ? "" : " off");
        // A denominator of 8 takes the 1600-wide picture to exactly the 200-wide view.
        EXPECT_EQ(view.ScaleDenominator, 8) << label;
        EXPECT_EQ(view.Bitmap.Width(), c.Width) << label;
        EXPECT_EQ(view.Bitmap.Height(), c.Height) << label;
        EXPECT_EQ(view.SourceWidth, c.FullW) << label;
        EXPECT_EQ(view.SourceHeight, c.FullH) << label;
        EXPECT_TRUE(Reddish(view.Bitmap.Pixel(c.RedX, c.RedY))) << label;
        EXPECT_EQ(view.IccProfile, profile) << label;
    }
}

TEST_F(TJpegForViewTest, MissingOrForeignFilesRaise) {
    EXPECT_THROW(DecodeJpegForView(dir_ + "/none.jpg", 100, 100), EImageError);
    EXPECT_THROW(DecodeJpegForView(Write(test::BytesOf("GIF89a not a JPEG")), 100, 100),
                 EImageError);
    test::TBytes cut = Halves(400, 300).Make();
    cut.resize(cut.size() / 2);
    EXPECT_THROW(DecodeJpegForView(Write(cut), 100, 100), EImageError);
}

} // namespace
} // namespace vz
