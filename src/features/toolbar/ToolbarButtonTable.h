#pragma once

#include "app/window/MenuCommand.h"

namespace vz {

// The toolbar's buttons in their component order. Button k shows the pictures 3k
// (pressed), 3k + 1 (hovered) and 3k + 2 (normal) of the toolbar's image list, runs
// the main window's item of its command and shows faded while that item is disabled.
struct TToolbarButtonInfo {
    const char* Name;
    const char* Hint;
    TMenuCommand Command;
    // The button returns to its normal look after its command: the command opens a
    // dialog, so the pointer has left the button without the button noticing.
    bool ResetAfter;
};

inline constexpr TToolbarButtonInfo kToolbarButtons[] = {
    {"BModify", "Tuning", TMenuCommand::TuningWizard, true},
    {"BSave", "Save", TMenuCommand::SaveAs, false},
    {"BDesktop", "Set Wallpaper", TMenuCommand::WallpaperCentred, false},
    {"BPrint", "Print", TMenuCommand::Print, false},
    {"BBin", "Bin", TMenuCommand::Delete, false},
    {"BBackward", "Slideshow Backward", TMenuCommand::SlideshowBackward, false},
    {"BBack", "Previous Image", TMenuCommand::PreviousImage, false},
    {"BStop", "Slideshow Stop", TMenuCommand::SlideshowStop, false},
    {"BNext", "Next Image", TMenuCommand::NextImage, false},
    {"BForward", "Slideshow Forward", TMenuCommand::SlideshowForward, false},
    {"BCenter", "Center - Zoom to 100%", TMenuCommand::CenterImage, false},
    {"BZoomIn", "Zoom In", TMenuCommand::ZoomIn, false},
    {"BZoomOut", "Zoom Out", TMenuCommand::ZoomOut, false},
    {"BAutoZoom", "Auto Zoom", TMenuCommand::AutoZoom, false},
    {"BFullScreen", "Full Screen", TMenuCommand::FullScreen, false},
    {"BEffects", "Effects", TMenuCommand::EffectBrowser, true},
    {"BMail", "Send e-mail", TMenuCommand::SendMail, false},
};
inline constexpr int kToolbarButtonCount =
    int(sizeof(kToolbarButtons) / sizeof(kToolbarButtons[0]));

// The width of a button and the distance between the left edges of neighbours.
inline constexpr int kToolbarButtonWidth = 48;
inline constexpr int kToolbarButtonHeight = 47;

} // namespace vz
