/*
 * Builds the Manage Toolbar dialog and carries out its drags. The dialog owns a private button
 * set, parented on the current strip, with automatic dragging. It also owns a TToolbarButtons on
 * its copy of the store, which the constructor loads into the two strips. The event filter on both
 * strips accepts every control drag and turns a drop on empty strip space into a transfer to that
 * strip's list. A drop on a button goes to DropOnButton, which may transfer the button and then
 * repositions it. OK saves the two lists before closing.
 */
#include "features/toolbar/ManageToolbarDialog.h"

#include "features/toolbar/BitmapButton.h"
#include "features/toolbar/ControlDrag.h"
#include "features/toolbar/ToolbarButtonTable.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace vz {

namespace {

// ShowHint appends the hovered button's hint to this caption.
const QString kCaption = QStringLiteral("Manage Toolbar - Drag & Drop");

// A strip as wide as all buttons side by side.
QFrame* Strip(QWidget* parent, const char* name) {
    auto* strip = new QFrame(parent);
    strip->setObjectName(QString::fromLatin1(name));
    // kToolbarButtonCount buttons wide and one button high, so either strip can hold every button
    // in one row.
    strip->setFixedSize(kToolbarButtonCount * kToolbarButtonWidth, kToolbarButtonHeight);
    strip->setAutoFillBackground(true);
    QPalette palette = strip->palette();
    palette.setColor(QPalette::Window, QColor(0xdb, 0xe3, 0xf0));
    strip->setPalette(palette);
    return strip;
}

// The strip inside a thin border.
QFrame* Framed(QWidget* parent, QFrame* strip) {
    auto* border = new QFrame(parent);
    border->setFrameStyle(QFrame::Box | QFrame::Plain);
    border->setLineWidth(1);
    auto* layout = new QHBoxLayout(border);
    layout->setContentsMargins(1, 1, 1, 1);
    // Reparented into the one-pixel box with a one-pixel margin, so the strip sits just inside the
    // border.
    strip->setParent(border);
    layout->addWidget(strip);
    return border;
}

} // namespace

TManageToolbarDialog::TManageToolbarDialog(const TToolbarImageList& images, TKeyStore store,
                                           QWidget* parent)
    : QDialog(parent), images_(images), store_(std::move(store)) {
    // The strips must exist before LoadButtons parents the buttons and lists on them.
    BuildForm();
    LoadButtons();
}

TManageToolbarDialog::~TManageToolbarDialog() = default;

void TManageToolbarDialog::BuildForm() {
    setObjectName(QStringLiteral("ManageToolbar"));
    setWindowTitle(kCaption);
    availableStrip_ = Strip(this, "Source");
    currentStrip_ = Strip(this, "Dest");
    defaultButton_ = new QPushButton(QStringLiteral("Default"), this);
    defaultButton_->setObjectName(QStringLiteral("Default"));
    okButton_ = new QPushButton(QStringLiteral("OK"), this);
    okButton_->setObjectName(QStringLiteral("OK"));
    okButton_->setDefault(true);
    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton_->setObjectName(QStringLiteral("Cancel"));

    auto* column = new QVBoxLayout(this);
    column->addWidget(new QLabel(QStringLiteral("Available:"), this));
    column->addWidget(Framed(this, availableStrip_));
    column->addSpacing(6);
    column->addWidget(new QLabel(QStringLiteral("Current:"), this));
    column->addWidget(Framed(this, currentStrip_));
    column->addSpacing(6);
    auto* row = new QHBoxLayout;
    row->addWidget(defaultButton_);
    row->addStretch(1);
    row->addWidget(okButton_);
    row->addWidget(cancelButton_);
    column->addLayout(row);
    // Fixes the dialog at the layout's size hint, since the strips themselves have fixed sizes.
    column->setSizeConstraint(QLayout::SetFixedSize);

    connect(defaultButton_, &QPushButton::clicked, this, &TManageToolbarDialog::ShowDefaults);
    connect(okButton_, &QPushButton::clicked, this, &TManageToolbarDialog::accept);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    // The strips receive the control-drag events and the dialog answers them here, so the strips
    // need no subclass.
    availableStrip_->installEventFilter(this);
    currentStrip_->installEventFilter(this);
}

