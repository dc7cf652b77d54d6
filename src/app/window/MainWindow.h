#pragma once

#include "app/window/MenuCommand.h"
#include "app/window/ViewerFrame.h"
#include "app/window/WindowSystem.h"
#include "imaging/effects/EffectCatalog.h"
#include "settings/SettingsTable.h"

#include <QList>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>

class QActionGroup;
class QFrame;
class QLabel;
class QMimeData;
class QMenu;
class QPushButton;
class QStackedWidget;

namespace vz {

class TDocumentEditor;
class TImageSelection;
class TAlbumPage;
class TKeyboard;
class TDocument;

// The main window: the menu, the View page with the viewer frame (and the Album
// page), the tab bar with the colour dropper, the status bar, the key table, the
// mouse wheel, the view items of each view mode, full-screen view and the slideshow.
// Every command works on the one document it is given. Menu items are found by
// their command (Item); items whose feature is not part of the program yet are
// shown disabled until the feature installs itself.
//
// Settings are applied on construction; the first run's defaults are written when
// the window is first shown. Destroying the window ends the edit state and the
// slideshow, cancels a read-ahead and writes the album's thumbnail cache.
class TMainWindow : public QMainWindow, public TViewerFrameHost {
    Q_OBJECT
public:
    explicit TMainWindow(TDocument& document, QWidget* parent = nullptr);
    ~TMainWindow() override;

    TViewerFrame& ViewerFrame() const { return *viewerFrame_; }
    TAlbumPage& AlbumPage() const { return *albumPage_; }
    // The panel above (or below) the viewer frame that holds the toolbar.
    QFrame* ToolbarPanel() const { return toolbarPanel_; }
    // The popup of the toolbar panel and of the picture.
    QMenu* ToolbarPopup() const { return toolbarPopup_; }
    TKeyboard* Keyboard() const { return keyboard_; }

    // The item of a command; every command has one.
    QAction* Item(TMenuCommand command) const { return items_[std::size_t(command)]; }
    // The Effects menu's item of an effect of the catalog (0..kEffectCount - 1).
    QAction* EffectItem(int effect) const { return effectItems_.at(std::size_t(effect)); }

    bool FullScreen() const { return fullScreen_; }
    bool SlideshowRunning() const { return slideshow_->isActive(); }
    bool SlideBackward() const { return slideBackward_; }
    int SlideshowInterval() const { return slideshow_->interval(); }

    void ApplySettings();
    void ToggleFullScreen() override;
    void UpdateStatus() override;
    // The View page (a double click on the album or its preview, the View tab).
    void ShowViewPage();
    // The Album page (Ctrl+O, the Album tab); its tree and list read nothing until
    // it is first shown.
    void ShowAlbumPage();
    void StartSlideshow(bool backward);
    void StopSlideshow() override;
    // Installs the operation of an action code whose feature lives in another part
    // of the program, and enables the items that run it.
    void SetActionHandler(int code, TViewerFrame::TActionHandler handler);
    TImageSelection* Selection() const { return selection_.get(); }
    // The Edit menu's operations on the document through the view.
    TDocumentEditor& Editor() const { return *editor_; }
    // Swaps the desktop's mouse buttons, or swaps them back (the Options dialog, when
    // the user changed the choice); replaceable, so tests never touch the display.
    std::function<void(bool swapped)> SwapButtons = SwapMouseButtons;

    // --- TViewerFrameHost ---
    // Ends selection mode (the menu follows) and discards a floating paste.
    void EndEditState() override;
    void CommitPaste() override;
    // Rendering frees every layer of the view: the veil and a floating paste go too.
    void SelectionModeOff() override;
    void RefreshAlbum() override;
    bool DropperShown() const override;
    void DropperReadOut(TColor32 color) override;
    void ShowError(const QString& message) override;
    // A message box that does not hold up the caller (the program's message display).
    void ShowMessage(const QString& message) override;
    // With unsaved edits (and "Ask before discarding changes" on) asks "Save changes
    // to NAME?": Save writes the picture as "&Save" does (Save As when its format has
    // no writer) and is true once written, Discard is true, Cancel false.
    bool MayLeavePicture() override;
    // Shows `path` (after MayLeavePicture): the navigator moves to its folder, the
    // file is loaded and shown, load errors are shown.
    void OpenFile(const QString& path);

signals:
    // The Options dialog was confirmed and its values applied to the window; parts
    // that keep their own state from the settings (the toolbar layout) reload it.
    void OptionsApplied();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void BuildControls();
    void BuildKeyboard();
    void LoadStartFile();
    void FirstRunSetup();
    void InitEditState();
    void EnableAlbumItems(bool on);
    void RefreshEditItems();
    void EnableActionItems();

