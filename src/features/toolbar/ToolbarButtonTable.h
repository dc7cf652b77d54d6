#pragma once

namespace vz {

// The toolbar's buttons in their component order: name and hint. Button k shows the
// pictures 3k (pressed), 3k + 1 (hovered) and 3k + 2 (normal) of the toolbar's image
// list.
struct TToolbarButtonInfo {
    const char* Name;
    const char* Hint;
};

inline constexpr TToolbarButtonInfo kToolbarButtons[] = {
    {"BModify", "Tuning"},
    {"BSave", "Save"},
    {"BDesktop", "Set Wallpaper"},
    {"BPrint", "Print"},
    {"BBin", "Bin"},
    {"BBackward", "Slideshow Backward"},
    {"BBack", "Previous Image"},
    {"BStop", "Slideshow Stop"},
    {"BNext", "Next Image"},
    {"BForward", "Slideshow Forward"},
    {"BCenter", "Center - Zoom to 100%"},
    {"BZoomIn", "Zoom In"},
    {"BZoomOut", "Zoom Out"},
    {"BAutoZoom", "Auto Zoom"},
    {"BFullScreen", "Full Screen"},
    {"BEffects", "Effects"},
    {"BMail", "Send e-mail"},
};
inline constexpr int kToolbarButtonCount =
    int(sizeof(kToolbarButtons) / sizeof(kToolbarButtons[0]));

// The width of a button and the distance between the left edges of neighbours.
inline constexpr int kToolbarButtonWidth = 48;
inline constexpr int kToolbarButtonHeight = 47;

} // namespace vz
