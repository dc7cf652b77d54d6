#pragma once

#include <cstddef>

namespace vz {

// The items of the main window's menus and of its toolbar popup, by what they do.
// Code finds an item by its command, never by its text: texts carry access keys
// and some change while the program runs ("&Selection" reads "Select All" in
// selection mode). The Effects menu's effect items are numbered by the effect
// catalog instead (TMainWindow::EffectItem).
enum class TMenuCommand {
    // File
    Open,
    Save,
    SaveAs,
    Delete,
    Rename,
    Properties,
    SendMail,
    Acquire,
    Print,
    Options,
    Exit,
    // Edit
    Undo,
    Redo,
    Reload,
    Cut,
    Copy,
    Paste,
    Clear,
    Selection,
    Crop,
    // View
    FullScreen,
    AutoZoom,
    CenterImage,
    ZoomIn,
    ZoomOut,
    PreviousImage,
    NextImage,
    FirstImage,
    LastImage,
    SlideshowBackward,
    SlideshowForward,
    SlideshowStop,
    MenuBar,
    ManageToolbar,
    ShowToolbar,
    ToolbarAtBottom,
    Tabs,
    StatusBar,
    // Album
    MyPictures,
    MyDocuments,
    SelectAll,
    UnselectAll,
    IconsStyle,
    SmallIconsStyle,
    ListStyle,
    ReportStyle,
    ThumbnailsStyle,
    Captions,
    Details,
    // Effects
    EffectBrowser,
    // Tools
    TuningWizard,
    BatchConvert,
    WallpaperCentred,
    WallpaperTiled,
    WallpaperStretched,
    HideAndCapture,
    Capture,
    ImageInfo,
    ColorDropper,
    PictureFrame,
    OpenWith,
    // Favorites
    AddFavorite,
    ManageFavorites,
    // About
    About,
    // The toolbar's popup
    PopupManageToolbar,
    PopupMenuBar,
};

inline constexpr std::size_t kMenuCommandCount = std::size_t(TMenuCommand::PopupMenuBar) + 1;

} // namespace vz