    void BuildMenus();
    void BuildFileMenu();
    void BuildEditMenu();
    void BuildViewMenu();
    void BuildAlbumMenu();
    void BuildEffectsMenu();
    void BuildToolsMenu();
    void BuildFavoritesMenu();
    void BuildAboutMenu();
    void BuildPopup();
    QWidget* BuildViewPage(QWidget* parent);
    QWidget* BuildTabs();
    QFrame* BuildStatusBar();
    QAction* AddItem(QMenu* menu, TMenuCommand command, const QString& text,
                     const QKeySequence& shortcut = {});
    QAction* AddLater(QMenu* menu, TMenuCommand command, const QString& text,
                      const QKeySequence& shortcut = {});
    QAction* AddViewItem(QMenu* menu, TMenuCommand command, const QString& text, TViewItem value,
                         const QKeySequence& shortcut = {});

    // Opens the album list's first selected file (a click in the list, on an item
    // or not), and with a double click goes on to the View page.
    void OpenAlbumSelection();
    void ViewAlbumSelection();
    // The key table; false when the key is not one of it.
    bool KeyDown(const QKeyEvent& event);
    // Printable keys typed on the Album page go to its controls.
    bool AlbumTakesText(const QKeyEvent& event) const;
    // The Album page's own keys (Ctrl+Num+, Ctrl+Num-); false for any other key.
    bool AlbumKeyDown(const QKeyEvent& event);
    void UpdateZoomLabel();
    void ShowFileTimes(const TFileTimes& times);
    void ShowAnimationFrame(int index, int count);
    void SelectTab(int page);
    void SelectAllAlbum(bool on);
    void SaveThumbnailCache();
    void ShowAbout();
    void CopyDropperColor();
    // Selection mode on or off; "Cr&op" is enabled and "&Selection" reads "Select
    // All" exactly while it is on.
    void ToggleSelection();
    void ApplyViewItems();
    // Flips the item's check mark, stores it under the current view mode and
    // returns the new state; the caller applies it.
    bool ToggleViewItem(QAction* item, TViewItem value);
    void ApplyViewItem(TViewItem value, bool on);

    void SaveClick();
    void UndoClick();
    void RedoClick();
    void ReloadClick();
    void CutClick();
    void CopyClick();
    void PasteClick();
    void ClearClick();
    void CropClick();
    void CaptionsClick();
    void DetailsClick();
    void ViewStyleClick(int style);
    void NextSlide();
    void ShowPopup(const QPoint& globalPos);
    void ShowBox(QMessageBox::Icon icon, const QString& message);
    bool SaveChanges();
    // The picture a drop opens: a picture file itself, a folder's first picture;
    // empty for anything else.
    QString DroppedPicture(const QMimeData& data) const;

    TDocument& document_;
    TViewerFrame* viewerFrame_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QWidget* viewPage_ = nullptr;
    TAlbumPage* albumPage_ = nullptr;
    QFrame* toolbarPanel_ = nullptr;
    QWidget* tabBar_ = nullptr;
    QPushButton* viewTab_ = nullptr;
    QPushButton* albumTab_ = nullptr;
    QFrame* dropper_ = nullptr;
    QLabel* dropperTitle_ = nullptr;
    QFrame* dropperSwatch_ = nullptr;
    QFrame* statusBar_ = nullptr;
    QLabel* sizeLabel_ = nullptr;
    QLabel* depthLabel_ = nullptr;
    QLabel* transparencyLabel_ = nullptr;
    QLabel* dateLabel_ = nullptr;
    QLabel* timeLabel_ = nullptr;
    QLabel* zoomLabel_ = nullptr;
    QLabel* frameLabel_ = nullptr;
    QMenu* toolbarPopup_ = nullptr;
    QTimer* slideshow_ = nullptr;
    QPointer<QMessageBox> messageBox_; // the one message box, while it is shown
    TKeyboard* keyboard_ = nullptr;
    std::unique_ptr<TImageSelection> selection_;
    std::unique_ptr<TDocumentEditor> editor_;
    bool fullScreen_ = false;
    bool slideBackward_ = false;
    bool shown_ = false;
    bool composites_ = false;
    bool askingToSave_ = false;
    int wheelRemainder_ = 0;
    std::array<QAction*, kMenuCommandCount> items_{};
    std::array<QAction*, kEffectCount> effectItems_{};
    std::array<QAction*, 6> viewItems_{}; // by TViewItem
    QActionGroup* viewStyles_ = nullptr;
    QList<QPair<QAction*, int>> actionItems_; // items running an outside action code
};

} // namespace vz
