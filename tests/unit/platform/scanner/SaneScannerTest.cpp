/*
 * Drives the scanner library wrapper end to end against the library's own test driver, which makes
 * up pictures. SetUp switches that driver on before constructing the library, and skips the test
 * where the library or the "test:0" device is absent. Device opens "test:0" afresh and sets the
 * pause options and then the test's own; Scan adds one ScanPicture and a Cancel. The tests cover
 * listing, each mode and depth, three-pass colour, unknown heights, cancelling, the feeder, error
 * messages and fitting chosen settings to the scanner's options.
 */
#include "platform/scanner/SaneDevice.h"
#include "platform/scanner/SaneLibrary.h"
#include "platform/scanner/ScanJob.h"
#include "platform/scanner/ScanSettings.h"
#include "platform/scanner/ScannerErrors.h"
#include "unit/platform/scanner/TestBackend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vz {
namespace {

using TOptionsDialog = std::vector<std::pair<std::string, std::string>>;

// Set before the test's options in Device, so a test that lists "read-delay" or
// "read-delay-duration" itself overrides these values.
const TOptionsDialog kDriverPause = {{"read-delay", "yes"}, {"read-delay-duration", "100000"}};

// The test driver's first device with `options` set; the library stays loaded for
// the test's life. Skips the test where the library or its test driver is missing.
class SaneScanner : public ::testing::Test {
protected:
    // UseTestBackend must come first, because the driver's configuration has to exist before the
    // library's first initialisation. GTEST_SKIP returns from SetUp, so when loading fails
    // library_ stays null and the Sources call below is never reached.
    void SetUp() override {
        test::UseTestBackend();
        try {
            library_ = std::make_unique<TSaneLibrary>();
        } catch (const EScannerNotInstalledError& e) {
            GTEST_SKIP() << "The scanner library is not installed here: " << e.what();
        }
        const std::vector<TScanSource> sources = library_->Sources();
        if (std::none_of(sources.begin(), sources.end(),
                         [](const TScanSource& s) { return s.Name == "test:0"; }))
            GTEST_SKIP() << "The scanner library has no test driver here";
    }
    // Closes the device before releasing the library it was opened from.
    void TearDown() override {
        device_.reset();
        library_.reset();
    }

    // Any earlier device is closed first, so a reference returned before must not be used after
    // the next call. Options are set in list order, so a later entry for the same name wins. The
    // device lives until the next Device call or TearDown.
    TSaneDevice& Device(const TOptionsDialog& options) {
        device_.reset(); // a scanner is opened once at a time
        device_ = library_->Open("test:0");
        for (const auto& [name, value] : kDriverPause)
            device_->SetOption(name, value);
        for (const auto& [name, value] : options)
            device_->SetOption(name, value);
        return *device_;
    }

    // A failed ScanPicture only records a failure, so the bitmap is returned either way. Cancel
    // runs after every read, ending the device's scan before it is closed or reopened.
    TBitmap32 Scan(const TOptionsDialog& options) {
        TSaneDevice& device = Device(options);
        std::atomic<bool> cancel{false};
        TBitmap32 picture;
        EXPECT_TRUE(ScanPicture(device, cancel, picture));
        device.Cancel();
        return picture;
    }

