#pragma once

#include "app/window/ViewerFrame.h"
#include "settings/SettingsTable.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QTimer>

#include <array>
#include <memory>

class QActionGroup;
class QFrame;
class QLabel;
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
// Every command works on the one document it is given.
//
// Constructing it runs FormCreate; destroying it runs FormDestroy. Items whose
// feature is not part of the program yet are shown disabled.
class TMainWindow : public QMainWindow, public TViewerFrameHost {
    Q_OBJECT
public:
    explicit TMainWindow(TDocument& document, QWidget* parent = nullptr);
    ~TMainWindow() override;

    // --- controls ---
    TViewerFrame* MainFrame = nullptr;
    QStackedWidget* Pages = nullptr;
    QWidget* ViewPage = nullptr;
    TAlbumPage* AlbumPage = nullptr;
    QFrame* ToolBarPanel = nullptr;
    QWidget* MainTabs = nullptr;
    QPushButton* BtnView = nullptr;
    QPushButton* BtnAlbum = nullptr;
    QFrame* Dropper = nullptr;
    QLabel* DropperTitle = nullptr;
    QFrame* DropperPreview = nullptr;
    QFrame* StatusBar = nullptr;
    QLabel* Resolution = nullptr;
    QLabel* ColorResolution = nullptr;
    QLabel* Transparent = nullptr;
    QLabel* Date = nullptr;
    QLabel* Time = nullptr;
    QLabel* Zoom = nullptr;
    QMenu* DefaultPosition = nullptr;
    QTimer* Slideshow = nullptr;
    TKeyboard* Keyboard() const { return fKeyboard_; }

    // A menu item by its text ("&Undo", "Slideshow Fo&rward", ...), null when unknown.
    QAction* MenuItem(const QString& text) const { return items_.value(text); }
    // The popup's own "Menubar" item.
    QAction* PopupMenubar() const { return popupMenubar_; }

    bool FullScreen() const { return fFullScreen_; }
    bool SlideBackward() const { return fSlideBackward_; }
    TColor32 DropperColor() const { return dropperColor_; }

    void ApplySettings();
    void ApplyViewItems();
    // Flips the item's check mark, stores it under the current view mode and
    // returns the new state; the caller applies it.
    bool ToggleViewItem(QAction* item, TViewItem value);
    void ToggleFullScreen() override;
    // The key table; false when the key is not one of it.
    bool KeyDown(const QKeyEvent& event);
    void UpdateStatus() override;
    void UpdateZoomLabel();
    void SelectTab(int page);
    void BtnViewClick();
    // The Album page (Ctrl+O, the Album tab), a click and a double click in its list,
    // the album's select-all items, and writing the album's thumbnail cache.
    void BtnAlbumClick();
    void AlbumClick();
    void AlbumDblClick();
    void SelectAllAlbum(bool on);
    void SaveThumbnailCache();
    void ShowAbout();
    void StartSlideshow(bool backward);
    void StopSlideshow() override;
    void CopyDropperColor();
    // Installs the operation of an action code whose feature lives in another part
    // of the program, and enables the items that run it.
    void SetActionHandler(int code, TViewerFrame::TActionHandler handler);
    // Selection mode on or off; "Cr&op" is enabled and "&Selection" reads "Select
    // All" exactly while it is on.
    void ToggleSelection();
    TImageSelection* Selection() const { return selection_.get(); }
    // The Edit menu's operations on the document through the view.
    TDocumentEditor& Editor() const { return *editor_; }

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

signals:
    // The Options dialog was confirmed and its values applied to the window; parts
    // that keep their own state from the settings (the toolbar layout) reload it.
    void OptionsApplied();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void FormDestroy();
    void CreateParams();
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
    QWidget* BuildViewPage();
    QWidget* BuildTabs();
    QFrame* BuildStatusBar();
    QAction* AddItem(QMenu* menu, const QString& text, const QKeySequence& shortcut = {});
    QAction* AddLater(QMenu* menu, const QString& text, const QKeySequence& shortcut = {});
    QAction* AddViewItem(QMenu* menu, const QString& text, TViewItem value,
                         const QKeySequence& shortcut = {});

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
    void ApplyViewItem(TViewItem value, bool on);
    void SlideshowTimer();
    void ShowPopup(const QPoint& globalPos);

    TDocument& document_;
    TKeyboard* fKeyboard_ = nullptr;
    std::unique_ptr<TImageSelection> selection_;
    std::unique_ptr<TDocumentEditor> editor_;
    bool fFullScreen_ = false;
    bool fSlideBackward_ = false;
    bool shown_ = false;
    bool composites_ = false;
    TColor32 dropperColor_ = 0;
    int wheelRemainder_ = 0;
    QHash<QString, QAction*> items_;
    std::array<QAction*, 6> viewItems_{}; // by TViewItem
    QAction* popupMenubar_ = nullptr;
    QActionGroup* viewStyles_ = nullptr;
    QList<QPair<QAction*, int>> actionItems_; // items running an outside action code
};

} // namespace vz
