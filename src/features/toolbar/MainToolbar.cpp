/*
 * Builds the main window's toolbar. A tiled background goes inside the window's toolbar panel. The
 * button set is cut from the toolbar picture strips. A TToolbarButtons layout is read from the
 * settings store. Clicking a button triggers the menu item that kToolbarButtons pairs with its
 * name, and the button follows that item's enabled state. InstallToolbar creates the toolbar and
 * loads its layout. It reloads the layout when options are applied and connects both manage items
 * to the dialog, whose OK also reloads the layout.
 */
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

// The buttons that return to their normal look when the toolbar's popup opens.
constexpr int kPopupResetButtons = 15;

// Case-insensitive linear search of the table by object name. It returns null for an unlisted
// name, so ButtonClick ignores such a button.
const TToolbarButtonInfo* InfoOf(const QString& button) {
    for (const TToolbarButtonInfo& info : kToolbarButtons)
        if (button.compare(QLatin1String(info.Name), Qt::CaseInsensitive) == 0) return &info;
    return nullptr;
}

// The normal and double-resolution strips, each cut into pictures kToolbarButtonWidth wide.
TToolbarImageList ToolbarPictures() {
    return TToolbarImageList::FromStrips(QPixmap(QStringLiteral(":/toolbar/ToolbarPictures.png")),
                                         QPixmap(QStringLiteral(":/toolbar/ToolbarPictures2x.png")),
                                         kToolbarButtonWidth);
}

// ToolbarBk inside the panel's one-pixel border.
TToolbarBackground* MakeBackground(TMainWindow& window) {
    QFrame* panel = window.ToolbarPanel();
    panel->setFrameStyle(QFrame::Box | QFrame::Plain);
    panel->setLineWidth(1);
    panel->setAutoFillBackground(true);
    // Window fills the panel, while WindowText colours the plain box frame drawn around it.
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
    // The right-click menu is the window's toolbar popup, shown at the click point mapped to
    // screen coordinates. Using the window as the connection's context ties the lambda's reference
    // capture to the window's lifetime.
    QObject::connect(background, &QWidget::customContextMenuRequested, &window,
                     [&window, background](const QPoint& p) {
                         window.ToolbarPopup()->popup(background->mapToGlobal(p));
                     });
    return background;
}

} // namespace

TToolbarBackground::TToolbarBackground(QWidget* parent)
    : QWidget(parent), tile_(QStringLiteral(":/toolbar/ToolbarTile.png")),
      doubleTile_(QStringLiteral(":/toolbar/ToolbarTile2x.png")) {
    // With ratio 2, the double tile covers the same logical area as the normal one.
    doubleTile_.setDevicePixelRatio(2);
}

void TToolbarBackground::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The 2x tile is used only at a ratio of exactly 2, and only if it loaded, so a screen scaled
    // 1.5x gets the normal tile. Without a normal tile, the palette's window colour fills instead.
    const bool doubled = devicePixelRatioF() == 2 && !doubleTile_.isNull();
    if (tile_.isNull())
        painter.fillRect(rect(), palette().window());
    else
        painter.drawTiledPixmap(rect(), doubled ? doubleTile_ : tile_);
}

