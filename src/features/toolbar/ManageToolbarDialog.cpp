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

const QString kCaption = QStringLiteral("Manage Toolbar - Drag & Drop");

// A strip as wide as all buttons side by side.
QFrame* Strip(QWidget* parent, const char* name) {
    auto* strip = new QFrame(parent);
    strip->setObjectName(QString::fromLatin1(name));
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
    strip->setParent(border);
    layout->addWidget(strip);
    return border;
}

} // namespace

TManageToolbarDialog::TManageToolbarDialog(const TToolbarImageList& images, TKeyStore store,
                                           QWidget* parent)
    : QDialog(parent), ImageList(images), store_(std::move(store)) {
    setObjectName(QStringLiteral("ManageToolbar"));
    setWindowTitle(kCaption);
    Source = Strip(this, "Source");
    Dest = Strip(this, "Dest");
    Default = new QPushButton(QStringLiteral("Default"), this);
    Default->setObjectName(QStringLiteral("Default"));
    OK = new QPushButton(QStringLiteral("OK"), this);
    OK->setObjectName(QStringLiteral("OK"));
    OK->setDefault(true);
    Cancel = new QPushButton(QStringLiteral("Cancel"), this);
    Cancel->setObjectName(QStringLiteral("Cancel"));

    auto* column = new QVBoxLayout(this);
    column->addWidget(new QLabel(QStringLiteral("Available:"), this));
    column->addWidget(Framed(this, Source));
    column->addSpacing(6);
    column->addWidget(new QLabel(QStringLiteral("Current:"), this));
    column->addWidget(Framed(this, Dest));
    column->addSpacing(6);
    auto* row = new QHBoxLayout;
    row->addWidget(Default);
    row->addStretch(1);
    row->addWidget(OK);
    row->addWidget(Cancel);
    column->addLayout(row);
    column->setSizeConstraint(QLayout::SetFixedSize);

    connect(Default, &QPushButton::clicked, this, &TManageToolbarDialog::DefaultClick);
    connect(OK, &QPushButton::clicked, this, &TManageToolbarDialog::OKClick);
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    Source->installEventFilter(this);
    Dest->installEventFilter(this);
    FormCreate();
}

TManageToolbarDialog::~TManageToolbarDialog() {
    FormDestroy();
}

void TManageToolbarDialog::FormCreate() {
    // The dialog's own buttons, all on Dest as designed, dragged automatically.
    form_ = std::make_unique<TToolbarButtonSet>(&ImageList, Dest, 0);
    for (TBitmapButton* button : form_->Buttons()) {
        button->SetDragMode(TBitmapButton::TDragMode::Automatic);
        connect(button, &TBitmapButton::OnMouseEnter, this,
                &TManageToolbarDialog::ButtonMouseEnter);
        connect(button, &TBitmapButton::OnDragOver, this, &TManageToolbarDialog::ButtonDragOver);
        connect(button, &TBitmapButton::OnDragDrop, this, &TManageToolbarDialog::ButtonDragDrop);
    }
    buttons_ = std::make_unique<TToolButtons>(store_);
    buttons_->Available.SetParentControl(Source);
    buttons_->Current.SetParentControl(Dest);
    buttons_->LoadLayout(*form_);
}

void TManageToolbarDialog::FormDestroy() {
    buttons_.reset();
}

bool TManageToolbarDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched != Source && watched != Dest) return QDialog::eventFilter(watched, event);
    if (event->type() == TControlDragEvent::DragOver()) {
        // SourceDragOver, DestDragOver: always taken.
        event->accept();
        return true;
    }
    if (event->type() == TControlDragEvent::DragDrop()) {
        QWidget* source = static_cast<TControlDragEvent*>(event)->Source();
        if (watched == Source)
            SourceDragDrop(source);
        else
            DestDragDrop(source);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TManageToolbarDialog::SourceDragDrop(QWidget* source) {
    if (source->parentWidget() == Source) return;
    buttons_->Current.Select(source->objectName());
    buttons_->Current.TransferSelected(buttons_->Available);
    buttons_->Available.Arrange();
    buttons_->Current.Arrange();
}

void TManageToolbarDialog::DestDragDrop(QWidget* source) {
    if (source->parentWidget() == Dest) return;
    buttons_->Available.Select(source->objectName());
    buttons_->Available.TransferSelected(buttons_->Current);
    buttons_->Available.Arrange();
    buttons_->Current.Arrange();
}

void TManageToolbarDialog::ButtonDragOver(TBitmapButton*, QWidget*, bool& accept) {
    accept = true;
}

TToolbarManager* TManageToolbarDialog::ManagerOf(QWidget* strip) const {
    if (strip && strip == Source) return &buttons_->Available;
    if (strip && strip == Dest) return &buttons_->Current;
    return nullptr;
}

void TManageToolbarDialog::ButtonDragDrop(TBitmapButton* sender, QWidget* source) {
    const QString name = source->objectName();
    if (source->parentWidget() != sender->parentWidget()) {
        if (source->parentWidget() == Source) {
            buttons_->Available.Select(name);
            buttons_->Available.TransferSelected(buttons_->Current);
        } else if (source->parentWidget() == Dest) {
            buttons_->Current.Select(name);
            buttons_->Current.TransferSelected(buttons_->Available);
        }
        buttons_->Available.Arrange();
        buttons_->Current.Arrange();
    }
    TToolbarManager* manager = ManagerOf(sender->parentWidget());
    if (!manager) return;
    manager->MoveTo(name, manager->IndexOf(sender->objectName()));
    manager->Arrange();
}

void TManageToolbarDialog::ButtonMouseEnter(TBitmapButton* sender) {
    setWindowTitle(kCaption + QStringLiteral(" - [") + sender->Hint() + QStringLiteral("]"));
}

void TManageToolbarDialog::DefaultClick() {
    buttons_->ClearLists();
    buttons_->ApplyDefaults(*form_);
}

void TManageToolbarDialog::OKClick() {
    // The layout stays on screen when it cannot be stored, so nothing is lost.
    try {
        buttons_->SaveLayout();
    } catch (const std::exception& e) {
        QMessageBox::critical(this, windowTitle(), QString::fromStdString(e.what()));
        return;
    }
    accept();
}

} // namespace vz