    std::unique_ptr<TSaneLibrary> library_;
    std::unique_ptr<TSaneDevice> device_;
};

// 20 x 30 mm at 254 dpi: 200 x 300 pixels, 100 pixels to the centimetre.
//
// The test driver produces the data in a thread that it stops asynchronously at the
// end of every frame and when a scan is cancelled; stopped while it frees memory it
// leaves the allocator locked and the process hangs. So every scan makes the driver
// pause after each piece of data ("read-delay"), and it is stopped while it sleeps.
const TOptionsDialog kArea = {
    {"resolution", "254"}, {"tl-x", "0"}, {"tl-y", "0"}, {"br-x", "20"}, {"br-y", "30"}};

// kArea stays first, so the test's additions are set after the area and resolution; With({{"mode",
// "Gray"}}) gives the five kArea entries and then mode.
TOptionsDialog With(TOptionsDialog more) {
    TOptionsDialog options = kArea;
    options.insert(options.end(), more.begin(), more.end());
    return options;
}

// The distinct colours of a picture.
std::map<TColor32, int> Colours(const TBitmap32& b) {
    // Walks Width × Height entries of Bits, so it relies on the rows lying end to end; a solid 200
    // × 300 picture gives one entry of 60000.
    std::map<TColor32, int> colours;
    for (int i = 0; i < b.Width() * b.Height(); ++i)
        ++colours[b.Bits()[i]];
    return colours;
}

TEST_F(SaneScanner, ListsTheTestDevicesWithTheirMakers) {
    const std::vector<TScanSource> sources = library_->Sources();
    const auto test0 = std::find_if(sources.begin(), sources.end(),
                                    [](const TScanSource& s) { return s.Name == "test:0"; });
    ASSERT_NE(test0, sources.end());
    EXPECT_EQ(test0->Vendor, "Noname");
    EXPECT_EQ(test0->Model, "frontend-tester");
    EXPECT_EQ(test0->Type, "virtual device");
}

// The map must hold exactly one colour counted 200 × 300 times, so a single stray pixel or a wrong
// size fails the case.
TEST_F(SaneScanner, SolidPicturesInEveryModeAndDepth) {
    const TColor32 black = Color32(0, 0, 0), white = Color32(255, 255, 255);
    struct TCase {
        const char* mode;
        const char* depth;
        const char* picture;
        TColor32 colour;
    };
    const std::vector<TCase> cases = {
        {"Color", "8", "Solid white", white},  {"Color", "8", "Solid black", black},
        {"Color", "16", "Solid white", white}, {"Gray", "8", "Solid black", black},
        {"Gray", "8", "Solid white", white},   {"Gray", "16", "Solid white", white},
        {"Gray", "1", "Solid black", black},   {"Gray", "1", "Solid white", white},
        {"Color", "1", "Solid white", white},  {"Color", "1", "Solid black", black},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.depth + " " + c.picture);
        const TBitmap32 picture =
            Scan(With({{"mode", c.mode}, {"depth", c.depth}, {"test-picture", c.picture}}));
        ASSERT_EQ(picture.Width(), 200);
        ASSERT_EQ(picture.Height(), 300);
        EXPECT_EQ(Colours(picture), (std::map<TColor32, int>{{c.colour, 200 * 300}}));
    }
}

// At 254 dpi a centimetre is 100 pixels, so each probe sits mid-square: (150, 50) one square
// across, (50, 150) one down. Colours alternate like a chessboard, white where the square's column
// and row add to an even number; (150, 250) is square (1, 2), black.
TEST_F(SaneScanner, GridHasItsCentimetreSquares) {
    for (const char* depth : {"1", "8", "16"}) {
        SCOPED_TRACE(depth);
        const TBitmap32 grid =
            Scan(With({{"mode", "Gray"}, {"depth", depth}, {"test-picture", "Grid"}}));
        ASSERT_EQ(grid.Width(), 200);
        const TColor32 white = Color32(255, 255, 255), black = Color32(0, 0, 0);
        EXPECT_EQ(grid.Pixel(50, 50), white);
        EXPECT_EQ(grid.Pixel(150, 50), black);
        EXPECT_EQ(grid.Pixel(50, 150), black);
        EXPECT_EQ(grid.Pixel(150, 150), white);
        EXPECT_EQ(grid.Pixel(150, 250), black);
    }
}

// The one-pass picture is the reference; every three-pass band order must give a bitmap equal to
// it in every pixel.
TEST_F(SaneScanner, ThreePassColourGivesTheOnePassPicture) {
    const TBitmap32 onePass =
        Scan(With({{"mode", "Color"}, {"depth", "8"}, {"test-picture", "Color pattern"}}));
    ASSERT_GT(Colours(onePass).size(), 3u); // a real pattern, not a solid fill
    for (const char* order : {"RGB", "BGR", "GRB"}) {
        SCOPED_TRACE(order);
        const TBitmap32 threePass = Scan(With({{"mode", "Color"},
                                               {"depth", "8"},
                                               {"test-picture", "Color pattern"},
                                               {"three-pass", "yes"},
                                               {"three-pass-order", order}}));
        EXPECT_EQ(threePass, onePass);
    }
}

// A negative line count announces an unknown height, so the picture can only be measured after
// ScanPicture has read until the driver stops sending.
TEST_F(SaneScanner, HandScannerOfUnknownHeightIsReadToItsEnd) {
    TSaneDevice& device =
        Device(With({{"mode", "Gray"}, {"hand-scanner", "yes"}, {"test-picture", "Solid white"}}));
    EXPECT_LT(device.Parameters().Lines, 0);
    std::atomic<bool> cancel{false};
    TBitmap32 picture;
    ASSERT_TRUE(ScanPicture(device, cancel, picture));
    EXPECT_EQ(picture.Width(), 1100); // the hand scanner's fixed 11 cm
    EXPECT_GT(picture.Height(), 0);
    EXPECT_EQ(Colours(picture).size(), 1u);
}

