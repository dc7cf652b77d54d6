/*
 * Shows a modal dialog with a list of frame files beside a preview of a picture, and lays the
 * chosen frame over that picture. The constructor installs the default file-picker and error
 * callbacks, builds the widgets, and only then points the list at the folder. List clicks and the
 * add and remove buttons all run through Guarded, so a thrown std::exception becomes a ShowError
 * call instead of leaving a Qt slot. picture_ holds the unframed copy given by SetPicture. Each
 * click builds a new composite from that copy, and accept copies the preview's composite back into
 * picture_.
 */
#include "features/frames/FramesDialog.h"

#include "app/document/AppFolders.h"
#include "features/frames/FrameFiles.h"
#include "features/frames/FramesList.h"
#include "imaging/core/ImageError.h"
#include "imaging/effects/FrameOverlay.h"
#include "imaging/files/FormatDispatcher.h"
#include "widgets/PreviewImage.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace vz {

namespace {

// Used both as the window title and as the caption of error boxes.
const QString kCaption = QStringLiteral("Frames");

// A caption bar above a part of the dialog.
QLabel* CaptionBar(const QString& text, const QString& name, QWidget* parent) {
    // The label is owned by `parent` through Qt's parent chain. Its fixed 22-pixel height keeps
    // caption bars the same size whatever the font.
    auto* bar = new QLabel(text, parent);
    bar->setObjectName(name);
    bar->setFixedHeight(22);
    bar->setStyleSheet(QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                                      "stop:0 #5a7fb0, stop:1 #34557f); color: white; "
                                      "font-weight: bold; padding-left: 6px"));
    return bar;
}

// Builds a flat tool button that shows the theme icon, or the fallback text when the current icon
// theme has no such icon (for example "+" in place of "list-add").
QToolButton* SpeedButton(const QString& themeIcon, const QString& fallback, const QString& hint,
                         const QString& name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setToolTip(hint);
    const QIcon icon = QIcon::fromTheme(themeIcon);
    if (icon.isNull())
        button->setText(fallback);
    else
        button->setIcon(icon);
    return button;
}

} // namespace

TFramesDialog::TFramesDialog(const QString& framesFolder, QWidget* parent) : QDialog(parent) {
    // The default picker opens in the user's pictures folder with a single-extension filter. It
    // returns an empty list when cancelled.
    AskFrameFiles = [this] {
        return QFileDialog::getOpenFileNames(this, QString(), TAppFolders::MyPictures(),
                                             QStringLiteral("Trevosk Advanced Image (*.ada)"));
    };
    ShowError = [this](const QString& message) { QMessageBox::critical(this, kCaption, message); };
    // BuildForm creates framesList_, so it must run before SetFolder. Reversing the two would
    // dereference a null pointer.
    BuildForm();
    framesList_->SetFolder(framesFolder);
}

TFramesDialog::~TFramesDialog() = default;

