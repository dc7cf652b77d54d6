#include "features/toolbar/MainToolbar.h"

#include "app/document/Document.h"
#include "app/window/MainWindow.h"
#include "features/toolbar/BitmapButton.h"
#include "features/toolbar/ManageToolbarDialog.h"
#include "features/toolbar/ToolbarButtonTable.h"
#include "settings/Settings.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>

namespace vz {

namespace {

// What each button runs: the menu item of the same command, and whether the button
// returns to its normal look afterwards (its command opens a dialog, so the pointer
// has left it without the button noticing). "Save &As..." itself returns BSave to its
// normal look, from the button as from the menu.
struct TButtonCommand {
    const char* Button;
    const char* MenuItem;
    bool ResetAfter;
};

constexpr TButtonCommand kCommands[] = {
    {"BModify", "Tuning Wizard", true},
    {"BSave", "Save &As...", false},
    {"BDesktop", "&Centred", false},
    {"BPrint", "&Print Image...", false},
    {"BBin", "&Delete", false},
    {"BBackward", "Slideshow &Backward", false},
    {"BBack", "&Previous Image", false},
    {"BStop", "Slideshow &Stop", false},
    {"BNext", "&Next Image", false},
    {"BForward", "Slideshow Fo&rward", false},
    {"BCenter", "&Center (Zoom to 100%)", false},
    {"BZoomIn", "Zoom &In", false},
    {"BZoomOut", "Zoom &Out", false},
    {"BAutoZoom", "&Auto Zoom", false},
    {"BFullScreen", "&Full Screen", false},
    {"BEffects", "&Effect Browser", true},
    {"BMail", "S&end e-mail", false},
};

// The buttons that return to their normal look when the toolbar's popup opens.
constexpr int kPopupResetButtons = 15;

const TButtonCommand* CommandOf(const QString& button) {
    for (const TButtonCommand& command : kCommands)
        if (button.compare(QLatin1String(command.Button), Qt::CaseInsensitive) == 0)
            return &command;
    return nullptr;
}

TToolbarImageList ToolbarPictures() {
    return TToolbarImageList::FromStrip(QPixmap(QStringLiteral(":/toolbar/ToolbarPictures.png")),
                                        kToolbarButtonWidth);
}

QAction* PopupItem(const TMainWindow& window, const QString& text) {
    for (QAction* item : window.DefaultPosition->actions())
        if (item->text() == text) return item;
    return nullptr;
}

// ToolbarBk inside the panel's one-pixel border.
TToolbarBackground* MakeBackground(TMainWindow& window) {
    QFrame* panel = window.ToolBarPanel;
    panel->setFrameStyle(QFrame::Box | QFrame::Plain);
    panel->setLineWidth(1);
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, QColor(195, 206, 225));
    palette.setColor(QPalette::WindowText, QColor(0x8e, 0x9d, 0xb8));
    panel->setPalette(palette);
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* background = new TToolbarBackground(panel);
    background->setObjectName(QStringLiteral("ToolbarBk"));
    layout->addWidget(background);
    background->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(background, &QWidget::customContextMenuRequested, &window,
                     [&window, background](const QPoint& p) {
                         window.DefaultPosition->popup(background->mapToGlobal(p));
                     });
    return background;
}

} // namespace

TToolbarBackground::TToolbarBackground(QWidget* parent)
    : QWidget(parent), tile_(QStringLiteral(":/toolbar/ToolbarTile.png")) {}

void TToolbarBackground::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (tile_.isNull())
        painter.fillRect(rect(), palette().window());
    else
        painter.drawTiledPixmap(rect(), tile_);
}

TMainToolbar::TMainToolbar(TMainWindow& window, TKeyStore store)
    : QObject(&window), ImageList(ToolbarPictures()), ToolbarBk(MakeBackground(window)),
      window_(window), store_(std::move(store)), form_(&ImageList, ToolbarBk, 4), buttons_(store_) {
    setObjectName(QStringLiteral("Toolbar"));
    for (TBitmapButton* button : form_.Buttons())
        connect(button, &TBitmapButton::OnClick, this, &TMainToolbar::ButtonClick);
    MirrorItems();
    buttons_.Available.SetButtonsVisible(false);
    buttons_.Available.SetParentControl(window.ToolBarPanel);
    buttons_.Current.SetParentControl(ToolbarBk);
    buttons_.Current.SetOriginX(4);
    buttons_.Current.SetButtonsVisible(true);
    connect(window.DefaultPosition, &QMenu::aboutToShow, this, &TMainToolbar::DefaultPositionPopup);
    if (QAction* saveAs = window.MenuItem(QStringLiteral("Save &As...")))
        connect(saveAs, &QAction::triggered, this,
                [this] { Button(QStringLiteral("BSave"))->ResetHover(); });
}

void TMainToolbar::MirrorItems() {
    for (const TButtonCommand& command : kCommands) {
        TBitmapButton* button = form_.Button(QString::fromLatin1(command.Button));
        QAction* item = window_.MenuItem(QString::fromLatin1(command.MenuItem));
        if (!button) continue;
        if (!item) {
            button->setEnabled(false);
            continue;
        }
        button->setEnabled(item->isEnabled());
        connect(item, &QAction::changed, button,
                [button, item] { button->setEnabled(item->isEnabled()); });
    }
}

void TMainToolbar::ButtonClick(TBitmapButton* button) {
    const TButtonCommand* command = CommandOf(button->objectName());
    if (!command) return;
    // A disabled item does nothing when triggered.
    if (QAction* item = window_.MenuItem(QString::fromLatin1(command->MenuItem))) item->trigger();
    if (command->ResetAfter) button->ResetHover();
}

void TMainToolbar::LoadLayout() {
    try {
        buttons_.LoadLayout(form_);
    } catch (const std::exception& e) {
        window_.ShowError(QString::fromStdString(e.what()));
    }
}

void TMainToolbar::ManageToolbarClick() {
    try {
        if (ShowManageToolbar(ImageList, store_, &window_)) LoadLayout();
    } catch (const std::exception& e) {
        window_.ShowError(QString::fromStdString(e.what()));
    }
}

void TMainToolbar::DefaultPositionPopup() {
    const QList<TBitmapButton*> buttons = form_.Buttons();
    for (int k = 0; k < kPopupResetButtons && k < buttons.size(); ++k)
        buttons.at(k)->ResetHover();
}

bool ShowManageToolbar(const TToolbarImageList& images, const TKeyStore& store, QWidget* parent) {
    TManageToolbarDialog dialog(images, store, parent);
    return dialog.exec() == QDialog::Accepted;
}

void InstallToolbar(TMainWindow& window, TDocument& document) {
    const TKeyStore store = document.Settings ? document.Settings->Store() : TKeyStore();
    auto* toolbar = new TMainToolbar(window, store);
    toolbar->LoadLayout();
    QObject::connect(&window, &TMainWindow::OptionsApplied, toolbar, &TMainToolbar::LoadLayout);
    for (QAction* item : {window.MenuItem(QStringLiteral("&Manage")),
                          PopupItem(window, QStringLiteral("Manage Toolbar"))}) {
        if (!item) continue;
        item->setEnabled(true);
        QObject::connect(item, &QAction::triggered, toolbar, &TMainToolbar::ManageToolbarClick);
    }
}

} // namespace vz