// The callback sets cancel once, after at least three lines; the !cancel check keeps linesAtCancel
// at the first such count. The scan must throw, stop before all 300 lines and leave the bitmap
// empty; the second ScanPicture on the same open device shows a cancelled device scans again
// without reopening.
TEST_F(SaneScanner, CancelMidReadStopsTheScanAndTheScannerScansAgain) {
    TSaneDevice& device = Device(With({{"mode", "Color"},
                                       {"test-picture", "Solid white"},
                                       {"read-limit", "yes"},
                                       {"read-limit-size", "600"},
                                       {"read-delay", "yes"},
                                       {"read-delay-duration", "100000"}}));
    std::atomic<bool> cancel{false};
    int linesAtCancel = -1;
    TBitmap32 picture;
    EXPECT_THROW(ScanPicture(device, cancel, picture,
                             [&](int lines) {
                                 if (lines >= 3 && !cancel) {
                                     linesAtCancel = lines;
                                     cancel = true;
                                 }
                             }),
                 EScanCancelledError);
    EXPECT_GE(linesAtCancel, 3);
    EXPECT_LT(linesAtCancel, 300);
    EXPECT_TRUE(picture.Empty());

    cancel = false;
    ASSERT_TRUE(ScanPicture(device, cancel, picture));
    EXPECT_EQ(picture.Width(), 200);
    EXPECT_EQ(picture.Height(), 300);
}

TEST_F(SaneScanner, FeederDeliversPagesUntilItIsEmpty) {
    TSaneDevice& device = Device(With({{"mode", "Gray"},
                                       {"test-picture", "Solid black"},
                                       {"source", "Automatic Document Feeder"}}));
    ASSERT_TRUE(UsesFeeder(device));
    std::atomic<bool> cancel{false};
    int delivered = 0;
    // ScanPictures calls the callback once per page and returns the count: ten here, one for the
    // flatbed below.
    const int count = ScanPictures(device, cancel, [&](const TBitmap32& page) {
        EXPECT_EQ(page.Width(), 200);
        ++delivered;
    });
    EXPECT_EQ(count, 10); // the test driver's feeder holds ten sheets
    EXPECT_EQ(delivered, 10);

    // This Device call closes the feeder device, so `device` must not be used from here on.
    TSaneDevice& flatbed = Device(With({{"source", "Flatbed"}}));
    EXPECT_FALSE(UsesFeeder(flatbed));
    EXPECT_EQ(ScanPictures(flatbed, cancel, [](const TBitmap32&) {}), 1);
}

// Every case must throw EScannerError containing its fragment; a call that returns normally is
// reported by ADD_FAILURE. The device is opened in grey mode, which the three-pass case relies on.
TEST_F(SaneScanner, ScannerErrorsAreReportedWithTheirCause) {
    struct TCase {
        std::string option;
        std::string value;
        std::string message;
    };
    const std::vector<TCase> cases = {
        {"no-such-option", "1", "has no option \"no-such-option\""},
        {"resolution", "lots", "takes a number"},
        {"depth", "8.5", "takes a whole number"},
        {"hand-scanner", "maybe", "takes yes or no"},
        {"three-pass", "yes", "cannot be set now"}, // only active in colour mode
        {"mode", std::string(300, 'x'), "too long"},
    };
    TSaneDevice& device = Device({{"mode", "Gray"}});
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.option);
        try {
            device.SetOption(c.option, c.value);
            ADD_FAILURE() << "no error";
        } catch (const EScannerError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // The last check shows none of the failed SetOption calls, the over-long mode included,
    // changed the mode from Gray.
    EXPECT_THROW(library_->Open("test:99"), EScannerError);
    EXPECT_EQ(device.OptionText("mode"), "Gray");
}

