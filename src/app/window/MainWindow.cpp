/*
 * Builds and runs the program's main window: a View page holding the toolbar panel and the viewer
 * frame, an Album page, a tab row, a status bar, the menus and a toolbar popup. Each menu item is
 * stored under its command in items_, so later code can enable, check, relabel or hide it by
 * command. Items whose work a feature installs are listed with their action code in actionItems_
 * and enabled as handlers arrive through SetActionHandler. Most commands first call FinishLoading
 * so they act on the finished picture, then work through the document, the editor or
 * TViewerFrame::RunAction, then re-render and refresh the status bar. Keys arrive three ways: menu
 * shortcuts, the invisible key catcher calling KeyDown on the View page, and the window's own
 * event handler on the Album page.
 */
#include "app/window/MainWindow.h"

#include "app/album/AlbumList.h"
#include "app/album/AlbumPage.h"
#include "app/album/AlbumPreview.h"
#include "app/document/AppFolders.h"
#include "app/document/Document.h"
#include "app/view/ImageSelection.h"
#include "app/view/ImageView.h"
#include "app/view/ViewGeometry.h"
#include "app/window/AboutWindow.h"
#include "app/window/DocumentEditor.h"
#include "app/window/Keyboard.h"
#include "app/window/WindowSystem.h"
#include "imaging/files/FormatDispatcher.h"
#include "imaging/files/FormatTable.h"
#include "platform/AlphaClipboard.h"
#include "platform/DataFolder.h"
#include "platform/WaitCursor.h"
#include "settings/Settings.h"
#include "widgets/DialogCentring.h"

#include <QAbstractItemView>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QToolTip>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace vz {

