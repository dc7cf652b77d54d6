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
#include "settings/Settings.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace vz {

namespace {

constexpr int kViewPage = 0;
constexpr int kAlbumPage = 1;

// The effect items of the Effects menu with their tags; 0 marks a separator.
struct TEffectItem {
    const char* Text;
    int Tag;
};
constexpr TEffectItem kEffectItems[] = {
    {"Brightness/Contrast", 0},
    {"Color Transform", 1},
    {"Gamma Correction", 2},
    {"Hue/Saturation", 3},
    {"Red/Green/Blue", 4},
    {"Old Look - Sepia", 5},
    {"Glass Satin", 6},
    {nullptr, -1},
    {"Antialiasing - Blur", 7},
    {"Despeckle - Remove Noise", 8},
    {"Sharpen", 9},
    {nullptr, -1},
    {"Film Grain", 10},
    {"Double Vision", 11},
    {"Edge Detect", 12},
    {"Emboss - Relief", 13},
    {"Mosaic - Pixelate", 14},
    {"Vibrate", 15},
    {nullptr, -1},
    {"Resize", 16},
    {"Rotate", 17},
};

// Status bar labels show the depth labels as their ampersands are meant to read.
QString LabelText(const QString& text) {
    QString shown = text;
    shown.replace(QStringLiteral("&&"), QStringLiteral("&"));
    return shown;
}

QLabel* StatusLabel(QWidget* parent, const char* name, int width) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setMinimumWidth(width);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

TMainWindow::TMainWindow(TDocument& document, QWidget* parent)
    : QMainWindow(parent), document_(document) {
    CreateParams();
    FormCreate();
}

TMainWindow::~TMainWindow() {
    FormDestroy();
}

// --- creation ---

void TMainWindow::CreateParams() {
    composites_ = WindowSystemComposites();
    // The window manager draws the shadows of a Linux desktop; App\Shadow asks for
    // nothing it could add. Translucency needs a compositing window system.
    if (composites_ && document_.Settings && document_.Settings->Read(kAppAlphaBlend))
        setWindowOpacity(document_.Settings->Read(kAppAlphaBlendValue) / 255.0);
}

void TMainWindow::FormCreate() {
    // 1. The window and its controls.
    fFullScreen_ = false;
    setObjectName(QStringLiteral("Zavo"));
    setWindowTitle(QString::fromLatin1(ProductTitle));
    setFont(QFont(QStringLiteral("Verdana"), 8));
    resize(1024, 720);

    auto* client = new QWidget(this);
    auto* column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    Pages = new QStackedWidget(client);
    Pages->setObjectName(QStringLiteral("Pages"));
    ViewPage = BuildViewPage();
    // The Album page; its tree and list read nothing until the page is first shown.
    AlbumPage = new TAlbumPage(Pages);
    connect(AlbumPage->Album, &TAlbumList::clicked, this, &TMainWindow::AlbumClick);
    connect(AlbumPage->Album, &TAlbumList::activated, this, &TMainWindow::AlbumDblClick);
    connect(AlbumPage, &TAlbumPage::sightImageDoubleClicked, this, &TMainWindow::BtnViewClick);
    Pages->addWidget(ViewPage);
    Pages->addWidget(AlbumPage);
    column->addWidget(Pages, 1);
    column->addWidget(BuildTabs());
    column->addWidget(BuildStatusBar());
    setCentralWidget(client);

    Slideshow = new QTimer(this);
    Slideshow->setObjectName(QStringLiteral("Slideshow"));
    connect(Slideshow, &QTimer::timeout, this, &TMainWindow::SlideshowTimer);
    BuildMenus();
    BuildPopup();
    document_.EndEditState = [this] { EndEditState(); };

    // 2. The album's filter box fills its panel (by the page's layout).
    // 3.
    ApplySettings();
    // 4. The key catcher.
    fKeyboard_ = new TKeyboard(this);
    fKeyboard_->setObjectName(QStringLiteral("FKeyboard"));
    fKeyboard_->move(0, 0);
    fKeyboard_->OnKeyDown = [this](QKeyEvent& e) { KeyDown(e); };
    // 5.
    selection_ = std::make_unique<TImageSelection>(*MainFrame->Image);
    editor_ = std::make_unique<TDocumentEditor>(document_, *MainFrame->Image, *selection_);
    // 6.
    InitEditState();
    // 7. The viewer's list holds the files of the album filter's first entry.
    const std::vector<TFilterEntry> filters = AlbumFilters();
    if (!filters.empty())
        document_.FileList.SetMasks(QString::fromStdString(filters.front().Pattern));
    // 8.
    try {
        document_.Reload();
    } catch (const std::exception& e) {
        ShowError(QString::fromStdString(e.what()));
    }
    // 9. Favorites come with the favorites.
    // 10.
    UpdateStatus();
    if (document_.Caption.isEmpty()) setWindowTitle(QString::fromLatin1(ProductTitle));
    // 11. The toolbar comes with the toolbar manager; its panel is in place.
    // 12.
    if (!composites_) MenuItem(QStringLiteral("Captions"))->setVisible(false);
    BtnViewClick();
}

QWidget* TMainWindow::BuildViewPage() {
    auto* page = new QWidget(Pages);
    page->setObjectName(QStringLiteral("ViewPage"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ToolBarPanel = new QFrame(page);
    ToolBarPanel->setObjectName(QStringLiteral("ToolBarPanel"));
    ToolBarPanel->setFixedHeight(51);
    ToolBarPanel->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    ToolBarPanel->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ToolBarPanel, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { ShowPopup(ToolBarPanel->mapToGlobal(p)); });
    MainFrame = new TViewerFrame(document_, *this, page);
    MainFrame->setObjectName(QStringLiteral("MainFrame"));
    layout->addWidget(ToolBarPanel);
    layout->addWidget(MainFrame, 1);

    TImageView* image = MainFrame->Image;
    connect(image, &TImageView::ImageDoubleClick, this,
            [this] { MainFrame->RunAction(acFullScreen); });
    connect(image, &QWidget::customContextMenuRequested, this,
            [this, image](const QPoint& p) { ShowPopup(image->mapToGlobal(p)); });
    return page;
}

QWidget* TMainWindow::BuildTabs() {
    MainTabs = new QWidget(this);
    MainTabs->setObjectName(QStringLiteral("MainTabs"));
    MainTabs->setFixedHeight(22);
    auto* row = new QHBoxLayout(MainTabs);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    BtnView = new QPushButton(QStringLiteral("View"), MainTabs);
    BtnView->setObjectName(QStringLiteral("BtnView"));
    BtnAlbum = new QPushButton(QStringLiteral("Album"), MainTabs);
    BtnAlbum->setObjectName(QStringLiteral("BtnAlbum"));
    for (QPushButton* b : {BtnView, BtnAlbum}) {
        b->setFlat(true);
        b->setFocusPolicy(Qt::NoFocus);
        row->addWidget(b);
    }
    connect(BtnView, &QPushButton::clicked, this, &TMainWindow::BtnViewClick);
    connect(BtnAlbum, &QPushButton::clicked, this, &TMainWindow::BtnAlbumClick);
    row->addStretch(1);

    Dropper = new QFrame(MainTabs);
    Dropper->setObjectName(QStringLiteral("Dropper"));
    Dropper->setFixedWidth(250);
    auto* dropperRow = new QHBoxLayout(Dropper);
    dropperRow->setContentsMargins(0, 0, 0, 0);
    DropperTitle = new QLabel(Dropper);
    DropperTitle->setObjectName(QStringLiteral("DropperTitle"));
    DropperPreview = new QFrame(Dropper);
    DropperPreview->setObjectName(QStringLiteral("DropperPreview"));
    DropperPreview->setFixedWidth(33);
    DropperPreview->setAutoFillBackground(true);
    DropperPreview->setFrameStyle(QFrame::Box);
    dropperRow->addWidget(DropperTitle, 1);
    dropperRow->addWidget(DropperPreview);
    row->addWidget(Dropper);
    return MainTabs;
}

QFrame* TMainWindow::BuildStatusBar() {
    StatusBar = new QFrame(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setFixedHeight(33);
    StatusBar->setFrameStyle(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(StatusBar);
    row->setContentsMargins(2, 2, 2, 2);
    Resolution = StatusLabel(StatusBar, "Resolution", 110);
    ColorResolution = StatusLabel(StatusBar, "ColorResolution", 150);
    Transparent = StatusLabel(StatusBar, "Transparent", 90);
    Date = StatusLabel(StatusBar, "Date", 90);
    Time = StatusLabel(StatusBar, "Time", 90);
    Zoom = StatusLabel(StatusBar, "Zoom", 80);
    for (QLabel* label : {Resolution, ColorResolution, Transparent, Date, Time, Zoom})
        row->addWidget(label);
    row->addStretch(1);
    auto* logo = new QLabel(QStringLiteral("<b>Vistello Zavo</b>"), StatusBar);
    logo->setObjectName(QStringLiteral("Logo"));
    logo->setToolTip(QStringLiteral("Vistello Homepage"));
    row->addWidget(logo);
    return StatusBar;
}

// --- menus ---

QAction* TMainWindow::AddItem(QMenu* menu, const QString& text, const QKeySequence& shortcut) {
    QAction* item = menu->addAction(text);
    item->setShortcut(shortcut);
    item->setShortcutContext(Qt::WindowShortcut);
    items_.insert(text, item);
    return item;
}

QAction* TMainWindow::AddLater(QMenu* menu, const QString& text, const QKeySequence& shortcut) {
    QAction* item = AddItem(menu, text, shortcut);
    item->setEnabled(false);
    return item;
}

QAction* TMainWindow::AddViewItem(QMenu* menu, const QString& text, TViewItem value,
                                  const QKeySequence& shortcut) {
    QAction* item = AddItem(menu, text, shortcut);
    item->setCheckable(true);
    viewItems_[std::size_t(value)] = item;
    connect(item, &QAction::triggered, this, [this, item, value] {
        // The check mark is flipped by ToggleViewItem, not by the click.
        item->setChecked(!item->isChecked());
        ApplyViewItem(value, ToggleViewItem(item, value));
    });
    return item;
}

void TMainWindow::BuildMenus() {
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
    QMenu* m = menuBar()->addMenu(QStringLiteral("&File"));
    connect(AddItem(m, QStringLiteral("&Open"), QKeySequence(Qt::CTRL | Qt::Key_O)),
            &QAction::triggered, this, &TMainWindow::BtnAlbumClick);
    m->addSeparator();
    connect(AddItem(m, QStringLiteral("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S)),
            &QAction::triggered, this, &TMainWindow::SaveClick);
    connect(AddItem(m, QStringLiteral("Save &As...")), &QAction::triggered, this,
            [this] { MainFrame->RunAction(acSaveImage); });
    m->addSeparator();
    connect(AddItem(m, QStringLiteral("&Delete"), QKeySequence(Qt::Key_F8)), &QAction::triggered,
            this, [this] { MainFrame->RunAction(acRecycleImage); });
    connect(AddItem(m, QStringLiteral("Rename"), QKeySequence(Qt::Key_F6)), &QAction::triggered,
            this, [this] { MainFrame->RunAction(acRenameImage); });
    AddLater(m, QStringLiteral("Proper&ties..."));
    m->addSeparator();
    struct TOutside {
        const char* Text;
        QKeySequence Shortcut;
        int Code;
        int Argument;
    };
    const TOutside outside[] = {
        {"S&end e-mail", QKeySequence(Qt::CTRL | Qt::Key_M), acSendMail, 0},
        {"Acquire (&TWAIN)", QKeySequence(), acAcquireImage, 0},
        {"&Print Image...", QKeySequence(Qt::CTRL | Qt::Key_P), acPrintImage, 0},
        {nullptr, QKeySequence(), 0, 0},
        {"Optio&ns...", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Return), acApplicationOptions, 0},
    };
    for (const TOutside& o : outside) {
        if (!o.Text) {
            m->addSeparator();
            continue;
        }
        QAction* item = AddLater(m, QString::fromLatin1(o.Text), o.Shortcut);
        actionItems_.append({item, o.Code});
        connect(item, &QAction::triggered, this,
                [this, o] { MainFrame->RunAction(o.Code, o.Argument); });
    }
    m->addSeparator();
    connect(AddItem(m, QStringLiteral("E&xit"), QKeySequence(Qt::Key_Escape)), &QAction::triggered,
            this, &QWidget::close);
}

void TMainWindow::BuildEditMenu() {
    QMenu* m = menuBar()->addMenu(QStringLiteral("&Edit"));
    connect(m, &QMenu::aboutToShow, this, &TMainWindow::RefreshEditItems);
    connect(AddLater(m, QStringLiteral("&Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z)),
            &QAction::triggered, this, &TMainWindow::UndoClick);
    connect(AddLater(m, QStringLiteral("&Redo"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)),
            &QAction::triggered, this, &TMainWindow::RedoClick);
    m->addSeparator();
    connect(AddItem(m, QStringLiteral("Re&load"), QKeySequence(Qt::CTRL | Qt::Key_L)),
            &QAction::triggered, this, &TMainWindow::ReloadClick);
    m->addSeparator();
    auto edit = [this, m](const char* text, const char* hint, QKeySequence shortcut,
                          void (TMainWindow::*handler)()) {
        QAction* item = AddItem(m, QString::fromLatin1(text), shortcut);
        item->setStatusTip(QString::fromLatin1(hint));
        connect(item, &QAction::triggered, this, handler);
    };
    edit("Cu&t", "Cuts the selection and puts it on the Clipboard",
         QKeySequence(Qt::CTRL | Qt::Key_X), &TMainWindow::CutClick);
    edit("&Copy", "Copies the selection and puts it on the Clipboard",
         QKeySequence(Qt::CTRL | Qt::Key_C), &TMainWindow::CopyClick);
    edit("&Paste", "Inserts Clipboard contents", QKeySequence(Qt::CTRL | Qt::Key_V),
         &TMainWindow::PasteClick);
    edit("&Clear", "Erases the selection", QKeySequence(Qt::CTRL | Qt::Key_Delete),
         &TMainWindow::ClearClick);
    for (const char* text : {"Cu&t", "&Copy", "&Paste", "&Clear"}) {
        QAction* item = MenuItem(QString::fromLatin1(text));
        item->setToolTip(QString::fromLatin1(text).remove(QLatin1Char('&')));
    }
    m->addSeparator();
    connect(AddItem(m, QStringLiteral("&Selection"), QKeySequence(Qt::SHIFT | Qt::Key_S)),
            &QAction::triggered, this, &TMainWindow::ToggleSelection);
    connect(AddItem(m, QStringLiteral("Cr&op")), &QAction::triggered, this,
            &TMainWindow::CropClick);
}

void TMainWindow::BuildViewMenu() {
    QMenu* m = menuBar()->addMenu(QStringLiteral("&View"));
    auto action = [this, m](const char* text, QKeySequence shortcut, int code) {
        connect(AddItem(m, QString::fromLatin1(text), shortcut), &QAction::triggered, this,
                [this, code] { MainFrame->RunAction(code); });
    };
    action("&Full Screen", QKeySequence(Qt::Key_F), acFullScreen);
    action("&Auto Zoom", QKeySequence(Qt::Key_A), acFullView);
    action("&Center (Zoom to 100%)", QKeySequence(Qt::Key_C), acCenterImage);
    m->addSeparator();
    action("Zoom &In", QKeySequence(Qt::KeypadModifier | Qt::Key_Plus), acZoomIn);
    action("Zoom &Out", QKeySequence(Qt::KeypadModifier | Qt::Key_Minus), acZoomOut);
    m->addSeparator();
    action("&Previous Image", QKeySequence(Qt::Key_PageUp), acPreviousImage);
    action("&Next Image", QKeySequence(Qt::Key_PageDown), acNextImage);
    connect(AddItem(m, QStringLiteral("F&irst Image"), QKeySequence(Qt::Key_Home)),
            &QAction::triggered, this,
            [this] { MainFrame->StepImage(TViewerFrame::TStep::First); });
    connect(AddItem(m, QStringLiteral("&Last Image"), QKeySequence(Qt::Key_End)),
            &QAction::triggered, this, [this] { MainFrame->StepImage(TViewerFrame::TStep::Last); });
    m->addSeparator();
    connect(AddItem(m, QStringLiteral("Slideshow &Backward"), QKeySequence(Qt::CTRL | Qt::Key_F3)),
            &QAction::triggered, this, [this] { StartSlideshow(true); });
    connect(AddItem(m, QStringLiteral("Slideshow Fo&rward"), QKeySequence(Qt::CTRL | Qt::Key_F4)),
            &QAction::triggered, this, [this] { StartSlideshow(false); });
    connect(AddItem(m, QStringLiteral("Slideshow &Stop"), QKeySequence(Qt::CTRL | Qt::Key_F5)),
            &QAction::triggered, this, &TMainWindow::StopSlideshow);
    m->addSeparator();
    AddViewItem(m, QStringLiteral("&Menubar"), TViewItem::MenuBar);
    QMenu* toolbar = m->addMenu(QStringLiteral("&Toolbar"));
    AddLater(toolbar, QStringLiteral("&Manage")); // the toolbar manager
    toolbar->addSeparator();
    AddViewItem(toolbar, QStringLiteral("S&how"), TViewItem::Toolbars);
    AddViewItem(toolbar, QStringLiteral("Bottom"), TViewItem::Bottom);
    AddViewItem(m, QStringLiteral("T&abs"), TViewItem::TabsEnabled);
    AddViewItem(m, QStringLiteral("Status&bar"), TViewItem::StatusBar);
}

void TMainWindow::BuildAlbumMenu() {
    QMenu* m = menuBar()->addMenu(QStringLiteral("&Album"));
    // The tree browses to the folder; the list follows.
    connect(AddItem(m, QStringLiteral("My Pictures")), &QAction::triggered, this,
            [this] { AlbumPage->BrowseFolder(TAppFolders::MyPictures()); });
    connect(AddItem(m, QStringLiteral("My Documents")), &QAction::triggered, this,
            [this] { AlbumPage->BrowseFolder(TAppFolders::MyDocuments()); });
    m->addSeparator();
    connect(AddItem(m, QStringLiteral("&Select All"),
                    QKeySequence(Qt::ControlModifier | Qt::KeypadModifier | Qt::Key_Plus)),
            &QAction::triggered, this, [this] { SelectAllAlbum(true); });
    connect(AddItem(m, QStringLiteral("U&nselect All"),
                    QKeySequence(Qt::ControlModifier | Qt::KeypadModifier | Qt::Key_Minus)),
            &QAction::triggered, this, [this] { SelectAllAlbum(false); });
    m->addSeparator();
    viewStyles_ = new QActionGroup(this);
    const char* styles[] = {"&Icons", "S&mall Icons", "&List", "&Report", "&Thumbnails"};
    for (int style = 0; style < 5; ++style) {
        QAction* item = AddItem(m, QString::fromLatin1(styles[style]));
        item->setCheckable(true);
        viewStyles_->addAction(item);
        connect(item, &QAction::triggered, this, [this, style] { ViewStyleClick(style); });
    }
    m->addSeparator();
    QAction* captions = AddItem(m, QStringLiteral("Captions"));
    captions->setCheckable(true);
    connect(captions, &QAction::triggered, this, [this, captions] {
        captions->setChecked(!captions->isChecked());
        CaptionsClick();
    });
    QAction* details = AddItem(m, QStringLiteral("&Details"), QKeySequence(Qt::SHIFT | Qt::Key_F1));
    details->setCheckable(true);
    connect(details, &QAction::triggered, this, [this, details] {
        details->setChecked(!details->isChecked());
        DetailsClick();
    });
}

void TMainWindow::BuildEffectsMenu() {
    QMenu* m = menuBar()->addMenu(QStringLiteral("Effe&cts"));
    QAction* browser =
        AddLater(m, QStringLiteral("&Effect Browser"), QKeySequence(Qt::CTRL | Qt::Key_E));
    actionItems_.append({browser, acEffectBrowser});
    connect(browser, &QAction::triggered, this,
            [this] { MainFrame->RunAction(acEffectBrowser, 0); });
    m->addSeparator();
    for (const TEffectItem& effect : kEffectItems) {
        if (!effect.Text) {
            m->addSeparator();
            continue;
        }
        QAction* item = AddLater(m, QString::fromLatin1(effect.Text));
        actionItems_.append({item, acEffectBrowser});
        const int tag = effect.Tag;
        connect(item, &QAction::triggered, this,
                [this, tag] { MainFrame->RunAction(acEffectBrowser, tag); });
    }
}

void TMainWindow::BuildToolsMenu() {
    QMenu* m = menuBar()->addMenu(QStringLiteral("&Tools"));
    QAction* tuning = AddLater(m, QStringLiteral("Tuning Wizard"));
    actionItems_.append({tuning, acModificationWizard});
    connect(tuning, &QAction::triggered, this,
            [this] { MainFrame->RunAction(acModificationWizard); });
    m->addSeparator();
    AddLater(m, QStringLiteral("Batch Convert"));
    QMenu* wallpaper = m->addMenu(QStringLiteral("Set &Wallpaper"));
    AddLater(wallpaper, QStringLiteral("&Centred"));
    AddLater(wallpaper, QStringLiteral("&Tiled"));
    AddLater(wallpaper, QStringLiteral("&Stretch"));
    QMenu* capture = m->addMenu(QStringLiteral("Screen To Bitmap"));
    AddLater(capture, QStringLiteral("Hide And Capture "), QKeySequence(Qt::CTRL | Qt::Key_H));
    AddLater(capture, QStringLiteral("Capture"));
    AddLater(m, QStringLiteral("Image Info"), QKeySequence(Qt::CTRL | Qt::Key_I));
    AddViewItem(m, QStringLiteral("Color Dropper"), TViewItem::Dropper,
                QKeySequence(Qt::CTRL | Qt::Key_D));
    AddLater(m, QStringLiteral("Picture Frame"));
    m->addSeparator();
    AddLater(m, QStringLiteral("Open With..."));
}

void TMainWindow::BuildFavoritesMenu() {
    // The favorites list comes with the favorites; its two fixed items are in place.
    QMenu* m = menuBar()->addMenu(QStringLiteral("Fav&orites"));
    AddLater(m, QStringLiteral("&Add"));
    AddLater(m, QStringLiteral("&Manage Favorites"));
    m->addSeparator();
}

void TMainWindow::BuildAboutMenu() {
    // At the right end of the menu bar.
    auto* corner = new QMenuBar(menuBar());
    QMenu* m = corner->addMenu(QStringLiteral("About Product"));
    connect(AddItem(m, QStringLiteral("About Vistello &Zavo")), &QAction::triggered, this,
            &TMainWindow::ShowAbout);
    menuBar()->setCornerWidget(corner, Qt::TopRightCorner);
}

void TMainWindow::BuildPopup() {
    DefaultPosition = new QMenu(this);
    DefaultPosition->setObjectName(QStringLiteral("DefaultPosition"));
    QAction* manage = DefaultPosition->addAction(QStringLiteral("Manage Toolbar"));
    manage->setEnabled(false); // the toolbar manager
    DefaultPosition->addSeparator();
    popupMenubar_ = DefaultPosition->addAction(QStringLiteral("Menubar"));
    popupMenubar_->setCheckable(true);
    connect(popupMenubar_, &QAction::triggered, this, [this] {
        QAction* item = viewItems_[std::size_t(TViewItem::MenuBar)];
        ApplyViewItem(TViewItem::MenuBar, ToggleViewItem(item, TViewItem::MenuBar));
    });
}

void TMainWindow::ShowPopup(const QPoint& globalPos) {
    DefaultPosition->popup(globalPos);
}

// --- edit state, album, outside features ---

void TMainWindow::InitEditState() {
    QPalette tips = QToolTip::palette();
    tips.setColor(QPalette::ToolTipBase, Qt::white);
    QToolTip::setPalette(tips);
    SelectTab(kViewPage);
    EnableAlbumItems(false);
    MenuItem(QStringLiteral("Cr&op"))->setEnabled(false);
    const TSettings& settings = *document_.Settings;
    selection_->SetVeilColor(settings.Read(kSelectionColor));
    selection_->SetFrameColor(settings.Read(kSelectionFrame));
    selection_->SetOpacity(std::uint8_t(settings.Read(kSelectionOpacity)));
}

void TMainWindow::EnableAlbumItems(bool on) {
    for (const char* text : {"My Pictures", "My Documents", "&Select All", "U&nselect All"})
        MenuItem(QString::fromLatin1(text))->setEnabled(on);
}

void TMainWindow::ToggleSelection() {
    if (!selection_) return;
    selection_->SetEnabled(!selection_->Enabled());
    const bool on = selection_->Enabled();
    MenuItem(QStringLiteral("Cr&op"))->setEnabled(on);
    MenuItem(QStringLiteral("&Selection"))
        ->setText(on ? QStringLiteral("Select All") : QStringLiteral("Selection"));
}

void TMainWindow::EndEditState() {
    if (selection_ && selection_->Enabled()) ToggleSelection();
    if (editor_) editor_->DropPaste();
}

void TMainWindow::SelectionModeOff() {
    EndEditState();
}

void TMainWindow::CommitPaste() {
    // Runs inside the view's mouse handling, where nothing may be thrown.
    try {
        if (editor_ && editor_->CommitPaste()) MainFrame->Render();
    } catch (const std::exception& e) {
        ShowError(QString::fromStdString(e.what()));
    }
}

void TMainWindow::RefreshAlbum() {
    AlbumPage->Album->Refresh();
}

void TMainWindow::SetActionHandler(int code, TViewerFrame::TActionHandler handler) {
    if (code == acApplicationOptions && handler) {
        // The Options dialog may clear the thumbnail cache: the cache is written
        // before it opens and the Album list rests while it is open.
        handler = [this, options = std::move(handler)](int argument) {
            TAlbumList& album = *AlbumPage->Album;
            try {
                SaveThumbnailCache();
            } catch (const std::exception& e) {
                ShowError(QString::fromStdString(e.what()));
            }
            const bool active = album.Active();
            album.SetActive(false);
            const auto reactivate = qScopeGuard([&] { album.SetActive(active); });
            return options(argument);
        };
    }
    MainFrame->SetActionHandler(code, std::move(handler));
    EnableActionItems();
}

void TMainWindow::EnableActionItems() {
    for (const auto& [item, code] : actionItems_)
        item->setEnabled(MainFrame->HasActionHandler(code));
}

void TMainWindow::RefreshEditItems() {
    MenuItem(QStringLiteral("&Undo"))->setEnabled(document_.CanUndo());
    MenuItem(QStringLiteral("&Redo"))->setEnabled(document_.CanRedo());
    MenuItem(QStringLiteral("&Paste"))->setEnabled(ClipboardHasBitmap());
}

// --- settings ---

void TMainWindow::ApplySettings() {
    TSettings& settings = *document_.Settings;
    // 1. The thumbnail cache lives in the data folder.
    AlbumPage->Album->SetCacheFolder(DataFolderPath());
    // 2.
    if (settings.Read(kViewFullScreen) && !fFullScreen_) ToggleFullScreen();
    // 3.
    ApplyViewItems();
    // 4. Each check mark starts opposite to the stored value; the handler flips it,
    // applies it and writes it back.
    QAction* captions = MenuItem(QStringLiteral("Captions"));
    captions->setChecked(!settings.Read(kAlbumCaptions));
    CaptionsClick();
    QAction* details = MenuItem(QStringLiteral("&Details"));
    details->setChecked(!settings.Read(kAlbumDetails));
    DetailsClick();
    // 5.
    ViewStyleClick(settings.Read(kAlbumViewStyle));
    // 6.
    SwapMouseButtons(settings.Read(kMouseFlipButtons));
    // 7.
    AlbumPage->Album->SetThumbnailSize(settings.Read(kAlbumThumbSizeHorizontal),
                                       settings.Read(kAlbumThumbSizeVertical));
    // 8.
    if (settings.Read(kAlbumRebuildTree)) {
        settings.Write(kAlbumRebuildTree, false);
        RefreshAlbum();
    }
    // 9.
    Slideshow->setInterval(settings.Read(kSlideshowTime));
    // 10.
    document_.WheelUpAction = std::uint8_t(settings.Read(kMouseWheelUp));
    document_.WheelDownAction = std::uint8_t(settings.Read(kMouseWheelDown));
    document_.WheelClickAction = std::uint8_t(settings.Read(kMouseWheelClick));
}

void TMainWindow::CaptionsClick() {
    QAction* item = MenuItem(QStringLiteral("Captions"));
    item->setChecked(!item->isChecked());
    AlbumPage->Album->SetCaptions(item->isChecked());
    document_.Settings->Write(kAlbumCaptions, item->isChecked());
}

void TMainWindow::DetailsClick() {
    QAction* item = MenuItem(QStringLiteral("&Details"));
    item->setChecked(!item->isChecked());
    AlbumPage->Album->SetDetails(item->isChecked());
    document_.Settings->Write(kAlbumDetails, item->isChecked());
}

void TMainWindow::ViewStyleClick(int style) {
    const QList<QAction*> items = viewStyles_->actions();
    if (style < 0 || style >= items.size()) return;
    items.at(style)->setChecked(true);
    AlbumPage->Album->SetViewStyle(style);
    document_.Settings->Write(kAlbumViewStyle, style);
}

bool TMainWindow::ToggleViewItem(QAction* item, TViewItem value) {
    item->setChecked(!item->isChecked());
    document_.Settings->Write(ViewItemSetting(fFullScreen_, value), item->isChecked());
    return item->isChecked();
}

void TMainWindow::ApplyViewItems() {
    for (TViewItem value : {TViewItem::Toolbars, TViewItem::Bottom, TViewItem::TabsEnabled,
                            TViewItem::StatusBar, TViewItem::MenuBar, TViewItem::Dropper}) {
        const bool on = document_.Settings->Read(ViewItemSetting(fFullScreen_, value));
        viewItems_[std::size_t(value)]->setChecked(on);
        ApplyViewItem(value, on);
    }
}

void TMainWindow::ApplyViewItem(TViewItem value, bool on) {
    switch (value) {
    case TViewItem::Toolbars:
        ToolBarPanel->setVisible(on);
        break;
    case TViewItem::Bottom: {
        auto* layout = static_cast<QVBoxLayout*>(ViewPage->layout());
        layout->removeWidget(ToolBarPanel);
        layout->insertWidget(on ? 1 : 0, ToolBarPanel);
        break;
    }
    case TViewItem::TabsEnabled:
        MainTabs->setVisible(on);
        break;
    case TViewItem::StatusBar:
        StatusBar->setVisible(on);
        break;
    case TViewItem::MenuBar:
        menuBar()->setVisible(on);
        popupMenubar_->setChecked(on);
        break;
    case TViewItem::Dropper:
        Dropper->setVisible(on);
        MainFrame->Image->setToolTip(
            on ? QStringLiteral("Push key [D] - copy HTML color value to clipboard") : QString());
        break;
    }
}

void TMainWindow::ToggleFullScreen() {
    if (!fFullScreen_)
        setWindowState(windowState() | Qt::WindowFullScreen | Qt::WindowMaximized);
    else
        setWindowState((windowState() & ~Qt::WindowFullScreen) | Qt::WindowMaximized);
    fFullScreen_ = !fFullScreen_;
    document_.Settings->Write(kViewFullScreen, fFullScreen_);
    ApplyViewItems();
}

// --- window events ---

bool TMainWindow::event(QEvent* event) {
    // A key is offered to the focus widget and its parents before the shortcuts
    // are looked up: "&Undo" and "&Redo" are brought up to date first, as opening
    // their menu does.
    if (event->type() == QEvent::ShortcutOverride) RefreshEditItems();
    return QMainWindow::event(event);
}

void TMainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shown_) return;
    shown_ = true;
    FormShow();
}

void TMainWindow::FormShow() {
    TSettings& settings = *document_.Settings;
    if (!settings.IsFirstRun()) return;
    settings.Write(kAppShadow, false);
    settings.Write(kAppAlphaBlend, false);
    settings.Write(kAppAlphaBlendValue, 255);
    // The Options dialog opens on its "File Types" page once it is part of the program.
    MainFrame->RunAction(acApplicationOptions, 1);
}

void TMainWindow::FormDestroy() {
    EndEditState();
    editor_.reset();
    selection_.reset();
    document_.EndEditState = nullptr;
    StopSlideshow();
    MainFrame->Loader().Cancel();
    // The cache only saves work: a cache that cannot be written is made again later.
    try {
        SaveThumbnailCache();
    } catch (const std::exception&) {
    }
}

void TMainWindow::wheelEvent(QWheelEvent* event) {
    wheelRemainder_ += event->angleDelta().y();
    while (wheelRemainder_ >= 120) {
        wheelRemainder_ -= 120;
        MainFrame->FrameMouseWheelUp();
    }
    while (wheelRemainder_ <= -120) {
        wheelRemainder_ += 120;
        MainFrame->FrameMouseWheelDown();
    }
    event->accept();
}

bool TMainWindow::KeyDown(const QKeyEvent& event) {
    // Letters and the other keys of the table act alone; with Ctrl or Alt they
    // belong to the shortcuts.
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const bool keypad = event.modifiers() & Qt::KeypadModifier;
    const int movement = document_.Movement;
    switch (event.key()) {
    case Qt::Key_Escape:
        close();
        return true;
    case Qt::Key_PageUp:
        MainFrame->RunAction(acPreviousImage);
        return true;
    case Qt::Key_PageDown:
        MainFrame->RunAction(acNextImage);
        return true;
    case Qt::Key_End:
        MainFrame->StepImage(TViewerFrame::TStep::Last);
        return true;
    case Qt::Key_Home:
        MainFrame->StepImage(TViewerFrame::TStep::First);
        return true;
    case Qt::Key_Left:
        MainFrame->MoveImage(movement, 0);
        return true;
    case Qt::Key_Up:
        MainFrame->MoveImage(0, movement);
        return true;
    case Qt::Key_Right:
        MainFrame->MoveImage(-movement, 0);
        return true;
    case Qt::Key_Down:
        MainFrame->MoveImage(0, -movement);
        return true;
    case Qt::Key_Delete:
        MainFrame->RunAction(acRecycleImage);
        return true;
    case Qt::Key_A:
        MainFrame->RunAction(acFullView);
        return true;
    case Qt::Key_C:
        MainFrame->RunAction(acCenterImage);
        return true;
    case Qt::Key_F:
        MainFrame->RunAction(acFullScreen);
        return true;
    case Qt::Key_Plus:
        if (!keypad) return false;
        MainFrame->RunAction(acZoomIn);
        return true;
    case Qt::Key_Minus:
        if (!keypad) return false;
        MainFrame->RunAction(acZoomOut);
        return true;
    case Qt::Key_F6:
        MainFrame->RunAction(acRenameImage);
        return true;
    case Qt::Key_F8:
        MainFrame->RunAction(acRecycleImage);
        return true;
    case Qt::Key_D:
        if (!Dropper->isVisible()) return false;
        CopyDropperColor();
        return true;
    default:
        return false;
    }
}

// --- status ---

void TMainWindow::UpdateStatus() {
    setWindowTitle(document_.Caption.isEmpty() ? QString::fromLatin1(ProductTitle)
                                               : document_.Caption);
    Resolution->setText(
        QStringLiteral("%1 x %2").arg(document_.Bitmap.Width()).arg(document_.Bitmap.Height()));
    ColorResolution->setText(LabelText(document_.DepthLabel));
    Transparent->setText(document_.DepthLabel == QLatin1String("32 bit True Colors")
                             ? QStringLiteral("Transparent")
                             : QStringLiteral("Classic"));
    Date->setText(document_.ModifiedDate);
    Time->setText(document_.ModifiedTime);
    const QString hint =
        QStringLiteral("Created: %1 %2\nAccessed: %3 %4\nModified: %5 %6")
            .arg(document_.CreatedDate, document_.CreatedTime, document_.AccessedDate,
                 document_.AccessedTime, document_.ModifiedDate, document_.ModifiedTime);
    Date->setToolTip(hint);
    Time->setToolTip(hint);
    UpdateZoomLabel();
    RefreshEditItems();
}

void TMainWindow::UpdateZoomLabel() {
    Zoom->setText(QString::fromStdString(ZoomLabel(document_.Zoom)));
}

// --- tabs ---

void TMainWindow::SelectTab(int page) {
    for (QPushButton* tab : {BtnView, BtnAlbum}) {
        QFont font = tab->font();
        font.setBold((tab == BtnView) == (page == kViewPage));
        tab->setFont(font);
    }
}

void TMainWindow::BtnAlbumClick() {
    SelectTab(kAlbumPage);
    EnableAlbumItems(true);
    Pages->setCurrentIndex(kAlbumPage);
    AlbumPage->Preview->SetPicture(document_.Bitmap);
    AlbumPage->Activate();
    AlbumPage->ShowCurrentFile(document_.FileName);
}

void TMainWindow::AlbumClick() {
    const QString path = AlbumPage->Album->FirstSelectedPath();
    document_.FileList.SetFile(path);
    try {
        document_.Reload();
    } catch (const std::exception& e) {
        ShowError(QString::fromStdString(e.what()));
    }
    MainFrame->Render();
    AlbumPage->Preview->SetPicture(document_.Bitmap);
    UpdateStatus();
}

void TMainWindow::AlbumDblClick() {
    AlbumClick();
    BtnViewClick();
}

void TMainWindow::SelectAllAlbum(bool on) {
    AlbumPage->Album->SelectAllAlbum(on);
}

void TMainWindow::SaveThumbnailCache() {
    AlbumPage->Album->SaveThumbnailCache();
}

void TMainWindow::BtnViewClick() {
    SelectTab(kViewPage);
    EnableAlbumItems(false);
    Pages->setCurrentIndex(kViewPage);
    if (fKeyboard_) fKeyboard_->setFocus();
}

// --- commands of the window ---

void TMainWindow::SaveClick() {
    try {
        TFormatDispatcher images;
        if (images.WriteKindOf(document_.FileName.toStdString()) == TWriteKind::None) {
            ShowMessage(QStringLiteral("Unsupported file format!"));
            return;
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
        struct TRestore {
            ~TRestore() { QApplication::restoreOverrideCursor(); }
        } restore;
        document_.SaveToFile(document_.FileName);
    } catch (const std::exception& e) {
        ShowError(QString::fromStdString(e.what()));
    }
}

void TMainWindow::UndoClick() {
    EndEditState();
    document_.Undo();
    MainFrame->Render();
    RefreshEditItems();
}

void TMainWindow::RedoClick() {
    EndEditState();
    document_.Redo();
    MainFrame->Render();
    RefreshEditItems();
}

void TMainWindow::ReloadClick() {
    try {
        document_.Reload();
    } catch (const std::exception& e) {
        ShowError(QString::fromStdString(e.what()));
    }
    MainFrame->Render();
}

// The edit commands: an error stops the command where it failed and is shown.

void TMainWindow::CutClick() {
    try {
        editor_->CutToClipboard();
        EndEditState();
        MainFrame->Render();
    } catch (const std::exception& e) {
        ShowError(QString::fromStdString(e.what()));
    }
}

void TMainWindow::CopyClick() {
    try {
        editor_->CopyToClipboard();
        EndEditState();
    } catch (const std::exception& e) {
        ShowError(QString::fromStdString(e.what()));
    }
}

void TMainWindow::PasteClick() {
    try {
        EndEditState();
        if (editor_->PasteFromClipboard()) MainFrame->Render();
    } catch (const std::exception& e) {
        ShowError(QString::fromStdString(e.what()));
    }
}

void TMainWindow::ClearClick() {
    try {
        editor_->ClearSelection();
        EndEditState();
        MainFrame->Render();
    } catch (const std::exception& e) {
        ShowError(QString::fromStdString(e.what()));
    }
}

void TMainWindow::CropClick() {
    try {
        editor_->CropToSelection();
        EndEditState();
        MainFrame->Render();
    } catch (const std::exception& e) {
        ShowError(QString::fromStdString(e.what()));
    }
}

void TMainWindow::StartSlideshow(bool backward) {
    fSlideBackward_ = backward;
    Slideshow->start();
}

void TMainWindow::StopSlideshow() {
    Slideshow->stop();
}

void TMainWindow::SlideshowTimer() {
    // A picture still being decoded is not overtaken: the tick is skipped, so a
    // short interval over large pictures never piles up work.
    if (MainFrame->Loading()) return;
    MainFrame->StepImage(fSlideBackward_ ? TViewerFrame::TStep::Previous
                                         : TViewerFrame::TStep::Next);
}

// --- dropper ---

bool TMainWindow::DropperShown() const {
    return Dropper->isVisible();
}

void TMainWindow::DropperReadOut(TColor32 color) {
    dropperColor_ = color;
    QPalette palette = DropperPreview->palette();
    palette.setColor(QPalette::Window,
                     QColor(int(RedOf(color)), int(GreenOf(color)), int(BlueOf(color))));
    DropperPreview->setPalette(palette);
    DropperTitle->setText(QStringLiteral("R:%1, G:%2, B:%3, A:%4")
                              .arg(RedOf(color))
                              .arg(GreenOf(color))
                              .arg(BlueOf(color))
                              .arg(AlphaOf(color)));
}

void TMainWindow::CopyDropperColor() {
    const QColor swatch = DropperPreview->palette().color(QPalette::Window);
    QApplication::clipboard()->setText(QStringLiteral("#%1%2%3")
                                           .arg(swatch.red(), 2, 16, QLatin1Char('0'))
                                           .arg(swatch.green(), 2, 16, QLatin1Char('0'))
                                           .arg(swatch.blue(), 2, 16, QLatin1Char('0'))
                                           .toUpper());
}

// --- messages and About ---

void TMainWindow::ShowError(const QString& message) {
    auto* box = new QMessageBox(QMessageBox::Critical, QString::fromLatin1(ProductTitle), message,
                                QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void TMainWindow::ShowMessage(const QString& message) {
    auto* box = new QMessageBox(QMessageBox::NoIcon, QString::fromLatin1(ProductTitle), message,
                                QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void TMainWindow::ShowAbout() {
    auto* about = new TAboutWindow(
        AboutVersionText(VZ_VERSION_MAJOR, VZ_VERSION_MINOR, VZ_VERSION_PATCH), composites_, this);
    about->setObjectName(QStringLiteral("About"));
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->open();
}

} // namespace vz
