#pragma once

#include <climits>
#include <cstdint>
#include <optional>

namespace vz {

// Every value the program keeps under its root key: section, value name, default and,
// for integers, the range the program can use. A stored integer outside its range
// reads as the default, as an unparsable one does.

struct TTextSetting {
    const char* Section;
    const char* Name;
    const char* Default = "";
};

struct TIntSetting {
    const char* Section;
    const char* Name;
    int Default;
    int Min = INT_MIN;
    int Max = INT_MAX;
    std::optional<int> AlsoValid{}; // one value outside Min..Max that is valid too

    constexpr bool Accepts(int value) const {
        return (value >= Min && value <= Max) || (AlsoValid && value == *AlsoValid);
    }
};

struct TBoolSetting {
    const char* Section;
    const char* Name;
    bool Default;
};

// A 32-bit ARGB colour (0xAARRGGBB), stored as a signed decimal integer.
struct TColorSetting {
    const char* Section;
    const char* Name;
    std::uint32_t Default;
};

// The program's root key under HKEY_CURRENT_USER, and its toolbar layout subkey with
// the two sections of button names.
inline constexpr char kRootKey[] = "SOFTWARE\\TREVOSK\\VistelloZavo";
inline constexpr char kToolbarKey[] = "SOFTWARE\\TREVOSK\\VistelloZavo\\Toolbar";
inline constexpr char kToolbarAvailable[] = "Available";
inline constexpr char kToolbarCurrent[] = "Current";

// The zoom index meaning "fit to the window".
inline constexpr int kAutoZoom = -1;

// App\Last has no fixed default: the navigator falls back to the default image, the
// first-run test to kFirstRunMarker.
inline constexpr TTextSetting kAppLast{"App", "Last"};
inline constexpr char kFirstRunMarker[] = "First";
inline constexpr TBoolSetting kAppShadow{"App", "Shadow", false};
inline constexpr TBoolSetting kAppAlphaBlend{"App", "AlphaBlend", false};
inline constexpr TIntSetting kAppAlphaBlendValue{"App", "AlphaBlendValue", 255, 0, 255};
inline constexpr TIntSetting kAppCaptureDelay{"App", "Capture_Delay", 250};
inline constexpr TTextSetting kAppConvertDir{"App", "ConvertDir"};
inline constexpr TIntSetting kAppConvertFilter{"App", "ConvertFilter", 0};

inline constexpr TIntSetting kViewZoom{"View", "Zoom", 20, 2, 30, kAutoZoom};
inline constexpr TBoolSetting kViewCenter{"View", "Center", true};
inline constexpr TIntSetting kViewMovement{"View", "Movement", 30};
inline constexpr TBoolSetting kViewFullScreen{"View", "FullScreen", false};
// Animated pictures play in the view.
inline constexpr TBoolSetting kViewAnimation{"View", "Animation", true};
// Pictures are turned upright by their EXIF orientation when they are loaded.
inline constexpr TBoolSetting kViewRotateByOrientation{"View", "Rotate_By_Orientation", true};
// Memory in MB the viewer may fill with pictures decoded ahead of stepping.
inline constexpr TIntSetting kViewReadAheadBudgetMB{"View", "ReadAheadBudgetMB", 512, 0, 65536};

inline constexpr TBoolSetting kCheckerboardEnabled{"Checkerboard", "Enabled", true};
inline constexpr TIntSetting kCheckerboardSize{"Checkerboard", "Size", 4, 2, 5};
inline constexpr TColorSetting kCheckerboardColor{"Checkerboard", "Color", 0xFF7F7F7F};
inline constexpr TColorSetting kCheckerboardBackground{"Checkerboard", "Background", 0xFFFFFFFF};

inline constexpr TBoolSetting kAlbumCaptions{"Album", "Captions", true};
inline constexpr TBoolSetting kAlbumDetails{"Album", "Details", false};
inline constexpr TIntSetting kAlbumViewStyle{"Album", "ViewStyle", 4, 0, 4};
inline constexpr TIntSetting kAlbumThumbSizeHorizontal{"Album", "Thumb_Size_Horizontal", 130, 25,
                                                       500};
inline constexpr TIntSetting kAlbumThumbSizeVertical{"Album", "Thumb_Size_Vertical", 130, 25, 500};
inline constexpr TBoolSetting kAlbumThumbSizeSymmetric{"Album", "Thumb_Size_Symmetric", true};
inline constexpr TBoolSetting kAlbumRebuildTree{"Album", "Rebuild_Tree", false};

inline constexpr TBoolSetting kMouseFlipButtons{"Mouse", "Flip_Buttons", false};
inline constexpr TIntSetting kMouseWheelUp{"Mouse", "Wheel_Up", 18, 0, 19};
inline constexpr TIntSetting kMouseWheelDown{"Mouse", "Wheel_Down", 19, 0, 19};
inline constexpr TIntSetting kMouseWheelClick{"Mouse", "Wheel_Click", 8, 0, 19};

inline constexpr TIntSetting kSlideshowTime{"Slideshow", "Time", 1000, 100, 20000};

inline constexpr TColorSetting kSelectionColor{"Selection", "Color", 0xAA000000};
inline constexpr TColorSetting kSelectionFrame{"Selection", "Frame", 0xFFFEFAF0};
inline constexpr TIntSetting kSelectionOpacity{"Selection", "Opacity", 192, 0, 255};

inline constexpr TBoolSetting kFiltersChangeAndApply{"Filters", "ChangeAndApply", false};
inline constexpr TBoolSetting kFiltersDefaultSliders{"Filters", "DefaultSliders", true};

// Whether leaving an edited picture unsaved (stepping, opening another file, closing)
// asks first.
inline constexpr TBoolSetting kViewAskBeforeDiscarding{"View", "AskBeforeDiscarding", true};

// The six view items each view mode keeps in its own section.
enum class TViewItem { Toolbars, Bottom, TabsEnabled, StatusBar, MenuBar, Dropper };

// "NormalView" or "FullScreenView".
constexpr const char* ViewSection(bool fullScreen) {
    return fullScreen ? "FullScreenView" : "NormalView";
}

// The setting of one view item in one mode: in normal view the toolbar, tabs, status
// bar and menu bar default to shown; in full screen everything defaults to hidden.
constexpr TBoolSetting ViewItemSetting(bool fullScreen, TViewItem item) {
    switch (item) {
    case TViewItem::Toolbars:
        return {ViewSection(fullScreen), "Toolbars", !fullScreen};
    case TViewItem::Bottom:
        return {ViewSection(fullScreen), "Bottom", false};
    case TViewItem::TabsEnabled:
        return {ViewSection(fullScreen), "TabsEnabled", !fullScreen};
    case TViewItem::StatusBar:
        return {ViewSection(fullScreen), "StatusBar", !fullScreen};
    case TViewItem::MenuBar:
        return {ViewSection(fullScreen), "MenuBar", !fullScreen};
    case TViewItem::Dropper:
        return {ViewSection(fullScreen), "Dropper", false};
    }
    return {ViewSection(fullScreen), "Dropper", false};
}

} // namespace vz