namespace {

// Indices in pages_: BuildControls adds the View page first and the Album page second, so these
// values must follow that order.
constexpr int kViewPage = 0;
constexpr int kAlbumPage = 1;

// Status bar labels show the depth labels as their ampersands are meant to read.
QString LabelText(const QString& text) {
    // A doubled ampersand becomes one, e.g. "A && B" reads "A & B"; a single ampersand is left as
    // it is.
    QString shown = text;
    shown.replace(QStringLiteral("&&"), QStringLiteral("&"));
    return shown;
}

QLabel* StatusLabel(QWidget* parent, const char* name, int width) {
    // A sunken, centred panel; the minimum width keeps the bar's layout steady as texts of
    // different lengths come and go, while letting a long text widen it.
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setMinimumWidth(width);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// A menu item whose shortcut works while the window is active, menu bar shown or not.
QAction* NewItem(QMenu* menu, const QString& text, const QKeySequence& shortcut) {
    // Window context: the item answers its shortcut from any widget of the window, not only while
    // its menu has the focus.
    QAction* item = menu->addAction(text);
    item->setShortcut(shortcut);
    item->setShortcutContext(Qt::WindowShortcut);
    return item;
}

} // namespace

// Order matters. ApplySettings needs the controls from BuildControls and the items from
// BuildMenus. The selection needs the viewer's image view, and the editor needs the selection.
// InitEditState sets the selection's colours, so it follows. The status bar is filled only after
// LoadStartFile has given the document a picture. The opacity is the stored value over 255, e.g.
// 191 gives about 0.75.
TMainWindow::TMainWindow(TDocument& document, QWidget* parent)
    : QMainWindow(parent), document_(document), composites_(WindowSystemComposites()) {
    // The window manager draws the shadows of a Linux desktop; App\Shadow asks for
    // nothing it could add. Translucency needs a compositing window system.
    if (composites_ && document_.Settings && document_.Settings->Read(kAppAlphaBlend))
        setWindowOpacity(document_.Settings->Read(kAppAlphaBlendValue) / 255.0);
    BuildControls();
    BuildMenus();
    BuildPopup();
    document_.EndEditState = [this] { EndEditState(); };
    ApplySettings();
    BuildKeyboard();
    selection_ = std::make_unique<TImageSelection>(*viewerFrame_->Image);
    editor_ = std::make_unique<TDocumentEditor>(document_, *viewerFrame_->Image, *selection_);
    InitEditState();
    LoadStartFile();
    UpdateStatus();
    // The Captions item was already set and stored by ApplySettings; without compositing it is
    // only hidden from the menu.
    if (!composites_) Item(TMenuCommand::Captions)->setVisible(false);
    // Starting on the View page also gives the key catcher the focus, so the key table works at
    // once.
    ShowViewPage();
    // Drops are checked in dragEnterEvent and opened in dropEvent.
    setAcceptDrops(true);
}

// EndEditState runs while editor_ and selection_ still exist, since it uses both. The document's
// hook is cleared next, so the document no longer calls back into this window. The slideshow stops
// and the loader is cancelled before the thumbnail cache is written.
TMainWindow::~TMainWindow() {
    EndEditState();
    editor_.reset();
    selection_.reset();
    document_.EndEditState = nullptr;
    StopSlideshow();
    viewerFrame_->Loader().Cancel();
    // The cache only saves work: a cache that cannot be written is made again later.
    try {
        SaveThumbnailCache();
    } catch (const std::exception&) {
    }
}

// --- creation ---

void TMainWindow::BuildControls() {
    // The object names let each control be found by name with QObject::findChild or matched by a
    // style sheet.
    setObjectName(QStringLiteral("Zavo"));
    setWindowTitle(QString::fromLatin1(ProductTitle));
    setFont(QFont(QStringLiteral("Verdana"), 8));
    resize(1024, 720);

    // A plain column: the page stack takes all spare height (stretch 1), then the tab row and the
    // status bar at their fixed heights.
    auto* client = new QWidget(this);
    auto* column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    pages_ = new QStackedWidget(client);
    pages_->setObjectName(QStringLiteral("Pages"));
    // BuildViewPage creates viewerFrame_, which the connections at the end of this method need.
    viewPage_ = BuildViewPage(pages_);
    albumPage_ = new TAlbumPage(pages_);
    // A click on an album entry opens it and stays on the Album page; activation (a double click
    // or Enter) also switches to the View page.
    connect(albumPage_->Album, &TAlbumList::clicked, this, &TMainWindow::OpenAlbumSelection);
    connect(albumPage_->Album, &TAlbumList::activated, this, &TMainWindow::ViewAlbumSelection);
    connect(albumPage_, &TAlbumPage::sightImageDoubleClicked, this, &TMainWindow::ShowViewPage);
    pages_->addWidget(viewPage_);
    pages_->addWidget(albumPage_);
    column->addWidget(pages_, 1);
    column->addWidget(BuildTabs());
    column->addWidget(BuildStatusBar());
    setCentralWidget(client);

    // The frame label appears with each frame shown and hides when the animation stops.
    connect(viewerFrame_, &TViewerFrame::AnimationFrameShown, this,
            &TMainWindow::ShowAnimationFrame);
    connect(viewerFrame_, &TViewerFrame::AnimationStopped, frameLabel_, &QLabel::hide);

    // The interval comes from settings in ApplySettings; the timer runs only between
    // StartSlideshow and StopSlideshow.
    slideshow_ = new QTimer(this);
    slideshow_->setObjectName(QStringLiteral("Slideshow"));
    connect(slideshow_, &QTimer::timeout, this, &TMainWindow::NextSlide);
}

// The key catcher takes the keys of the key table while the View page has the focus.
void TMainWindow::BuildKeyboard() {
    // Parented to the window rather than to a page and placed at the top-left corner. TKeyboard
    // gives itself zero size, so it is never seen, and OnKeyDown hands each press to KeyDown.
    keyboard_ = new TKeyboard(this);
    keyboard_->setObjectName(QStringLiteral("FKeyboard"));
    keyboard_->move(0, 0);
    keyboard_->OnKeyDown = [this](QKeyEvent& e) { KeyDown(e); };
}

// The viewer's list holds the files of the album filter's first entry.
void TMainWindow::LoadStartFile() {
    // Only the first filter's pattern becomes the list's masks; with no filters the list keeps the
    // masks it already has.
    const std::vector<TFilterEntry> filters = AlbumFilters();
    // The folder is listed off the interface thread once the picture is loaded.
    if (!filters.empty())
        document_.FileList.Masks = QString::fromStdString(filters.front().Pattern);
    // A failed load is reported, and the folder is still listed so the viewer can step to other
    // files.
    try {
        document_.Reload();
    } catch (const std::exception& e) {
        ShowError(QString::fromStdString(e.what()));
    }
    viewerFrame_->ListFolder();
}

QWidget* TMainWindow::BuildViewPage(QWidget* parent) {
    // The toolbar panel starts above the viewer, at layout index 0, until the Bottom view item
    // moves it. Right-clicking the panel or the picture opens the same popup.
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("ViewPage"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    toolbarPanel_ = new QFrame(page);
    toolbarPanel_->setObjectName(QStringLiteral("ToolBarPanel"));
    toolbarPanel_->setFixedHeight(51);
    toolbarPanel_->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    // With CustomContextMenu the panel emits customContextMenuRequested with a point in its own
    // coordinates, which the lambda maps to the screen.
    toolbarPanel_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(toolbarPanel_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { ShowPopup(toolbarPanel_->mapToGlobal(p)); });
    viewerFrame_ = new TViewerFrame(document_, *this, page);
    viewerFrame_->setObjectName(QStringLiteral("MainFrame"));
    layout->addWidget(toolbarPanel_);
    layout->addWidget(viewerFrame_, 1);

    TImageView* image = viewerFrame_->Image;
    // A double click on the picture toggles full screen through the same action as the F key.
    connect(image, &TImageView::ImageDoubleClick, this,
            [this] { viewerFrame_->RunAction(acFullScreen); });
    connect(image, &QWidget::customContextMenuRequested, this,
            [this, image](const QPoint& p) { ShowPopup(image->mapToGlobal(p)); });
    return page;
}

QWidget* TMainWindow::BuildTabs() {
    // Two flat buttons that never take the focus, so a click leaves the key catcher or the album
    // view focused. A stretch follows, then the colour dropper's readout at the right end.
    tabBar_ = new QWidget(this);
    tabBar_->setObjectName(QStringLiteral("MainTabs"));
    tabBar_->setFixedHeight(22);
    auto* row = new QHBoxLayout(tabBar_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    viewTab_ = new QPushButton(QStringLiteral("View"), tabBar_);
    viewTab_->setObjectName(QStringLiteral("BtnView"));
    albumTab_ = new QPushButton(QStringLiteral("Album"), tabBar_);
    albumTab_->setObjectName(QStringLiteral("BtnAlbum"));
    for (QPushButton* b : {viewTab_, albumTab_}) {
        b->setFlat(true);
        b->setFocusPolicy(Qt::NoFocus);
        row->addWidget(b);
    }
    connect(viewTab_, &QPushButton::clicked, this, &TMainWindow::ShowViewPage);
    connect(albumTab_, &QPushButton::clicked, this, &TMainWindow::ShowAlbumPage);
    row->addStretch(1);

    // Shown and hidden by the Dropper view item; DropperReadOut fills its title and swatch.
    dropper_ = new QFrame(tabBar_);
    dropper_->setObjectName(QStringLiteral("Dropper"));
    dropper_->setFixedWidth(250);
    auto* dropperRow = new QHBoxLayout(dropper_);
    dropperRow->setContentsMargins(0, 0, 0, 0);
    dropperTitle_ = new QLabel(dropper_);
    dropperTitle_->setObjectName(QStringLiteral("DropperTitle"));
    dropperSwatch_ = new QFrame(dropper_);
    dropperSwatch_->setObjectName(QStringLiteral("DropperPreview"));
    dropperSwatch_->setFixedWidth(33);
    // autoFillBackground makes the swatch paint its palette's Window colour, which DropperReadOut
    // sets and CopyDropperColor reads back.
    dropperSwatch_->setAutoFillBackground(true);
    dropperSwatch_->setFrameStyle(QFrame::Box);
    dropperRow->addWidget(dropperTitle_, 1);
    dropperRow->addWidget(dropperSwatch_);
    row->addWidget(dropper_);
    return tabBar_;
}

QFrame* TMainWindow::BuildStatusBar() {
    statusBar_ = new QFrame(this);
    statusBar_->setObjectName(QStringLiteral("StatusBar"));
    statusBar_->setFixedHeight(33);
    statusBar_->setFrameStyle(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(statusBar_);
    row->setContentsMargins(2, 2, 2, 2);
    // The third argument is each label's minimum width in pixels.
    sizeLabel_ = StatusLabel(statusBar_, "Resolution", 110);
    depthLabel_ = StatusLabel(statusBar_, "ColorResolution", 150);
    transparencyLabel_ = StatusLabel(statusBar_, "Transparent", 90);
    dateLabel_ = StatusLabel(statusBar_, "Date", 90);
    timeLabel_ = StatusLabel(statusBar_, "Time", 90);
    zoomLabel_ = StatusLabel(statusBar_, "Zoom", 80);
    // Shown only while an animation plays.
    frameLabel_ = StatusLabel(statusBar_, "Frame", 100);
    frameLabel_->hide();
    for (QLabel* label : {sizeLabel_, depthLabel_, transparencyLabel_, dateLabel_, timeLabel_,
                          zoomLabel_, frameLabel_})
        row->addWidget(label);
    row->addStretch(1);
    auto* logo = new QLabel(QStringLiteral("<b>Vistello Zavo</b>"), statusBar_);
    logo->setObjectName(QStringLiteral("Logo"));
    logo->setToolTip(QStringLiteral("Vistello Homepage"));
    row->addWidget(logo);
    return statusBar_;
}

// --- menus ---

QAction* TMainWindow::AddItem(QMenu* menu, TMenuCommand command, const QString& text,
                              const QKeySequence& shortcut) {
    // Stores the item under its command so Item(command) can reach it later; a second call for the
    // same command replaces the stored item.
    QAction* item = NewItem(menu, text, shortcut);
    items_[std::size_t(command)] = item;
    return item;
}

QAction* TMainWindow::AddLater(QMenu* menu, TMenuCommand command, const QString& text,
                               const QKeySequence& shortcut) {
    // Items whose work is not available yet start disabled until other code, such as
    // EnableActionItems, enables them.
    QAction* item = AddItem(menu, command, text, shortcut);
    item->setEnabled(false);
    return item;
}

QAction* TMainWindow::AddViewItem(QMenu* menu, TMenuCommand command, const QString& text,
                                  TViewItem value, const QKeySequence& shortcut) {
    // Also recorded in viewItems_, so ApplyViewItems and the popup can set its check from the
    // settings.
    QAction* item = AddItem(menu, command, text, shortcut);
    item->setCheckable(true);
    viewItems_[std::size_t(value)] = item;
    // Qt has already flipped a checkable item when triggered fires. For example, unchecked becomes
    // checked by Qt, is put back to unchecked, and ToggleViewItem then checks it and stores true.
    connect(item, &QAction::triggered, this, [this, item, value] {
        // The check mark is flipped by ToggleViewItem, not by the click.
        item->setChecked(!item->isChecked());
        ApplyViewItem(value, ToggleViewItem(item, value));
    });
    return item;
}

void TMainWindow::BuildMenus() {
    // Menus appear on the bar in this order; About goes into the bar's corner instead.
    BuildFileMenu();
    BuildEditMenu();
    BuildViewMenu();
    BuildAlbumMenu();
    BuildEffectsMenu();
    BuildToolsMenu();
    BuildFavoritesMenu();
    BuildAboutMenu();
}

void TMainWindow::BuildFileMenu() {
    // Open only switches to the Album page, where a file is picked.
    QMenu* m = menuBar()->addMenu(QStringLiteral("&File"));
    connect(
        AddItem(m, TMenuCommand::Open, QStringLiteral("&Open"), QKeySequence(Qt::CTRL | Qt::Key_O)),
        &QAction::triggered, this, &TMainWindow::ShowAlbumPage);
    m->addSeparator();
    connect(
        AddItem(m, TMenuCommand::Save, QStringLiteral("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S)),
        &QAction::triggered, this, &TMainWindow::SaveClick);
    connect(AddItem(m, TMenuCommand::SaveAs, QStringLiteral("Save &As...")), &QAction::triggered,
            this, [this] { viewerFrame_->RunAction(acSaveImage); });
    m->addSeparator();
    connect(AddItem(m, TMenuCommand::Delete, QStringLiteral("&Delete"), QKeySequence(Qt::Key_F8)),
            &QAction::triggered, this, [this] { viewerFrame_->RunAction(acRecycleImage); });
    connect(AddItem(m, TMenuCommand::Rename, QStringLiteral("Rename"), QKeySequence(Qt::Key_F6)),
            &QAction::triggered, this, [this] { viewerFrame_->RunAction(acRenameImage); });
    AddLater(m, TMenuCommand::Properties, QStringLiteral("Proper&ties..."));
    m->addSeparator();
    // Items whose action code a feature installs.
    auto outside = [this, m](TMenuCommand command, const char* text, QKeySequence shortcut,
                             int code) {
        // Each item starts disabled and is listed with its code; SetActionHandler enables it once
        // that code has a handler. The handler receives the argument 0.
        QAction* item = AddLater(m, command, QString::fromLatin1(text), shortcut);
        actionItems_.append({item, code});
        connect(item, &QAction::triggered, this,
                [this, code] { viewerFrame_->RunAction(code, 0); });
    };
    outside(TMenuCommand::SendMail, "S&end e-mail", QKeySequence(Qt::CTRL | Qt::Key_M), acSendMail);
    outside(TMenuCommand::Acquire, "Acquire (&TWAIN)", QKeySequence(), acAcquireImage);
    outside(TMenuCommand::Print, "&Print Image...", QKeySequence(Qt::CTRL | Qt::Key_P),
            acPrintImage);
    m->addSeparator();
    outside(TMenuCommand::Options, "Optio&ns...", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Return),
            acApplicationOptions);
    m->addSeparator();
    // Escape goes through close(), so closeEvent can still ask about unsaved changes; KeyDown maps
    // Escape the same way.
    connect(AddItem(m, TMenuCommand::Exit, QStringLiteral("E&xit"), QKeySequence(Qt::Key_Escape)),
            &QAction::triggered, this, &QWidget::close);
}

void TMainWindow::BuildEditMenu() {
    QMenu* m = menuBar()->addMenu(QStringLiteral("&Edit"));
    // Undo, Redo and Paste are refreshed each time the menu opens, since the document and the
    // clipboard change without telling the window.
    connect(m, &QMenu::aboutToShow, this, &TMainWindow::RefreshEditItems);
    connect(AddLater(m, TMenuCommand::Undo, QStringLiteral("&Undo"),
                     QKeySequence(Qt::CTRL | Qt::Key_Z)),
            &QAction::triggered, this, &TMainWindow::UndoClick);
    connect(AddLater(m, TMenuCommand::Redo, QStringLiteral("&Redo"),
                     QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)),
            &QAction::triggered, this, &TMainWindow::RedoClick);
    m->addSeparator();
    connect(AddItem(m, TMenuCommand::Reload, QStringLiteral("Re&load"),
                    QKeySequence(Qt::CTRL | Qt::Key_L)),
            &QAction::triggered, this, &TMainWindow::ReloadClick);
    m->addSeparator();
    auto edit = [this, m](TMenuCommand command, const char* text, const char* hint,
                          QKeySequence shortcut, void (TMainWindow::*handler)()) {
        QAction* item = AddItem(m, command, QString::fromLatin1(text), shortcut);
        item->setStatusTip(QString::fromLatin1(hint));
        // The tooltip is the text without its mnemonic ampersand, e.g. "Cu&t" gives "Cut".
        item->setToolTip(QString::fromLatin1(text).remove(QLatin1Char('&')));
        connect(item, &QAction::triggered, this, handler);
    };
    edit(TMenuCommand::Cut, "Cu&t", "Cuts the selection and puts it on the Clipboard",
         QKeySequence(Qt::CTRL | Qt::Key_X), &TMainWindow::CutClick);
    edit(TMenuCommand::Copy, "&Copy", "Copies the selection and puts it on the Clipboard",
         QKeySequence(Qt::CTRL | Qt::Key_C), &TMainWindow::CopyClick);
    edit(TMenuCommand::Paste, "&Paste", "Inserts Clipboard contents",
         QKeySequence(Qt::CTRL | Qt::Key_V), &TMainWindow::PasteClick);
    edit(TMenuCommand::Clear, "&Clear", "Erases the selection",
         QKeySequence(Qt::CTRL | Qt::Key_Delete), &TMainWindow::ClearClick);
    m->addSeparator();
    // Shift+S toggles selection mode. While the mode is on, the item reads "Select All" (see
    // ToggleSelection).
    connect(AddItem(m, TMenuCommand::Selection, QStringLiteral("&Selection"),
                    QKeySequence(Qt::SHIFT | Qt::Key_S)),
            &QAction::triggered, this, &TMainWindow::ToggleSelection);
    // Crop starts disabled in InitEditState and is enabled only while selection mode is on.
    connect(AddItem(m, TMenuCommand::Crop, QStringLiteral("Cr&op")), &QAction::triggered, this,
            &TMainWindow::CropClick);
}

void TMainWindow::BuildViewMenu() {
    QMenu* m = menuBar()->addMenu(QStringLiteral("&View"));
    // Every item made here runs a viewer action code with no argument.
    auto action = [this, m](TMenuCommand command, const char* text, QKeySequence shortcut,
                            int code) {
        connect(AddItem(m, command, QString::fromLatin1(text), shortcut), &QAction::triggered, this,
                [this, code] { viewerFrame_->RunAction(code); });
    };
    action(TMenuCommand::FullScreen, "&Full Screen", QKeySequence(Qt::Key_F), acFullScreen);
    action(TMenuCommand::AutoZoom, "&Auto Zoom", QKeySequence(Qt::Key_A), acFullView);
    action(TMenuCommand::CenterImage, "&Center (Zoom to 100%)", QKeySequence(Qt::Key_C),
           acCenterImage);
    m->addSeparator();
    // KeypadModifier matches only the keypad's + and -; KeyDown handles the main keyboard's keys.
    action(TMenuCommand::ZoomIn, "Zoom &In", QKeySequence(Qt::KeypadModifier | Qt::Key_Plus),
           acZoomIn);
    action(TMenuCommand::ZoomOut, "Zoom &Out", QKeySequence(Qt::KeypadModifier | Qt::Key_Minus),
           acZoomOut);
    m->addSeparator();
    action(TMenuCommand::PreviousImage, "&Previous Image", QKeySequence(Qt::Key_PageUp),
           acPreviousImage);
    action(TMenuCommand::NextImage, "&Next Image", QKeySequence(Qt::Key_PageDown), acNextImage);
    // First and Last step the viewer directly rather than through an action code.
    connect(AddItem(m, TMenuCommand::FirstImage, QStringLiteral("F&irst Image"),
                    QKeySequence(Qt::Key_Home)),
            &QAction::triggered, this,
            [this] { viewerFrame_->StepImage(TViewerFrame::TStep::First); });
    connect(AddItem(m, TMenuCommand::LastImage, QStringLiteral("&Last Image"),
                    QKeySequence(Qt::Key_End)),
            &QAction::triggered, this,
            [this] { viewerFrame_->StepImage(TViewerFrame::TStep::Last); });
    m->addSeparator();
    // Both directions share one timer; slideBackward_ decides which way each tick steps.
    connect(AddItem(m, TMenuCommand::SlideshowBackward, QStringLiteral("Slideshow &Backward"),
                    QKeySequence(Qt::CTRL | Qt::Key_F3)),
            &QAction::triggered, this, [this] { StartSlideshow(true); });
    connect(AddItem(m, TMenuCommand::SlideshowForward, QStringLiteral("Slideshow Fo&rward"),
                    QKeySequence(Qt::CTRL | Qt::Key_F4)),
            &QAction::triggered, this, [this] { StartSlideshow(false); });
    QAction* stop = AddItem(m, TMenuCommand::SlideshowStop, QStringLiteral("Slideshow &Stop"),
                            QKeySequence(Qt::CTRL | Qt::Key_F5));
    // Ctrl+F5 also works while the program's message box has the focus.
    stop->setShortcutContext(Qt::ApplicationShortcut);
    connect(stop, &QAction::triggered, this, &TMainWindow::StopSlideshow);
    m->addSeparator();
    // Each view item is checkable and tied to a TViewItem whose state is stored in settings and
    // applied by ApplyViewItem.
    AddViewItem(m, TMenuCommand::MenuBar, QStringLiteral("&Menubar"), TViewItem::MenuBar);
    QMenu* toolbar = m->addMenu(QStringLiteral("&Toolbar"));
    AddLater(toolbar, TMenuCommand::ManageToolbar, QStringLiteral("&Manage"));
    toolbar->addSeparator();
    AddViewItem(toolbar, TMenuCommand::ShowToolbar, QStringLiteral("S&how"), TViewItem::Toolbars);
    AddViewItem(toolbar, TMenuCommand::ToolbarAtBottom, QStringLiteral("Bottom"),
                TViewItem::Bottom);
    AddViewItem(m, TMenuCommand::Tabs, QStringLiteral("T&abs"), TViewItem::TabsEnabled);
    AddViewItem(m, TMenuCommand::StatusBar, QStringLiteral("Status&bar"), TViewItem::StatusBar);
}

void TMainWindow::BuildAlbumMenu() {
    QMenu* m = menuBar()->addMenu(QStringLiteral("&Album"));
    // The tree browses to the folder; the list follows.
    connect(AddItem(m, TMenuCommand::MyPictures, QStringLiteral("My Pictures")),
            &QAction::triggered, this,
            [this] { albumPage_->BrowseFolder(TAppFolders::MyPictures()); });
    connect(AddItem(m, TMenuCommand::MyDocuments, QStringLiteral("My Documents")),
            &QAction::triggered, this,
            [this] { albumPage_->BrowseFolder(TAppFolders::MyDocuments()); });
    m->addSeparator();
    // Ctrl with the keypad's + or -. These items are enabled only while the Album page is shown
    // (EnableAlbumItems).
    connect(AddItem(m, TMenuCommand::SelectAll, QStringLiteral("&Select All"),
                    QKeySequence(Qt::ControlModifier | Qt::KeypadModifier | Qt::Key_Plus)),
            &QAction::triggered, this, [this] { SelectAllAlbum(true); });
    connect(AddItem(m, TMenuCommand::UnselectAll, QStringLiteral("U&nselect All"),
                    QKeySequence(Qt::ControlModifier | Qt::KeypadModifier | Qt::Key_Minus)),
            &QAction::triggered, this, [this] { SelectAllAlbum(false); });
    // Keypad shortcuts of menu items are not matched under X11: the menu only shows
    // these two, AlbumKeyDown runs them.
    for (TMenuCommand command : {TMenuCommand::SelectAll, TMenuCommand::UnselectAll})
        Item(command)->setShortcutContext(Qt::WidgetShortcut);
    m->addSeparator();
    // In the order of the album list's view styles.
    struct TStyleItem {
        TMenuCommand Command;
        const char* Text;
    };
    // The position in this array is the style number passed to ViewStyleClick and stored in
    // settings, e.g. "&Report" is style 3.
    constexpr TStyleItem styles[] = {
        {TMenuCommand::IconsStyle, "&Icons"},
        {TMenuCommand::SmallIconsStyle, "S&mall Icons"},
        {TMenuCommand::ListStyle, "&List"},
        {TMenuCommand::ReportStyle, "&Report"},
        {TMenuCommand::ThumbnailsStyle, "&Thumbnails"},
    };
    // The group is exclusive, so checking one style unchecks the others.
    viewStyles_ = new QActionGroup(this);
    for (int style = 0; style < int(std::size(styles)); ++style) {
        QAction* item = AddItem(m, styles[style].Command, QString::fromLatin1(styles[style].Text));
        item->setCheckable(true);
        viewStyles_->addAction(item);
        connect(item, &QAction::triggered, this, [this, style] { ViewStyleClick(style); });
    }
    m->addSeparator();
    // Captions and Details undo Qt's automatic flip before their handlers run, because the
    // handlers flip the mark themselves. ApplySettings depends on this when it calls them
    // directly.
    QAction* captions = AddItem(m, TMenuCommand::Captions, QStringLiteral("Captions"));
    captions->setCheckable(true);
    connect(captions, &QAction::triggered, this, [this, captions] {
        captions->setChecked(!captions->isChecked());
        CaptionsClick();
    });
    QAction* details = AddItem(m, TMenuCommand::Details, QStringLiteral("&Details"),
                               QKeySequence(Qt::SHIFT | Qt::Key_F1));
    details->setCheckable(true);
    connect(details, &QAction::triggered, this, [this, details] {
        details->setChecked(!details->isChecked());
        DetailsClick();
    });
}

void TMainWindow::BuildEffectsMenu() {
    QMenu* m = menuBar()->addMenu(QStringLiteral("Effe&cts"));
    // Enabled once acEffectBrowser has a handler, through actionItems_; the handler gets 0 as its
    // argument.
    QAction* browser = AddLater(m, TMenuCommand::EffectBrowser, QStringLiteral("&Effect Browser"),
                                QKeySequence(Qt::CTRL | Qt::Key_E));
    actionItems_.append({browser, acEffectBrowser});
    connect(browser, &QAction::triggered, this,
            [this] { viewerFrame_->RunAction(acEffectBrowser, 0); });
    m->addSeparator();
    // One item per catalogue entry, each opening the effect browser with its own index as the
    // argument. All of them start disabled and are listed under acEffectBrowser, so a handler for
    // that code enables them together.
    for (int effect = 0; effect < kEffectCount; ++effect) {
        const TEffectEntry& entry = kEffectCatalog[effect];
        QAction* item = NewItem(m, QString::fromLatin1(entry.MenuItem), QKeySequence());
        item->setEnabled(false);
        effectItems_[std::size_t(effect)] = item;
        actionItems_.append({item, acEffectBrowser});
        connect(item, &QAction::triggered, this,
                [this, effect] { viewerFrame_->RunAction(acEffectBrowser, effect); });
        // EndsGroup puts a separator after the entry.
        if (entry.EndsGroup) m->addSeparator();
    }
}

void TMainWindow::BuildToolsMenu() {
    QMenu* m = menuBar()->addMenu(QStringLiteral("&Tools"));
    // Listed under acModificationWizard, so it is enabled when that code gets a handler.
    QAction* tuning = AddLater(m, TMenuCommand::TuningWizard, QStringLiteral("Tuning Wizard"));
    actionItems_.append({tuning, acModificationWizard});
    connect(tuning, &QAction::triggered, this,
            [this] { viewerFrame_->RunAction(acModificationWizard); });
    m->addSeparator();
    AddLater(m, TMenuCommand::BatchConvert, QStringLiteral("Batch Convert"));
    QMenu* wallpaper = m->addMenu(QStringLiteral("Set &Wallpaper"));
    AddLater(wallpaper, TMenuCommand::WallpaperCentred, QStringLiteral("&Centred"));
    AddLater(wallpaper, TMenuCommand::WallpaperTiled, QStringLiteral("&Tiled"));
    AddLater(wallpaper, TMenuCommand::WallpaperStretched, QStringLiteral("&Stretch"));
    QMenu* capture = m->addMenu(QStringLiteral("Screen To Bitmap"));
    AddLater(capture, TMenuCommand::HideAndCapture, QStringLiteral("Hide And Capture "),
             QKeySequence(Qt::CTRL | Qt::Key_H));
    AddLater(capture, TMenuCommand::Capture, QStringLiteral("Capture"));
    AddLater(m, TMenuCommand::ImageInfo, QStringLiteral("Image Info"),
             QKeySequence(Qt::CTRL | Qt::Key_I));
    // A view item, so its shown state is stored and restored like the toolbars; Ctrl+D shows or
    // hides the readout.
    AddViewItem(m, TMenuCommand::ColorDropper, QStringLiteral("Color Dropper"), TViewItem::Dropper,
                QKeySequence(Qt::CTRL | Qt::Key_D));
    AddLater(m, TMenuCommand::PictureFrame, QStringLiteral("Picture Frame"));
    m->addSeparator();
    AddLater(m, TMenuCommand::OpenWith, QStringLiteral("Open With..."));
}

void TMainWindow::BuildFavoritesMenu() {
    // The favorites list comes with the favorites; its two fixed items are in place.
    QMenu* m = menuBar()->addMenu(QStringLiteral("Fav&orites"));
    AddLater(m, TMenuCommand::AddFavorite, QStringLiteral("&Add"));
    AddLater(m, TMenuCommand::ManageFavorites, QStringLiteral("&Manage Favorites"));
    m->addSeparator();
}

void TMainWindow::BuildAboutMenu() {
    // At the right end of the menu bar.
    auto* corner = new QMenuBar(menuBar());
    QMenu* m = corner->addMenu(QStringLiteral("About Product"));
    connect(AddItem(m, TMenuCommand::About, QStringLiteral("About Vistello &Zavo")),
            &QAction::triggered, this, &TMainWindow::ShowAbout);
    menuBar()->setCornerWidget(corner, Qt::TopRightCorner);
}

void TMainWindow::BuildPopup() {
    // The popup for right clicks on the toolbar panel and on the picture.
    toolbarPopup_ = new QMenu(this);
    toolbarPopup_->setObjectName(QStringLiteral("DefaultPosition"));
    // The toolbar manager enables its item.
    AddLater(toolbarPopup_, TMenuCommand::PopupManageToolbar, QStringLiteral("Manage Toolbar"));
    toolbarPopup_->addSeparator();
    // Its check mirrors the menu bar's visibility, and ApplyViewItem sets it.
    QAction* menuBarItem =
        AddItem(toolbarPopup_, TMenuCommand::PopupMenuBar, QStringLiteral("Menubar"));
    menuBarItem->setCheckable(true);
    connect(menuBarItem, &QAction::triggered, this, [this] {
        // The toggle goes through the View menu's Menubar item, which holds the stored state;
        // ApplyViewItem then sets this item's check to match.
        QAction* item = viewItems_[std::size_t(TViewItem::MenuBar)];
        ApplyViewItem(TViewItem::MenuBar, ToggleViewItem(item, TViewItem::MenuBar));
    });
}

void TMainWindow::ShowPopup(const QPoint& globalPos) {
    // popup() returns at once; the chosen item's triggered signal does the work.
    toolbarPopup_->popup(globalPos);
}

// --- edit state, album, outside features ---

void TMainWindow::InitEditState() {
    // The tooltip palette is set for the whole application: tooltips get a white background.
    QPalette tips = QToolTip::palette();
    tips.setColor(QPalette::ToolTipBase, Qt::white);
    QToolTip::setPalette(tips);
    // The window starts on the View page, with the Album menu's page-bound items and Crop
    // disabled.
    SelectTab(kViewPage);
    EnableAlbumItems(false);
    Item(TMenuCommand::Crop)->setEnabled(false);
    const TSettings& settings = *document_.Settings;
    // The selection's veil colour, frame colour and opacity come from settings.
    selection_->SetVeilColor(settings.Read(kSelectionColor));
    selection_->SetFrameColor(settings.Read(kSelectionFrame));
    selection_->SetOpacity(std::uint8_t(settings.Read(kSelectionOpacity)));
}

void TMainWindow::EnableAlbumItems(bool on) {
    // Only the folder and selection items depend on the page; the style, caption and detail items
    // stay enabled.
    for (TMenuCommand command : {TMenuCommand::MyPictures, TMenuCommand::MyDocuments,
                                 TMenuCommand::SelectAll, TMenuCommand::UnselectAll})
        Item(command)->setEnabled(on);
}

void TMainWindow::ToggleSelection() {
    // A running decode is finished first, so the selection is made over the picture that will stay
    // shown.
    viewerFrame_->FinishLoading();
    if (!selection_) return;
    selection_->SetEnabled(!selection_->Enabled());
    const bool on = selection_->Enabled();
    // The selection marks the document's picture, the first frame of an animation.
    if (on) viewerFrame_->StopAnimation();
    // Crop is usable only while selecting, and the item then reads "Select All".
    Item(TMenuCommand::Crop)->setEnabled(on);
    Item(TMenuCommand::Selection)
        ->setText(on ? QStringLiteral("Select All") : QStringLiteral("Selection"));
}

void TMainWindow::EndEditState() {
    // Selection mode is left through the toggle, so Crop and the item's text are reset too; then
    // any paste not yet committed is dropped.
    if (selection_ && selection_->Enabled()) ToggleSelection();
    if (editor_) editor_->DropPaste();
}

void TMainWindow::SelectionModeOff() {
    // The same as EndEditState.
    EndEditState();
}

void TMainWindow::CommitPaste() {
    // Runs inside the view's mouse handling, where nothing may be thrown.
    try {
        // A true result means the picture changed, so only then is it re-rendered and the status
        // refreshed.
        if (editor_ && editor_->CommitPaste()) {
            viewerFrame_->Render();
            UpdateStatus();
        }
    } catch (const std::exception& e) {
        ShowError(QString::fromStdString(e.what()));
    }
}

void TMainWindow::RefreshAlbum() {
    albumPage_->Album->Refresh();
}

void TMainWindow::SetActionHandler(int code, TViewerFrame::TActionHandler handler) {
    // Only the Options handler is wrapped; other handlers, and an empty Options handler, pass
    // through unchanged.
    if (code == acApplicationOptions && handler) {
        // The Options dialog may clear the thumbnail cache: the cache is written
        // before it opens and the Album list rests while it is open.
        handler = [this, options = std::move(handler)](int argument) {
            TAlbumList& album = *albumPage_->Album;
            try {
                // A failed cache write is reported, but the dialog still opens.
                SaveThumbnailCache();
            } catch (const std::exception& e) {
                ShowError(QString::fromStdString(e.what()));
            }
            // The album's active state is saved and switched off while the dialog runs. The scope
            // guard restores it even if the handler throws, and the handler's result is returned
            // unchanged.
            const bool active = album.Active();
            album.SetActive(false);
            const auto reactivate = qScopeGuard([&] { album.SetActive(active); });
            return options(argument);
        };
    }
    viewerFrame_->SetActionHandler(code, std::move(handler));
    // Each listed item is re-enabled or disabled to follow whether its code now has a handler.
    EnableActionItems();
}

void TMainWindow::EnableActionItems() {
    // Each pair is a menu item and the action code whose handler it needs.
    for (const auto& [item, code] : actionItems_)
        item->setEnabled(viewerFrame_->HasActionHandler(code));
}

void TMainWindow::RefreshEditItems() {
    // Undo and Redo follow the document's history; Paste is enabled only while the clipboard holds
    // a bitmap.
    Item(TMenuCommand::Undo)->setEnabled(document_.CanUndo());
    Item(TMenuCommand::Redo)->setEnabled(document_.CanRedo());
    Item(TMenuCommand::Paste)->setEnabled(ClipboardHasBitmap());
}

// --- settings ---

void TMainWindow::ApplySettings() {
    // The numbered steps run in order. Full screen is settled in step 2 before the view items are
    // applied, because the setting each view item reads depends on fullScreen_.
    TSettings& settings = *document_.Settings;
    // 1. The thumbnail cache lives in the data folder.
    albumPage_->Album->SetCacheFolder(DataFolderPath());
    // 2.
    if (settings.Read(kViewFullScreen) && !fullScreen_) ToggleFullScreen();
    // 3.
    ApplyViewItems();
    // 4. Each check mark starts opposite to the stored value; the handler flips it,
    // applies it and writes it back.
    QAction* captions = Item(TMenuCommand::Captions);
    // For example, a stored true leaves the mark unchecked here; CaptionsClick flips it to
    // checked, shows captions and writes true back.
    captions->setChecked(!settings.Read(kAlbumCaptions));
    CaptionsClick();
    QAction* details = Item(TMenuCommand::Details);
    details->setChecked(!settings.Read(kAlbumDetails));
    DetailsClick();
    // 5.
    ViewStyleClick(settings.Read(kAlbumViewStyle));
    // 6. The button swap belongs to the whole desktop: it is changed only when the
    // user changes it in the Options dialog, never merely by starting the program.
    // 7.
    albumPage_->Album->SetThumbnailSize(settings.Read(kAlbumThumbSizeHorizontal),
                                        settings.Read(kAlbumThumbSizeVertical));
    // 8.
    if (settings.Read(kAlbumRebuildTree)) {
        // The flag is cleared before the refresh, so a rebuild asked for once runs only at this
        // start.
        settings.Write(kAlbumRebuildTree, false);
        RefreshAlbum();
    }
    // 9.
    slideshow_->setInterval(settings.Read(kSlideshowTime));
    // 10.
    document_.WheelUpAction = std::uint8_t(settings.Read(kMouseWheelUp));
    document_.WheelDownAction = std::uint8_t(settings.Read(kMouseWheelDown));
    document_.WheelClickAction = std::uint8_t(settings.Read(kMouseWheelClick));
    viewerFrame_->SetAnimationEnabled(settings.Read(kViewAnimation));
    // The budget is stored in megabytes and shifted into bytes, e.g. 512 becomes 536870912.
    viewerFrame_->SetReadAheadBudget(qint64(settings.Read(kViewReadAheadBudgetMB)) << 20);
}

void TMainWindow::CaptionsClick() {
    // Flips the mark itself, so each caller must start from the old state: the menu lambda undoes
    // Qt's flip, and ApplySettings presets the opposite of the stored value.
    QAction* item = Item(TMenuCommand::Captions);
    item->setChecked(!item->isChecked());
    albumPage_->Album->SetCaptions(item->isChecked());
    document_.Settings->Write(kAlbumCaptions, item->isChecked());
}

void TMainWindow::DetailsClick() {
    QAction* item = Item(TMenuCommand::Details);
    item->setChecked(!item->isChecked());
    albumPage_->Album->SetDetails(item->isChecked());
    document_.Settings->Write(kAlbumDetails, item->isChecked());
}

void TMainWindow::ViewStyleClick(int style) {
    const QList<QAction*> items = viewStyles_->actions();
    // A style out of range, such as a bad stored value, is ignored and nothing is written.
    if (style < 0 || style >= items.size()) return;
    items.at(style)->setChecked(true);
    albumPage_->Album->SetViewStyle(style);
    document_.Settings->Write(kAlbumViewStyle, style);
}

bool TMainWindow::ToggleViewItem(QAction* item, TViewItem value) {
    // Flips the mark, stores it under the key ViewItemSetting picks for this item and the current
    // full-screen state, and returns the new state. Applying it is left to the caller.
    item->setChecked(!item->isChecked());
    document_.Settings->Write(ViewItemSetting(fullScreen_, value), item->isChecked());
    return item->isChecked();
}

void TMainWindow::ApplyViewItems() {
    for (TViewItem value : {TViewItem::Toolbars, TViewItem::Bottom, TViewItem::TabsEnabled,
                            TViewItem::StatusBar, TViewItem::MenuBar, TViewItem::Dropper}) {
        // Each item's check and visibility are set from the setting for the current full-screen
        // state.
        const bool on = document_.Settings->Read(ViewItemSetting(fullScreen_, value));
        viewItems_[std::size_t(value)]->setChecked(on);
        ApplyViewItem(value, on);
    }
}

void TMainWindow::ApplyViewItem(TViewItem value, bool on) {
    switch (value) {
    case TViewItem::Toolbars:
        toolbarPanel_->setVisible(on);
        break;
    case TViewItem::Bottom: {
        // Once the toolbar is removed the viewer is at index 0. Inserting at 1 puts the toolbar
        // under it, and at 0 above it.
        auto* layout = static_cast<QVBoxLayout*>(viewPage_->layout());
        layout->removeWidget(toolbarPanel_);
        layout->insertWidget(on ? 1 : 0, toolbarPanel_);
        break;
    }
    case TViewItem::TabsEnabled:
        tabBar_->setVisible(on);
        break;
    case TViewItem::StatusBar:
        statusBar_->setVisible(on);
        break;
    case TViewItem::MenuBar:
        menuBar()->setVisible(on);
        // Keeps the popup's Menubar check in step with the bar.
        Item(TMenuCommand::PopupMenuBar)->setChecked(on);
        break;
    case TViewItem::Dropper:
        dropper_->setVisible(on);
        // The tooltip names the D key only while the readout is shown; an empty string removes it.
        viewerFrame_->Image->setToolTip(
            on ? QStringLiteral("Push key [D] - copy HTML color value to clipboard") : QString());
        break;
    }
}

void TMainWindow::ToggleFullScreen() {
    // Both branches keep Maximized, so leaving full screen returns to a maximized window, not to
    // an earlier size.
    if (!fullScreen_)
        setWindowState(windowState() | Qt::WindowFullScreen | Qt::WindowMaximized);
    else
        setWindowState((windowState() & ~Qt::WindowFullScreen) | Qt::WindowMaximized);
    fullScreen_ = !fullScreen_;
    // The new mode is stored, then every view item is reapplied from the settings of the new mode.
    document_.Settings->Write(kViewFullScreen, fullScreen_);
    ApplyViewItems();
}

// --- window events ---

bool TMainWindow::event(QEvent* event) {
    // A key is offered to the focus widget and its parents before the shortcuts
    // are looked up: "&Undo" and "&Redo" are brought up to date first, as opening
    // their menu does.
    if (event->type() == QEvent::ShortcutOverride) {
        RefreshEditItems();
        // On the Album page typed text belongs to the album (type-ahead), not to
        // the View menu's one-letter shortcuts.
        if (AlbumTakesText(*static_cast<QKeyEvent*>(event))) {
            // Accepting the override makes Qt deliver the key as an ordinary press to the focus
            // widget instead of firing a shortcut such as A or C.
            event->accept();
            return true;
        }
    }
    // Keys the Album page's controls leave alone arrive here.
    if (event->type() == QEvent::KeyPress && AlbumKeyDown(*static_cast<QKeyEvent*>(event)))
        return true;
    // Everything else, including key presses AlbumKeyDown leaves, goes through QMainWindow's
    // normal handling.
    return QMainWindow::event(event);
}

bool TMainWindow::AlbumTakesText(const QKeyEvent& event) const {
    // Shift is allowed, so capitals count as text, while Ctrl, Alt or Meta make the key a command.
    // Only the first character is tested: a letter passes, but Tab (a control character) or an
    // arrow key (no text) does not.
    if (pages_->currentIndex() != kAlbumPage) return false;
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = event.text();
    return !text.isEmpty() && text.at(0).isPrint();
}

bool TMainWindow::AlbumKeyDown(const QKeyEvent& event) {
    if (pages_->currentIndex() != kAlbumPage) return false;
    const Qt::KeyboardModifiers modifiers =
        event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier |
                             Qt::MetaModifier | Qt::KeypadModifier);
    // Exactly Ctrl plus a keypad key: added Shift or Alt, or Ctrl with the main keyboard's +, is
    // refused.
    if (modifiers != (Qt::ControlModifier | Qt::KeypadModifier)) return false;
    if (event.key() == Qt::Key_Plus) {
        SelectAllAlbum(true);
        return true;
    }
    if (event.key() == Qt::Key_Minus) {
        SelectAllAlbum(false);
        return true;
    }
    return false;
}

void TMainWindow::showEvent(QShowEvent* event) {
    // The base handler runs on every show; the rest runs only on the first one.
    QMainWindow::showEvent(event);
    if (shown_) return;
    shown_ = true;
    // A store that cannot be used is said once; the first-run setup, all about
    // storing settings, waits for a run with a usable store.
    if (document_.SettingsProblem)
        ShowError(*document_.SettingsProblem);
    else
        FirstRunSetup();
}

void TMainWindow::FirstRunSetup() {
    TSettings& settings = *document_.Settings;
    // Nothing happens on later runs.
    if (!settings.IsFirstRun()) return;
    // On the first run shadows and translucency are stored off, with full opacity (255).
    settings.Write(kAppShadow, false);
    settings.Write(kAppAlphaBlend, false);
    settings.Write(kAppAlphaBlendValue, 255);
    // The Options dialog opens on its "File Types" page over the window: the show
    // event comes before the window is on screen, so the dialog waits for the event
    // loop.
    QTimer::singleShot(0, this, [this] { viewerFrame_->RunAction(acApplicationOptions, 1); });
}

void TMainWindow::wheelEvent(QWheelEvent* event) {
    // The Album page's controls scroll; what they leave over never zooms the
    // hidden view.
    if (pages_->currentIndex() != kViewPage) {
        // Accepting keeps the event from going further, so no parent acts on it either.
        event->accept();
        return;
    }
    // angleDelta is in eighths of a degree, 120 for a usual wheel notch. The remainder keeps the
    // partial turns of high-resolution wheels: two events of 60 make one step up, 250 gives two
    // steps with 10 left over, and -130 one step down leaving -10.
    wheelRemainder_ += event->angleDelta().y();
    while (wheelRemainder_ >= 120) {
        wheelRemainder_ -= 120;
        viewerFrame_->FrameMouseWheelUp();
    }
    while (wheelRemainder_ <= -120) {
        wheelRemainder_ += 120;
        viewerFrame_->FrameMouseWheelDown();
    }
    event->accept();
}

// Returns whether the key was used; Shift does not stop a key. The document's Movement is the step
// for the arrow keys: Left passes +step horizontally, Right -step, Up +step vertically and Down
// -step.
bool TMainWindow::KeyDown(const QKeyEvent& event) {
    // Letters and the other keys of the table act alone; with Ctrl or Alt they
    // belong to the shortcuts.
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const int movement = document_.Movement;
    switch (event.key()) {
    case Qt::Key_Escape:
        close();
        return true;
    case Qt::Key_PageUp:
        viewerFrame_->RunAction(acPreviousImage);
        return true;
    case Qt::Key_PageDown:
    case Qt::Key_Space:
        viewerFrame_->RunAction(acNextImage);
        return true;
    case Qt::Key_Backspace:
        viewerFrame_->RunAction(acPreviousImage);
        return true;
    case Qt::Key_End:
        viewerFrame_->StepImage(TViewerFrame::TStep::Last);
        return true;
    case Qt::Key_Home:
        viewerFrame_->StepImage(TViewerFrame::TStep::First);
        return true;
    case Qt::Key_Left:
        viewerFrame_->MoveImage(movement, 0);
        return true;
    case Qt::Key_Up:
        viewerFrame_->MoveImage(0, movement);
        return true;
    case Qt::Key_Right:
        viewerFrame_->MoveImage(-movement, 0);
        return true;
    case Qt::Key_Down:
        viewerFrame_->MoveImage(0, -movement);
        return true;
    case Qt::Key_Delete:
        viewerFrame_->RunAction(acRecycleImage);
        return true;
    case Qt::Key_A:
        viewerFrame_->RunAction(acFullView);
        return true;
    case Qt::Key_C:
        viewerFrame_->RunAction(acCenterImage);
        return true;
    case Qt::Key_F:
    case Qt::Key_F11:
        viewerFrame_->RunAction(acFullScreen);
        return true;
    // The keypad's keys and the main keyboard's "+" (or "=", its key without
    // Shift) and "-" zoom alike.
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        viewerFrame_->RunAction(acZoomIn);
        return true;
    case Qt::Key_Minus:
        viewerFrame_->RunAction(acZoomOut);
        return true;
    case Qt::Key_F6:
        viewerFrame_->RunAction(acRenameImage);
        return true;
    case Qt::Key_F8:
        viewerFrame_->RunAction(acRecycleImage);
        return true;
    case Qt::Key_D:
        // D works only while the dropper readout is shown; otherwise the key is left unused.
        if (!dropper_->isVisible()) return false;
        CopyDropperColor();
        return true;
    default:
        return false;
    }
}

// --- status ---

void TMainWindow::UpdateStatus() {
    if (const TPreviewPicture* preview = viewerFrame_->Preview()) {
        // The file's name, size and dates are known; its depth comes with the full
        // decode, and the previous picture's would be wrong meanwhile.
        setWindowTitle(QString::fromLatin1(ProductTitle) + QStringLiteral(" - [") +
                       preview->FileName + u']');
        sizeLabel_->setText(QStringLiteral("%1 x %2").arg(preview->Width).arg(preview->Height));
        depthLabel_->clear();
        transparencyLabel_->clear();
        ShowFileTimes(preview->Times);
        UpdateZoomLabel();
        return;
    }
    // Without a caption the title is the product title alone.
    setWindowTitle(document_.Caption.isEmpty() ? QString::fromLatin1(ProductTitle)
                                               : document_.Caption);
    sizeLabel_->setText(
        QStringLiteral("%1 x %2").arg(document_.Bitmap.Width()).arg(document_.Bitmap.Height()));
    depthLabel_->setText(LabelText(document_.DepthLabel));
    // "Transparent" appears only for the exact label "32 bit True Colors"; every other depth label
    // shows "Classic".
    transparencyLabel_->setText(document_.DepthLabel == QLatin1String("32 bit True Colors")
                                    ? QStringLiteral("Transparent")
                                    : QStringLiteral("Classic"));
    ShowFileTimes({document_.CreatedDate, document_.CreatedTime, document_.AccessedDate,
                   document_.AccessedTime, document_.ModifiedDate, document_.ModifiedTime});
    UpdateZoomLabel();
    // Only the full picture refreshes the edit items; the preview path returns before this.
    RefreshEditItems();
}

void TMainWindow::ShowFileTimes(const TFileTimes& times) {
    // The bar shows the modification date and time; the tooltip on both lists all three pairs.
    dateLabel_->setText(times.ModifiedDate);
    timeLabel_->setText(times.ModifiedTime);
    const QString hint = QStringLiteral("Created: %1 %2\nAccessed: %3 %4\nModified: %5 %6")
                             .arg(times.CreatedDate, times.CreatedTime, times.AccessedDate,
                                  times.AccessedTime, times.ModifiedDate, times.ModifiedTime);
    dateLabel_->setToolTip(hint);
    timeLabel_->setToolTip(hint);
}

void TMainWindow::ShowAnimationFrame(int index, int count) {
    // The index counts from 0 and is shown from 1, e.g. index 0 of 12 reads "frame 1 / 12".
    frameLabel_->setText(QStringLiteral("frame %1 / %2").arg(index + 1).arg(count));
    frameLabel_->show();
}

void TMainWindow::UpdateZoomLabel() {
    zoomLabel_->setText(QString::fromStdString(ZoomLabel(document_.Zoom)));
}

// --- tabs ---

void TMainWindow::SelectTab(int page) {
    for (QPushButton* tab : {viewTab_, albumTab_}) {
        QFont font = tab->font();
        // Bold marks the chosen tab: the comparison is true for the View tab on the View page and
        // for the Album tab on the Album page.
        font.setBold((tab == viewTab_) == (page == kViewPage));
        tab->setFont(font);
    }
}

void TMainWindow::ShowAlbumPage() {
    SelectTab(kAlbumPage);
    EnableAlbumItems(true);
    pages_->setCurrentIndex(kAlbumPage);
    // The album's preview shows the document's current picture with its colour profile.
    albumPage_->Preview->SetPicture(document_.Bitmap, document_.ColourProfile);
    albumPage_->Activate();
    albumPage_->ShowCurrentFile(document_.FileName);
    // The key catcher would run the View page's key table on the hidden view.
    albumPage_->Album->CurrentView()->setFocus();
}

void TMainWindow::OpenAlbumSelection() {
    OpenFile(albumPage_->Album->FirstSelectedPath());
}

void TMainWindow::OpenFile(const QString& path) {
    // Unsaved changes are asked about first; Cancel or a failed save leaves the current picture
    // untouched.
    if (!MayLeavePicture()) return;
    // The picture comes first; its folder, however large, is listed meanwhile.
    viewerFrame_->CancelLoading();
    // A decode in progress is cancelled before the document is pointed at the new file, which is
    // named without listing its folder.
    document_.FileList.SetFileUnlisted(path);
    try {
        document_.Reload();
    } catch (const std::exception& e) {
        ShowError(QString::fromStdString(e.what()));
    }
    // The listing and rendering go ahead even after a failed load, so the folder can still be
    // browsed.
    viewerFrame_->ListFolder();
    viewerFrame_->Render();
    albumPage_->Preview->SetPicture(document_.Bitmap, document_.ColourProfile);
    UpdateStatus();
}

// --- unsaved edits ---

bool TMainWindow::MayLeavePicture() {
    // A slideshow tick while the question is open must not step past it.
    if (askingToSave_) return false;
    // An unmodified picture may always be left.
    if (!document_.Modified()) return true;
    // Without settings the question is still asked; only a stored "do not ask" skips it.
    if (document_.Settings && !document_.Settings->Read(kViewAskBeforeDiscarding)) return true;
    askingToSave_ = true;
    // The guard clears the flag however this method returns.
    const auto asked = qScopeGuard([this] { askingToSave_ = false; });
    QMessageBox question(
        QMessageBox::Question, QString::fromLatin1(ProductTitle),
        QStringLiteral("Save changes to %1?").arg(QFileInfo(document_.FileName).fileName()),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    question.setObjectName(QStringLiteral("SaveChanges"));
    question.setDefaultButton(QMessageBox::Save);
    // Save leaves the picture only if saving succeeded. Cancel, closing the box or a failed save
    // all stay.
    switch (question.exec()) {
    case QMessageBox::Save:
        if (SaveChanges()) return true;
        break;
    case QMessageBox::Discard:
        return true;
    default:
        break;
    }
    // Staying with the picture: a running slideshow would only ask again.
    StopSlideshow();
    return false;
}

bool TMainWindow::SaveChanges() {
    try {
        TFormatDispatcher images;
        // A file whose format cannot be written goes through Save As, and the dialog's result
        // decides.
        if (images.WriteKindOf(document_.FileName.toStdString()) == TWriteKind::None) {
            return viewerFrame_->SaveAsDialog();
        }
        TWaitCursor wait;
        return document_.SaveToFile(document_.FileName);
    } catch (const std::exception& e) {
        ShowError(QString::fromStdString(e.what()));
        return false;
    }
}

void TMainWindow::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the window open while the user stays with unsaved changes.
    if (MayLeavePicture())
        event->accept();
    else
        event->ignore();
}

// --- drag and drop ---

QString TMainWindow::DroppedPicture(const QMimeData& data) const {
    const QList<QUrl> urls = data.urls();
    // Only the first URL counts, and only when it is a local file.
    if (urls.isEmpty() || !urls.first().isLocalFile()) return {};
    const QFileInfo dropped(urls.first().toLocalFile());
    // A folder opens at its first picture; an empty result refuses the drop.
    if (dropped.isDir()) return TDocument::FirstPictureOf(dropped.absoluteFilePath());
    if (!dropped.isFile()) return {};
    // A plain file is taken only if its name matches the list's masks.
    const QRegularExpression pictures = MaskExpression(document_.FileList.Masks);
    return pictures.match(dropped.fileName()).hasMatch() ? dropped.absoluteFilePath() : QString();
}

void TMainWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Without acceptance the drop is refused, and the cursor shows it cannot land here.
    if (DroppedPicture(*event->mimeData()).isEmpty()) return;
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TMainWindow::dropEvent(QDropEvent* event) {
    const QString picture = DroppedPicture(*event->mimeData());
    if (picture.isEmpty()) return;
    // The source keeps its file: the drop only opens it.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The picture is opened first, then the View page is shown even if the drop came over the
    // Album page.
    OpenFile(picture);
    ShowViewPage();
}

void TMainWindow::ViewAlbumSelection() {
    OpenAlbumSelection();
    ShowViewPage();
}

void TMainWindow::SelectAllAlbum(bool on) {
    albumPage_->Album->SelectAllAlbum(on);
}

void TMainWindow::SaveThumbnailCache() {
    albumPage_->Album->SaveThumbnailCache();
}

void TMainWindow::ShowViewPage() {
    SelectTab(kViewPage);
    EnableAlbumItems(false);
    pages_->setCurrentIndex(kViewPage);
    // keyboard_ is created after the pages, and this check covers calls made before it exists.
    if (keyboard_) keyboard_->setFocus();
}

// --- commands of the window ---

void TMainWindow::SaveClick() {
    // Unlike SaveChanges, an unwritable format is only reported here; no Save As is offered.
    viewerFrame_->FinishLoading();
    try {
        TFormatDispatcher images;
        if (images.WriteKindOf(document_.FileName.toStdString()) == TWriteKind::None) {
            ShowMessage(QStringLiteral("Unsupported file format!"));
            return;
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The local struct restores the cursor when the try block is left, by return or by
        // exception, before the error box is shown.
        struct TRestore {
            ~TRestore() { QApplication::restoreOverrideCursor(); }
        } restore;
        document_.SaveToFile(document_.FileName);
    } catch (const std::exception& e) {
        ShowError(QString::fromStdString(e.what()));
    }
}

void TMainWindow::UndoClick() {
    // The edit state ends before the history changes, so no selection or pending paste stays
    // active across it.
    viewerFrame_->FinishLoading();
    EndEditState();
    document_.Undo();
    viewerFrame_->Render();
    UpdateStatus();
}

void TMainWindow::RedoClick() {
    viewerFrame_->FinishLoading();
    EndEditState();
    document_.Redo();
    viewerFrame_->Render();
    UpdateStatus();
}

void TMainWindow::ReloadClick() {
    viewerFrame_->FinishLoading();
    try {
        // The picture is re-rendered even when reloading fails.
        document_.Reload();
    } catch (const std::exception& e) {
        ShowError(QString::fromStdString(e.what()));
    }
    viewerFrame_->Render();
}

// The edit commands: an error stops the command where it failed and is shown.

void TMainWindow::CutClick() {
    viewerFrame_->FinishLoading();
    try {
        // The cut uses the selection, so the edit state ends only afterwards; if it throws, the
        // selection stays.
        editor_->CutToClipboard();
        EndEditState();
        viewerFrame_->Render();
        UpdateStatus();
    } catch (const std::exception& e) {
        ShowError(QString::fromStdString(e.what()));
    }
}

void TMainWindow::CopyClick() {
    viewerFrame_->FinishLoading();
    try {
        // Copying leaves the picture unchanged, so nothing is re-rendered.
        editor_->CopyToClipboard();
        EndEditState();
    } catch (const std::exception& e) {
        ShowError(QString::fromStdString(e.what()));
    }
}

void TMainWindow::PasteClick() {
    viewerFrame_->FinishLoading();
    try {
        // The edit state ends first, dropping an earlier pending paste. A paste left pending stops
        // the animation, so it lies over the first frame.
        EndEditState();
        if (editor_->PasteFromClipboard()) viewerFrame_->Render();
        if (editor_->PastePending()) viewerFrame_->StopAnimation();
        UpdateStatus();
    } catch (const std::exception& e) {
        ShowError(QString::fromStdString(e.what()));
    }
}

void TMainWindow::ClearClick() {
    viewerFrame_->FinishLoading();
    try {
        // As with Cut, the selection is used before the edit state ends.
        editor_->ClearSelection();
        EndEditState();
        viewerFrame_->Render();
        UpdateStatus();
    } catch (const std::exception& e) {
        ShowError(QString::fromStdString(e.what()));
    }
}

void TMainWindow::CropClick() {
    viewerFrame_->FinishLoading();
    try {
        // The crop uses the selection, so the edit state ends only after it.
        editor_->CropToSelection();
        EndEditState();
        viewerFrame_->Render();
        UpdateStatus();
    } catch (const std::exception& e) {
        ShowError(QString::fromStdString(e.what()));
    }
}

void TMainWindow::StartSlideshow(bool backward) {
    // Starting while running restarts the timer with the new direction.
    slideBackward_ = backward;
    slideshow_->start();
}

void TMainWindow::StopSlideshow() {
    slideshow_->stop();
}

void TMainWindow::NextSlide() {
    // A picture still being decoded is not overtaken: the tick is skipped, so a
    // short interval over large pictures never piles up work.
    if (viewerFrame_->Loading()) return;
    // Stepping goes through the viewer, which loads the next picture in the list.
    viewerFrame_->StepImage(slideBackward_ ? TViewerFrame::TStep::Previous
                                           : TViewerFrame::TStep::Next);
}

// --- dropper ---

bool TMainWindow::DropperShown() const {
    return dropper_->isVisible();
}

void TMainWindow::DropperReadOut(TColor32 color) {
    QPalette palette = dropperSwatch_->palette();
    // The swatch shows the colour without its alpha; the title lists all four channels, e.g.
    // R:255, G:128, B:0, A:64.
    palette.setColor(QPalette::Window,
                     QColor(int(RedOf(color)), int(GreenOf(color)), int(BlueOf(color))));
    dropperSwatch_->setPalette(palette);
    dropperTitle_->setText(QStringLiteral("R:%1, G:%2, B:%3, A:%4")
                               .arg(RedOf(color))
                               .arg(GreenOf(color))
                               .arg(BlueOf(color))
                               .arg(AlphaOf(color)));
}

void TMainWindow::CopyDropperColor() {
    // Copies the swatch as an upper-case HTML colour with two hex digits per channel, e.g. red
    // 255, green 8, blue 0 gives #FF0800.
    const QColor swatch = dropperSwatch_->palette().color(QPalette::Window);
    QApplication::clipboard()->setText(QStringLiteral("#%1%2%3")
                                           .arg(swatch.red(), 2, 16, QLatin1Char('0'))
                                           .arg(swatch.green(), 2, 16, QLatin1Char('0'))
                                           .arg(swatch.blue(), 2, 16, QLatin1Char('0'))
                                           .toUpper());
}

// --- messages and About ---

void TMainWindow::ShowError(const QString& message) {
    ShowBox(QMessageBox::Critical, message);
}

void TMainWindow::ShowMessage(const QString& message) {
    ShowBox(QMessageBox::NoIcon, message);
}

// One box at a time: a message arriving while one is shown takes its place, so a
// stream of errors never piles up windows. The box blocks no window, so the
// slideshow's Stop and every other command stay within reach.
void TMainWindow::ShowBox(QMessageBox::Icon icon, const QString& message) {
    // The box deletes itself when closed (WA_DeleteOnClose); while it is open, new messages reuse
    // it.
    if (!messageBox_) {
        messageBox_ = new QMessageBox(icon, QString::fromLatin1(ProductTitle), message,
                                      QMessageBox::Ok, this);
        messageBox_->setObjectName(QStringLiteral("MessageBox"));
        messageBox_->setAttribute(Qt::WA_DeleteOnClose);
        messageBox_->setWindowModality(Qt::NonModal);
        CentreOnOwner(messageBox_);
    } else {
        messageBox_->setIcon(icon);
        messageBox_->setText(message);
    }
    messageBox_->show();
    messageBox_->raise();
}

void TMainWindow::ShowAbout() {
    // The About window gets the version text and whether the window system composites; it deletes
    // itself when closed.
    auto* about = new TAboutWindow(
        AboutVersionText(VZ_VERSION_MAJOR, VZ_VERSION_MINOR, VZ_VERSION_PATCH), composites_, this);
    about->setObjectName(QStringLiteral("About"));
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->open();
}

} // namespace vz