TMainToolbar::TMainToolbar(TMainWindow& window, TKeyStore store)
    : QObject(&window), ImageList(ToolbarPictures()), ToolbarBk(MakeBackground(window)),
      window_(window), store_(std::move(store)), form_(&ImageList, ToolbarBk, 4), buttons_(store_) {
    setObjectName(QStringLiteral("Toolbar"));
    for (TBitmapButton* button : form_.Buttons())
        connect(button, &TBitmapButton::OnClick, this, &TMainToolbar::ButtonClick);
    // Done before layout loading, so every form button already mirrors its item's enabled state.
    MirrorItems();
    // Available buttons live hidden on the panel, while Current buttons show on the background.
    buttons_.Available.SetButtonsVisible(false);
    buttons_.Available.SetParentControl(window.ToolbarPanel());
    buttons_.Current.SetParentControl(ToolbarBk);
    buttons_.Current.SetOriginX(4);
    buttons_.Current.SetButtonsVisible(true);
    // Each time the popup is about to open, the leading buttons drop any hover look they were left
    // with.
    connect(window.ToolbarPopup(), &QMenu::aboutToShow, this, &TMainToolbar::DefaultPositionPopup);
    // "Save &As..." itself returns BSave to its normal look, from the button as from the
    // menu.
    connect(window.Item(TMenuCommand::SaveAs), &QAction::triggered, this,
            [this] { Button(QStringLiteral("BSave"))->ResetHover(); });
}

void TMainToolbar::MirrorItems() {
    for (const TToolbarButtonInfo& info : kToolbarButtons) {
        TBitmapButton* button = form_.Button(QString::fromLatin1(info.Name));
        QAction* item = window_.Item(info.Command);
        // Buttons the form does not have are skipped. The item is looked up for every table entry
        // regardless.
        if (!button) continue;
        button->setEnabled(item->isEnabled());
        // The button is the connection's context, so the link ends when the button is destroyed.
        connect(item, &QAction::changed, button,
                [button, item] { button->setEnabled(item->isEnabled()); });
    }
}

void TMainToolbar::ButtonClick(TBitmapButton* button) {
    const TToolbarButtonInfo* info = InfoOf(button->objectName());
    if (!info) return;
    // A disabled item does nothing when triggered.
    window_.Item(info->Command)->trigger();
    // Only table entries flagged ResetAfter clear their hover look after running.
    if (info->ResetAfter) button->ResetHover();
}

void TMainToolbar::LoadLayout() {
    try {
        // On an exception, the message goes to the window's error display and the toolbar keeps
        // what was already placed.
        buttons_.LoadLayout(form_);
    } catch (const std::exception& e) {
        window_.ShowError(QString::fromStdString(e.what()));
    }
}

void TMainToolbar::ManageToolbarClick() {
    try {
        // The layout is reloaded only when the dialog was confirmed. A load error raised by the
        // dialog's constructor is shown the same way.
        if (ShowManageToolbar(ImageList, store_, &window_)) LoadLayout();
    } catch (const std::exception& e) {
        window_.ShowError(QString::fromStdString(e.what()));
    }
}

void TMainToolbar::DefaultPositionPopup() {
    const QList<TBitmapButton*> buttons = form_.Buttons();
    // The first kPopupResetButtons buttons in form order, capped by how many the form has.
    for (int k = 0; k < kPopupResetButtons && k < buttons.size(); ++k)
        buttons.at(k)->ResetHover();
}

bool ShowManageToolbar(const TToolbarImageList& images, const TKeyStore& store, QWidget* parent) {
    TManageToolbarDialog dialog(images, store, parent);
    return dialog.exec() == QDialog::Accepted;
}

void InstallToolbar(TMainWindow& window, TDocument& document) {
    // A document without settings falls back to a default-constructed store.
    const TKeyStore store = document.Settings ? document.Settings->Store() : TKeyStore();
    auto* toolbar = new TMainToolbar(window, store);
    toolbar->LoadLayout();
    // The toolbar is the receiver, so this connection ends with the toolbar, which is itself a
    // child of the window.
    QObject::connect(&window, &TMainWindow::OptionsApplied, toolbar, &TMainToolbar::LoadLayout);
    // Both the menu item and the popup item open the same dialog, and both are enabled here.
    for (TMenuCommand command : {TMenuCommand::ManageToolbar, TMenuCommand::PopupManageToolbar}) {
        QAction* item = window.Item(command);
        item->setEnabled(true);
        QObject::connect(item, &QAction::triggered, toolbar, &TMainToolbar::ManageToolbarClick);
    }
}

} // namespace vz
