/*
 * Tests TSettings, which reads and writes typed program values under one root key of a TKeyStore
 * backed by an ini file in a temporary folder. Each test gets a fresh store and a settings object
 * built on it. Raw and SetRaw go around TSettings to read or plant the stored text directly. The
 * tests pin each table value's section, name and default, and how integer, boolean and colour text
 * is parsed and written. They also cover ranges that fall back to defaults, first-run detection,
 * deleting the root key, the order of toolbar values and the exception from a failed write.
 */
#include "settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>

namespace vz {
namespace {

// Root key of every section TSettings uses. Raw and SetRaw append a backslash and the section name
// to it.
const QString kRootPath = QStringLiteral("SOFTWARE\\TREVOSK\\VistelloZavo");

class SettingsTest : public ::testing::Test {
protected:
    // Members are built in declaration order: the folder exists before the store names a file in
    // it, and the store exists before settings_ is built from it.
    QTemporaryDir dir_;
    TKeyStore store_{dir_.filePath(QStringLiteral("registry.ini"))};
    TSettings settings_{store_};

    // What the store holds for section\name under the root key.
    std::optional<QString> Raw(const char* section, const char* name) const {
        // Reads the current-user hive, where the values written by TSettings are found.
        return store_.ReadValue(THive::CurrentUser, kRootPath + '\\' + section, name);
    }
    void SetRaw(const char* section, const char* name, const QString& text) {
        store_.WriteString(THive::CurrentUser, kRootPath + '\\' + section, name, text);
    }
};

// Every value of the table: its place in the store and its default.
TEST_F(SettingsTest, EveryValueHasItsNameAndDefault) {
    struct IntCase {
        TIntSetting setting;
        const char* section;
        const char* name;
        int def;
        int other; // a usable value that is not the default
    } ints[] = {
        {kAppAlphaBlendValue, "App", "AlphaBlendValue", 255, 100},
        {kAppCaptureDelay, "App", "Capture_Delay", 250, 500},
        {kAppConvertFilter, "App", "ConvertFilter", 0, 3},
        {kViewZoom, "View", "Zoom", 20, -1},
        {kViewMovement, "View", "Movement", 30, 10},
        {kCheckerboardSize, "Checkerboard", "Size", 4, 2},
        {kAlbumViewStyle, "Album", "ViewStyle", 4, 0},
        {kAlbumThumbSizeHorizontal, "Album", "Thumb_Size_Horizontal", 130, 500},
        {kAlbumThumbSizeVertical, "Album", "Thumb_Size_Vertical", 130, 25},
        {kMouseWheelUp, "Mouse", "Wheel_Up", 18, 9},
        {kMouseWheelDown, "Mouse", "Wheel_Down", 19, 0},
        {kMouseWheelClick, "Mouse", "Wheel_Click", 8, 19},
        {kSlideshowTime, "Slideshow", "Time", 1000, 20000},
        {kSelectionOpacity, "Selection", "Opacity", 192, 0},
    };
    // Each case reads the default from the empty store, writes the other value, then checks both
    // the stored decimal text and the read-back.
    for (const IntCase& c : ints) {
        EXPECT_EQ(settings_.Read(c.setting), c.def) << c.name;
        settings_.Write(c.setting, c.other);
        EXPECT_EQ(Raw(c.section, c.name), QString::number(c.other)) << c.name;
        EXPECT_EQ(settings_.Read(c.setting), c.other) << c.name;
    }

    struct BoolCase {
        TBoolSetting setting;
        const char* section;
        const char* name;
        bool def;
    } bools[] = {
        {kAppShadow, "App", "Shadow", false},
        {kAppAlphaBlend, "App", "AlphaBlend", false},
        {kViewCenter, "View", "Center", true},
        {kViewFullScreen, "View", "FullScreen", false},
        {kCheckerboardEnabled, "Checkerboard", "Enabled", true},
        {kAlbumCaptions, "Album", "Captions", true},
        {kAlbumDetails, "Album", "Details", false},
        {kAlbumThumbSizeSymmetric, "Album", "Thumb_Size_Symmetric", true},
        {kAlbumRebuildTree, "Album", "Rebuild_Tree", false},
        {kMouseFlipButtons, "Mouse", "Flip_Buttons", false},
        {kFiltersChangeAndApply, "Filters", "ChangeAndApply", false},
        {kFiltersDefaultSliders, "Filters", "DefaultSliders", true},
        {ViewItemSetting(false, TViewItem::Toolbars), "NormalView", "Toolbars", true},
        {ViewItemSetting(false, TViewItem::Bottom), "NormalView", "Bottom", false},
        {ViewItemSetting(false, TViewItem::TabsEnabled), "NormalView", "TabsEnabled", true},
        {ViewItemSetting(false, TViewItem::StatusBar), "NormalView", "StatusBar", true},
        {ViewItemSetting(false, TViewItem::MenuBar), "NormalView", "MenuBar", true},
        {ViewItemSetting(false, TViewItem::Dropper), "NormalView", "Dropper", false},
        {ViewItemSetting(true, TViewItem::Toolbars), "FullScreenView", "Toolbars", false},
        {ViewItemSetting(true, TViewItem::Bottom), "FullScreenView", "Bottom", false},
        {ViewItemSetting(true, TViewItem::TabsEnabled), "FullScreenView", "TabsEnabled", false},
        {ViewItemSetting(true, TViewItem::StatusBar), "FullScreenView", "StatusBar", false},
        {ViewItemSetting(true, TViewItem::MenuBar), "FullScreenView", "MenuBar", false},
        {ViewItemSetting(true, TViewItem::Dropper), "FullScreenView", "Dropper", false},
    };
    for (const BoolCase& c : bools) {
        EXPECT_EQ(settings_.Read(c.setting), c.def) << c.section << '\\' << c.name;
        // Writing the opposite of the default makes the stored text 1 or 0.
        settings_.Write(c.setting, !c.def);
        EXPECT_EQ(Raw(c.section, c.name), c.def ? "0" : "1") << c.section << '\\' << c.name;
        EXPECT_EQ(settings_.Read(c.setting), !c.def) << c.section << '\\' << c.name;
    }

    struct ColorCase {
        TColorSetting setting;
        const char* section;
        const char* name;
        std::uint32_t def;
        const char* defText;
    } colors[] = {
        {kCheckerboardColor, "Checkerboard", "Color", 0xFF7F7F7F, "-8421505"},
        {kCheckerboardBackground, "Checkerboard", "Background", 0xFFFFFFFF, "-1"},
        {kSelectionColor, "Selection", "Color", 0xAA000000, "-1442840576"},
        {kSelectionFrame, "Selection", "Frame", 0xFFFEFAF0, "-66832"},
    };
    // Colours are stored as the signed 32-bit reading of the ARGB value: 0xFFFFFFFF is stored as
    // -1, and 0xFF7F7F7F, which is 4286545791, minus 2^32 gives -8421505.
    for (const ColorCase& c : colors) {
        EXPECT_EQ(settings_.Read(c.setting), c.def) << c.name;
        settings_.Write(c.setting, c.def);
        EXPECT_EQ(Raw(c.section, c.name), c.defText) << c.name;
    }

    struct TextCase {
        TTextSetting setting;
        const char* section;
        const char* name;
    } texts[] = {{kAppLast, "App", "Last"}, {kAppConvertDir, "App", "ConvertDir"}};
    for (const TextCase& c : texts) {
        // An unset text reads as an empty string, or as the fallback when one is passed.
        EXPECT_EQ(settings_.Read(c.setting), QString()) << c.name;
        EXPECT_EQ(settings_.Read(c.setting, "fallback"), "fallback") << c.name;
        // Non-ASCII letters and spaces are stored unchanged.
        settings_.Write(c.setting, "/home/u/Pictures/ä b.png");
        EXPECT_EQ(Raw(c.section, c.name), "/home/u/Pictures/ä b.png") << c.name;
    }
}

// Only decimal digits with an optional sign and surrounding spaces are accepted, and only within
// int range. Hex, $, exponents, fractions, inner spaces, trailing letters and 2147483648 all give
// the default 7, while leading zeros are allowed.
TEST_F(SettingsTest, IntegersReadAsDecimalTextOrTheDefault) {
    struct Case {
        const char* text;
        int expected; // 7 is the default
    } cases[] = {
        {"12", 12},
        {"-5", -5},
        {"+5", 5},
        {" 42 ", 42},
        {"0", 0},
        {"007", 7},
        {"abc", 7},
        {"", 7},
        {"-", 7},
        {"1.5", 7},
        {"12abc", 7},
        {"1 2", 7},
        {"0x10", 7},
        {"$10", 7},
        {"1e3", 7},
        {"2147483647", INT_MAX},
        {"2147483648", 7},
        {"-2147483648", INT_MIN},
        {"-2147483649", 7},
        {"99999999999999999999999", 7},
        {"\xd9\xa1\xd9\xa2", 7}, // Arabic-Indic digits are not decimal text here
    };
    for (const Case& c : cases) {
        // Every case overwrites the same value, so each read sees only that case's text.
        SetRaw("Test", "Value", QString::fromUtf8(c.text));
        EXPECT_EQ(settings_.ReadInteger("Test", "Value", 7), c.expected) << '"' << c.text << '"';
    }
    // A missing value and a missing section also give the default.
    EXPECT_EQ(settings_.ReadInteger("Test", "Missing", 7), 7);
    EXPECT_EQ(settings_.ReadInteger("NoSection", "Value", 7), 7);
}

// The text is parsed as an integer first. A parse failure gives the passed default, and any parsed
// value other than zero is true, so -1 and 2 are true, " 0 " is false and "true" falls back.
TEST_F(SettingsTest, BooleansAreIntegersThatAreTrueWhenNotZero) {
    struct Case {
        const char* text;
        bool whenDefaultFalse;
        bool whenDefaultTrue;
    } cases[] = {
        {"0", false, false},  {"1", true, true}, {"2", true, true},     {"-1", true, true},
        {"abc", false, true}, {"", false, true}, {"true", false, true}, {" 0 ", false, false},
    };
    for (const Case& c : cases) {
        SetRaw("Test", "Flag", QString::fromUtf8(c.text));
        EXPECT_EQ(settings_.ReadBool("Test", "Flag", false), c.whenDefaultFalse) << c.text;
        EXPECT_EQ(settings_.ReadBool("Test", "Flag", true), c.whenDefaultTrue) << c.text;
    }
    // Booleans are written as 1 or 0.
    settings_.WriteBool("Test", "Flag", true);
    EXPECT_EQ(Raw("Test", "Flag"), "1");
    settings_.WriteBool("Test", "Flag", false);
    EXPECT_EQ(Raw("Test", "Flag"), "0");
}

TEST_F(SettingsTest, StoredTextsOfTheTableValues) {
    SetRaw("View", "Zoom", "abc");
    // The text does not parse, so the table default 20 is returned.
    EXPECT_EQ(settings_.Read(kViewZoom), 20);
    SetRaw("Checkerboard", "Enabled", "2");
    EXPECT_TRUE(settings_.Read(kCheckerboardEnabled));
    settings_.Write(kCheckerboardColor, 0xFFFF0000);
    // 0xFFFF0000 as a signed 32-bit number is -65536, and it reads back as the same ARGB value.
    EXPECT_EQ(Raw("Checkerboard", "Color"), "-65536");
    EXPECT_EQ(settings_.Read(kCheckerboardColor), 0xFFFF0000u);
    // 16711680 is 0x00FF0000.
    SetRaw("Checkerboard", "Color", "16711680"); // positive: an ARGB value with alpha 0
    EXPECT_EQ(settings_.Read(kCheckerboardColor), 0x00FF0000u);
    SetRaw("Checkerboard", "Color", "4294901760"); // unsigned text is beyond 32 signed bits
    // The text does not fit, so the default colour is returned.
    EXPECT_EQ(settings_.Read(kCheckerboardColor), 0xFF7F7F7Fu);
    // Movement accepts a negative value and writes it as signed decimal text.
    settings_.Write(kViewMovement, -30);
    EXPECT_EQ(Raw("View", "Movement"), "-30");
}

// Values the program cannot use read as their defaults, as unparsable ones do.
TEST_F(SettingsTest, IntegersOutsideTheirRangeReadAsTheDefault) {
    struct Case {
        TIntSetting setting;
        const char* section;
        const char* name;
        const char* text;
        int expected;
    } cases[] = {
        {kViewZoom, "View", "Zoom", "-1", -1},
        {kViewZoom, "View", "Zoom", "2", 2},
        {kViewZoom, "View", "Zoom", "30", 30},
        {kViewZoom, "View", "Zoom", "0", 20},
        {kViewZoom, "View", "Zoom", "1", 20},
        {kViewZoom, "View", "Zoom", "31", 20},
        {kViewZoom, "View", "Zoom", "-2", 20},
        {kCheckerboardSize, "Checkerboard", "Size", "5", 5},
        {kCheckerboardSize, "Checkerboard", "Size", "40", 4},
        {kCheckerboardSize, "Checkerboard", "Size", "1", 4},
        {kSlideshowTime, "Slideshow", "Time", "0", 1000},
        {kSlideshowTime, "Slideshow", "Time", "20000", 20000},
        {kAlbumThumbSizeHorizontal, "Album", "Thumb_Size_Horizontal", "501", 130},
        {kAlbumThumbSizeVertical, "Album", "Thumb_Size_Vertical", "25", 25},
        {kMouseWheelUp, "Mouse", "Wheel_Up", "20", 18},
        {kMouseWheelClick, "Mouse", "Wheel_Click", "-1", 8},
        {kSelectionOpacity, "Selection", "Opacity", "256", 192},
        {kAppAlphaBlendValue, "App", "AlphaBlendValue", "0", 0},
        {kAlbumViewStyle, "Album", "ViewStyle", "5", 4},
        {kViewMovement, "View", "Movement", "-500", -500}, // no range
    };
    // From these cases: Zoom takes -1 and 2 through 30, Size rejects 1 and 40, Time rejects 0, the
    // thumb sizes take 25 but not 501, Wheel_Up rejects 20, Wheel_Click rejects -1, Opacity
    // rejects 256 and ViewStyle rejects 5. Only these points are checked.
    for (const Case& c : cases) {
        SetRaw(c.section, c.name, QString::fromLatin1(c.text));
        EXPECT_EQ(settings_.Read(c.setting), c.expected)
            << c.section << '\\' << c.name << '=' << c.text;
    }
}

TEST_F(SettingsTest, FirstRunLastsUntilTheLastFileIsWritten) {
    // First run ends only once App\Last is written; other writes such as Shadow leave it on.
    EXPECT_TRUE(settings_.IsFirstRun());
    settings_.Write(kAppShadow, false);
    EXPECT_TRUE(settings_.IsFirstRun());
    settings_.Write(kAppLast, "/home/u/Pictures/a.png");
    EXPECT_FALSE(settings_.IsFirstRun());
    // A new TSettings on the same store agrees, so the state is kept in the store and not in the
    // object.
    EXPECT_FALSE(TSettings(store_).IsFirstRun()); // as the next start sees it
}

// Options "Default" deletes the whole root key while the document's settings object
// lives; the document's writes at program end then bring its values back.
TEST_F(SettingsTest, DeletingTheRootKeyResetsEverythingBelowIt) {
    settings_.Write(kSlideshowTime, 500);
    settings_.Write(kViewZoom, 25);
    // A second TSettings rooted at kToolbarKey shares the store. Its section lies below the root
    // key, as its removal by DeleteKey shows.
    TSettings toolbar(store_, QString::fromLatin1(kToolbarKey));
    toolbar.WriteString(kToolbarCurrent, "0", "Open");
    // Values outside the root key must survive the delete, including a key whose name only starts
    // with the root key's text.
    store_.WriteString(THive::CurrentUser,
                       "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                       "My Pictures", "/home/u/Pictures");
    store_.WriteString(THive::CurrentUser, "SOFTWARE\\TREVOSK\\VistelloZavoOther", "v", "kept");

    // Deletes through a temporary object. settings_ sees the change at once, so its reads go to
    // the store.
    TSettings(store_).DeleteKey();
    EXPECT_EQ(settings_.Read(kSlideshowTime), 1000);
    EXPECT_EQ(settings_.Read(kViewZoom), 20);
    EXPECT_FALSE(toolbar.SectionExists(kToolbarCurrent));
    EXPECT_FALSE(store_.KeyExists(THive::CurrentUser, kRootPath));
    EXPECT_EQ(
        store_.ReadString(THive::CurrentUser,
                          "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                          "My Pictures"),
        "/home/u/Pictures");
    EXPECT_EQ(store_.ReadString(THive::CurrentUser, "SOFTWARE\\TREVOSK\\VistelloZavoOther", "v"),
              "kept");

    // Writing after the delete brings the key back. Only the rewritten values return, and
    // Slideshow Time keeps its default.
    settings_.Write(kAppLast, "/x.png");
    settings_.Write(kViewZoom, 25);
    EXPECT_EQ(settings_.Read(kAppLast), "/x.png");
    EXPECT_EQ(settings_.Read(kViewZoom), 25);
    EXPECT_EQ(settings_.Read(kSlideshowTime), 1000);
}

TEST_F(SettingsTest, ToolbarLayoutSectionsListTheirValuesInWrittenOrder) {
    TSettings toolbar(store_, QString::fromLatin1(kToolbarKey));
    EXPECT_FALSE(toolbar.SectionExists(kToolbarAvailable));
    EXPECT_FALSE(toolbar.SectionExists(kToolbarCurrent));
    const QStringList names = {"Open",     "Save",  "Print",   "Next", "Previous", "Zoom In",
                               "Zoom Out", "Album", "Options", "Exit", "About"};
    for (int i = 0; i < names.size(); ++i)
        toolbar.WriteString(kToolbarCurrent, QString::number(i), names[i]);
    toolbar.WriteString(kToolbarAvailable, "0", "Rotate");

    // Names come back in the order they were written, not sorted as text.
    const QStringList valueNames = toolbar.ValueNames(kToolbarCurrent);
    ASSERT_EQ(valueNames.size(), names.size());
    for (int i = 0; i < names.size(); ++i) {
        EXPECT_EQ(valueNames[i], QString::number(i)); // "10" after "9", not after "1"
        EXPECT_EQ(toolbar.ReadString(kToolbarCurrent, valueNames[i], QString()), names[i]);
    }
    // From the root settings object, the toolbar values appear as section Toolbar.
    EXPECT_TRUE(TSettings(store_).SectionExists("Toolbar"));

    settings_.Write(kViewZoom, 22);
    // Removes only the toolbar subtree, so the root's View value survives.
    toolbar.DeleteKey();
    EXPECT_FALSE(toolbar.SectionExists(kToolbarAvailable));
    EXPECT_EQ(settings_.Read(kViewZoom), 22);
}

TEST_F(SettingsTest, FailedWriteRaises) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.filePath("registry.ini"))); // a folder in the file's place
    TSettings broken{TKeyStore(dir.filePath("registry.ini"))};
    // Reading from a store whose file cannot be opened still gives defaults.
    EXPECT_EQ(broken.Read(kViewZoom), 20);
    // A write that cannot be saved throws EKeyStoreError.
    EXPECT_THROW(broken.Write(kViewZoom, 3), EKeyStoreError);
}

} // namespace
} // namespace vz