// The indices below rely on kScanSettingNames' order: 0 mode, 1 to 4 the corners, 5 resolution.
TEST_F(SaneScanner, ScanSettingsOfferTheScannersOwnOptions) {
    const std::vector<TScanOption> options = ScanSettingOptions(Device({}));
    std::vector<std::string> names;
    for (const TScanOption& option : options)
        names.push_back(option.Name);
    ASSERT_EQ(names, kScanSettingNames);
    const TScanOption& mode = options[0];
    EXPECT_EQ(mode.Kind, TScanOption::TKind::Text);
    EXPECT_EQ(mode.Words, (std::vector<std::string>{"Gray", "Color"}));
    EXPECT_EQ(mode.Value, "Gray");
    for (const TScanOption& corner : {options[1], options[2], options[3], options[4]}) {
        SCOPED_TRACE(corner.Name);
        EXPECT_EQ(corner.Unit, SANE_UNIT_MM);
        EXPECT_TRUE(corner.HasRange);
        EXPECT_EQ(corner.Minimum, 0);
        EXPECT_EQ(corner.Maximum, 200);
        EXPECT_EQ(corner.Step, 1);
    }
    // Only the first two characters are compared, so the way the decimal part is written does not
    // matter.
    EXPECT_EQ(options[3].Value.substr(0, 2), "80");
    const TScanOption& resolution = options[5];
    EXPECT_EQ(resolution.Kind, TScanOption::TKind::Decimal);
    EXPECT_EQ(resolution.Unit, SANE_UNIT_DPI);
    EXPECT_EQ(resolution.Minimum, 1);
    EXPECT_EQ(resolution.Maximum, 1200);
    // The driver's own resolution lies below its range (what made every scan one
    // pixel); the settings start on a value it takes.
    const TScanSettings fitted = FitScanSettings(options, {});
    // With no wanted values each option is fitted from its current value; the result lists mode
    // first and resolution last.
    EXPECT_EQ(fitted.back(), (std::pair<std::string, std::string>{"resolution", "1"}));
    EXPECT_EQ(fitted.front(), (std::pair<std::string, std::string>{"mode", "Gray"}));
}

// Pixels are millimetres × dpi / 25.4: 20 mm at 127 dpi gives 100 and 10 mm gives 50; the 1 dpi
// case expects 7, not 8, so a fraction of a pixel is dropped.
TEST_F(SaneScanner, ChosenSettingsAreFittedSetAndGiveTheirPictureSize) {
    struct TCase {
        TScanSettings wanted;
        int width, height;
        TScanSettings fitted;
    };
    const std::vector<TCase> cases = {
        // 20 mm to 40 mm across, 10 mm down, at 127 dpi: 50 pixels to the centimetre.
        {{{"tl-x", "20"}, {"br-x", "40"}, {"br-y", "10"}, {"resolution", "127"}, {"mode", "Color"}},
         100,
         50,
         {{"mode", "Color"},
          {"tl-x", "20"},
          {"tl-y", "0"},
          {"br-x", "40"},
          {"br-y", "10"},
          {"resolution", "127"}}},
        // Beyond the ranges: clamped to the whole 200 mm bed, the resolution to 1 dpi
        // (7.87 pixels), an unknown mode replaced by the scanner's.
        {{{"tl-x", "-5"},
          {"br-x", "900"},
          {"br-y", "1e6"},
          {"resolution", "0.01"},
          {"mode", "Sepia"}},
         7,
         7,
         {{"mode", "Gray"},
          {"tl-x", "0"},
          {"tl-y", "0"},
          {"br-x", "200"},
          {"br-y", "200"},
          {"resolution", "1"}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.wanted.front().second);
        // The driver keeps some values from one opening to the next.
        TSaneDevice& device = Device(
            {{"mode", "Gray"}, {"tl-x", "0"}, {"tl-y", "0"}, {"br-x", "80"}, {"br-y", "100"}});
        // Fitting starts from the device's current values, so tl-y, absent from both wanted lists,
        // takes the 0 set just above; the fitted list comes out in a fixed order whatever order
        // the wanted values had.
        const TScanSettings fitted = FitScanSettings(ScanSettingOptions(device), c.wanted);
        EXPECT_EQ(fitted, c.fitted);
        ApplyScanSettings(device, fitted);
        EXPECT_EQ(device.OptionText("mode"), fitted.front().second);
        std::atomic<bool> cancel{false};
        TBitmap32 picture;
        ASSERT_TRUE(ScanPicture(device, cancel, picture));
        device.Cancel();
        EXPECT_EQ(picture.Width(), c.width);
        EXPECT_EQ(picture.Height(), c.height);
    }
}

// A file that cannot be loaded and one that loads without the scanner entry points both throw
// EScannerNotInstalledError, the type SetUp turns into a skip.
TEST(SaneLibraryLoad, MissingLibraryIsNotInstalled) {
    EXPECT_THROW(TSaneLibrary("libvz-no-such-scanner-library.so.1"), EScannerNotInstalledError);
    // A library without the scanner entry points is not the scanner library.
    EXPECT_THROW(TSaneLibrary("libz.so.1"), EScannerNotInstalledError);
}

} // namespace
} // namespace vz