void TFramesDialog::BuildForm() {
    setObjectName(QStringLiteral("Frames"));
    setWindowTitle(kCaption);
    setModal(true);
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(11);
    setFont(font);

    QLabel* listCaption =
        CaptionBar(QStringLiteral("Select Frame"), QStringLiteral("UltraPanel2"), this);
    addButton_ = SpeedButton(QStringLiteral("list-add"), QStringLiteral("+"),
                             QStringLiteral("Add new Frame"), QStringLiteral("AddFrame"), this);
    removeButton_ =
        SpeedButton(QStringLiteral("list-remove"), QStringLiteral("-"),
                    QStringLiteral("Remove Frame"), QStringLiteral("RemoveFrame"), this);
    // The fixed 185-pixel width keeps the list column steady, so all extra width goes to the
    // preview.
    framesList_ = new TFramesList(this);
    framesList_->setObjectName(QStringLiteral("Frames"));
    framesList_->setFixedWidth(185);
    auto* listBar = new QHBoxLayout;
    listBar->setSpacing(2);
    listBar->addWidget(listCaption, 1);
    listBar->addWidget(addButton_);
    listBar->addWidget(removeButton_);
    auto* left = new QVBoxLayout;
    left->addLayout(listBar);
    left->addWidget(framesList_, 1);

    QLabel* previewCaption =
        CaptionBar(QStringLiteral("Preview"), QStringLiteral("UltraPanel1"), this);
    preview_ = new TPreviewImage(this);
    preview_->setObjectName(QStringLiteral("Image"));
    preview_->setCursor(Qt::ArrowCursor);
    preview_->SetFit(true);
    preview_->SetBackground(palette().color(QPalette::Mid)); // the workspace grey
    auto* right = new QVBoxLayout;
    right->addWidget(previewCaption);
    right->addWidget(preview_, 1);

    okButton_ = new QPushButton(QStringLiteral("OK"), this);
    okButton_->setObjectName(QStringLiteral("OK"));
    okButton_->setDefault(true);
    cancelButton_ = new QPushButton(QStringLiteral("&Cancel"), this);
    cancelButton_->setObjectName(QStringLiteral("Cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);

    auto* middle = new QHBoxLayout;
    middle->addLayout(left);
    // Stretch factor 1 gives the preview column all growth when the dialog is resized.
    middle->addLayout(right, 1);
    auto* form = new QVBoxLayout(this);
    // No side margins here lets the header span the full width. The body below adds its own
    // 8-pixel sides.
    form->setContentsMargins(0, 0, 0, 8);
    form->addWidget(BuildHeader());
    auto* body = new QVBoxLayout;
    body->setContentsMargins(8, 0, 8, 0);
    body->addLayout(middle, 1);
    body->addLayout(buttons);
    form->addLayout(body, 1);
    resize(536, 434);

    // Each user action goes through Guarded, so an error from reading, copying or trashing files
    // is shown in a box instead of propagating out of the slot.
    connect(framesList_, &QListWidget::itemClicked, this,
            [this] { Guarded([this] { ShowSelectedFrame(); }); });
    connect(addButton_, &QToolButton::clicked, this, [this] { Guarded([this] { AddFrames(); }); });
    connect(removeButton_, &QToolButton::clicked, this,
            [this] { Guarded([this] { framesList_->TrashSelected(); }); });
    // OK goes to the overridden accept, which stores the composite before the dialog closes.
    connect(okButton_, &QPushButton::clicked, this, &TFramesDialog::accept);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
}

// Builds a white 75-pixel strip holding a gradient caption label, pushed left by the trailing
// stretch.
QWidget* TFramesDialog::BuildHeader() {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("InfoPanel"));
    panel->setFixedHeight(75);
    panel->setAutoFillBackground(true);
    panel->setStyleSheet(QStringLiteral("#InfoPanel { background: white; }"));
    // The header's picture: a dark banner the white caption stands on.
    auto* title = new QLabel(QStringLiteral("Select Frame..."), panel);
    title->setObjectName(QStringLiteral("InfoLabel"));
    title->setStyleSheet(QStringLiteral(
        "background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #1f3b63, stop:0.7 #4a78b5, "
        "stop:1 white); color: white; font-family: Verdana; font-size: 15px; "
        "font-weight: bold; padding: 0 60px 0 16px"));
    title->setFixedHeight(47);
    auto* layout = new QHBoxLayout(panel);
    // The vertical margins plus the label fill the strip exactly: 14 + 47 + 14 = 75 pixels.
    layout->setContentsMargins(12, 14, 12, 14);
    layout->addWidget(title);
    layout->addStretch(1);
    return panel;
}

// Only std::exception is caught; any other thrown type passes through unchanged.
void TFramesDialog::Guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        ShowError(QString::fromStdString(error.what()));
    }
}

// The preview starts with the unframed picture, so the dialog shows something before any frame is
// chosen.
void TFramesDialog::SetPicture(const TBitmap32& bitmap) {
    picture_ = bitmap;
    preview_->SetBitmap(picture_);
}

// Returns a reference into the preview widget, valid only while the dialog lives.
const TBitmap32& TFramesDialog::Preview() const {
    return preview_->Bitmap();
}

// Does nothing when no file is both current and selected, for example after a Ctrl-click that
// deselected the current item.
void TFramesDialog::ShowSelectedFrame() {
    const QString path = framesList_->SelectedPath();
    if (path.isEmpty()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor restores the cursor on every exit: the early returns, the throw below, or
    // normal completion.
    struct TRestore {
        ~TRestore() { QApplication::restoreOverrideCursor(); }
    } restore;
    // The frame is read before the preview changes, so a damaged file leaves the
    // preview as it was.
    TFormatDispatcher images;
    TBitmap32 frame;
    // A false result returns silently and leaves the preview showing the previous composite.
    if (!LoadBitmap32(images, path.toStdString(), frame)) return;
    // A cut-off file reads as no picture at all; laying "nothing" would silently
    // show the bare picture as if the frame were applied.
    if (frame.Empty())
        throw EImageError("No picture could be read from the frame file \"" +
                          QFileInfo(path).fileName().toStdString() + "\"");
    // Always starts from picture_, never from the current preview, so switching frames replaces
    // the old frame rather than stacking a second one on top.
    preview_->SetBitmap(FramedPicture(picture_, frame));
}

// A cancelled picker means no copying and no refresh. After copying, Refresh lists the new files
// while keeping the current selection.
void TFramesDialog::AddFrames() {
    const QStringList picked = AskFrameFiles();
    if (picked.isEmpty()) return;
    AddFrameFiles(picked, framesList_->Folder());
    framesList_->Refresh();
}

// The composite is copied into picture_ before the base accept, so Picture() read after exec()
// returns the framed result. When no frame was clicked, the preview still holds the copy from
// SetPicture.
void TFramesDialog::accept() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    picture_ = preview_->Bitmap();
    QApplication::restoreOverrideCursor();
    QDialog::accept();
}

} // namespace vz