void TManageToolbarDialog::LoadButtons() {
    // The dialog's own buttons, all on the current strip as designed, dragged
    // automatically.
    buttonSet_ = std::make_unique<TToolbarButtonSet>(&images_, currentStrip_, 0);
    for (TBitmapButton* button : buttonSet_->Buttons()) {
        // Automatic mode leaves starting and ending the drag to the button itself.
        button->SetDragMode(TBitmapButton::TDragMode::Automatic);
        connect(button, &TBitmapButton::OnMouseEnter, this, &TManageToolbarDialog::ShowHint);
        // Every drag over a button is taken.
        connect(button, &TBitmapButton::OnDragOver, this,
                [](TBitmapButton*, QWidget*, bool& accept) { accept = true; });
        // A drop on a button takes this path rather than the strip's filter.
        connect(button, &TBitmapButton::OnDragDrop, this, &TManageToolbarDialog::DropOnButton);
    }
    toolButtons_ = std::make_unique<TToolButtons>(store_);
    toolButtons_->Available.SetParentControl(availableStrip_);
    toolButtons_->Current.SetParentControl(currentStrip_);
    // This can throw and leave the dialog half loaded. The constructor passes the exception on to
    // its caller.
    toolButtons_->LoadLayout(*buttonSet_);
}

bool TManageToolbarDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched != availableStrip_ && watched != currentStrip_)
        return QDialog::eventFilter(watched, event);
    if (event->type() == TControlDragEvent::DragOver()) {
        // Every drag over a strip is taken.
        event->accept();
        return true;
    }
    if (event->type() == TControlDragEvent::DragDrop()) {
        // watched is one of the two strips here, so the widget cast holds. Source gives the
        // dragged button.
        DropOnStrip(static_cast<QWidget*>(watched),
                    static_cast<TControlDragEvent*>(event)->Source());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TManageToolbarDialog::DropOnStrip(QWidget* strip, QWidget* source) {
    // Dropping a button on the empty part of its own strip changes nothing.
    if (source->parentWidget() == strip) return;
    // The source list is the opposite strip's list, because the button came from there.
    TToolbarManager& from =
        strip == availableStrip_ ? toolButtons_->Current : toolButtons_->Available;
    TToolbarManager& to =
        strip == availableStrip_ ? toolButtons_->Available : toolButtons_->Current;
    // Selecting by object name and transferring puts the button at the end of the target list.
    // Both strips are then rearranged so positions follow the lists.
    from.Select(source->objectName());
    from.TransferSelected(to);
    toolButtons_->Available.Arrange();
    toolButtons_->Current.Arrange();
}

TToolbarManager* TManageToolbarDialog::ManagerOf(QWidget* strip) const {
    if (strip && strip == availableStrip_) return &toolButtons_->Available;
    if (strip && strip == currentStrip_) return &toolButtons_->Current;
    return nullptr;
}

void TManageToolbarDialog::DropOnButton(TBitmapButton* target, QWidget* source) {
    const QString name = source->objectName();
    // For a drop across strips, the button first joins the end of the target's list, exactly as a
    // drop on empty space would.
    if (source->parentWidget() != target->parentWidget()) {
        if (source->parentWidget() == availableStrip_) {
            toolButtons_->Available.Select(name);
            toolButtons_->Available.TransferSelected(toolButtons_->Current);
        } else if (source->parentWidget() == currentStrip_) {
            toolButtons_->Current.Select(name);
            toolButtons_->Current.TransferSelected(toolButtons_->Available);
        }
        toolButtons_->Available.Arrange();
        toolButtons_->Current.Arrange();
    }
    // Now the dragged name is in the target's list, and moving it to the target's index gives the
    // placement the class comment describes.
    TToolbarManager* manager = ManagerOf(target->parentWidget());
    // Does nothing when the target's parent is neither strip.
    if (!manager) return;
    manager->MoveTo(name, manager->IndexOf(target->objectName()));
    manager->Arrange();
}

void TManageToolbarDialog::ShowHint(TBitmapButton* button) {
    setWindowTitle(kCaption + QStringLiteral(" - [") + button->Hint() + QStringLiteral("]"));
}

void TManageToolbarDialog::ShowDefaults() {
    // Only the lists change. The store keeps its layout until OK.
    toolButtons_->ClearLists();
    toolButtons_->ApplyDefaults(*buttonSet_);
}

void TManageToolbarDialog::accept() {
    // The layout stays on screen when it cannot be stored, so nothing is lost.
    try {
        toolButtons_->SaveLayout();
    } catch (const std::exception& e) {
        // The message box takes the current caption as its title. Because the method returns here,
        // the dialog stays open.
        QMessageBox::critical(this, windowTitle(), QString::fromStdString(e.what()));
        return;
    }
    QDialog::accept();
}

} // namespace vz
