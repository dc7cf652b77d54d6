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

const QString kCaption = QStringLiteral("Frames");

// A caption bar above a part of the dialog.
QLabel* CaptionBar(const QString& text, const QString& name, QWidget* parent) {
    auto* bar = new QLabel(text, parent);
    bar->setObjectName(name);
    bar->setFixedHeight(22);
    bar->setStyleSheet(QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                                      "stop:0 #5a7fb0, stop:1 #34557f); color: white; "
                                      "font-weight: bold; padding-left: 6px"));
    return bar;
}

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

// Runs a handler of a button, showing what it raises instead of letting it reach
// the event loop.
template <typename F> void Guarded(TFramesDialog& dialog, F handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        dialog.ShowError(QString::fromStdString(error.what()));
    }
}

} // namespace

TFramesDialog::TFramesDialog(const QString& framesFolder, QWidget* parent) : QDialog(parent) {
    AskFrameFiles = [this] {
        return QFileDialog::getOpenFileNames(this, QString(), TAppFolders::MyPictures(),
                                             QStringLiteral("Trevosk Advanced Image (*.ada)"));
    };
    ShowError = [this](const QString& message) { QMessageBox::critical(this, kCaption, message); };
    BuildForm();
    FormCreate(framesFolder);
}

TFramesDialog::~TFramesDialog() = default;

void TFramesDialog::BuildForm() {
    setObjectName(QStringLiteral("Frames"));
    setWindowTitle(kCaption);
    setModal(true);
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(11);
    setFont(font);

    InfoPanel = new QWidget(this);
    InfoPanel->setObjectName(QStringLiteral("InfoPanel"));
    InfoPanel->setFixedHeight(75);
    InfoPanel->setAutoFillBackground(true);
    InfoPanel->setStyleSheet(QStringLiteral("#InfoPanel { background: white; }"));
    // The header's picture: a dark banner the white caption stands on.
    InfoLabel = new QLabel(QStringLiteral("Select Frame..."), InfoPanel);
    InfoLabel->setObjectName(QStringLiteral("InfoLabel"));
    InfoLabel->setStyleSheet(QStringLiteral(
        "background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #1f3b63, stop:0.7 #4a78b5, "
        "stop:1 white); color: white; font-family: Verdana; font-size: 15px; "
        "font-weight: bold; padding: 0 60px 0 16px"));
    InfoLabel->setFixedHeight(47);
    auto* header = new QHBoxLayout(InfoPanel);
    header->setContentsMargins(12, 14, 12, 14);
    header->addWidget(InfoLabel);
    header->addStretch(1);

    UltraPanel2 = CaptionBar(QStringLiteral("Select Frame"), QStringLiteral("UltraPanel2"), this);
    AddFrame = SpeedButton(QStringLiteral("list-add"), QStringLiteral("+"),
                           QStringLiteral("Add new Frame"), QStringLiteral("AddFrame"), this);
    RemoveFrame = SpeedButton(QStringLiteral("list-remove"), QStringLiteral("-"),
                              QStringLiteral("Remove Frame"), QStringLiteral("RemoveFrame"), this);
    Frames = new TFramesList(this);
    Frames->setObjectName(QStringLiteral("Frames"));
    Frames->setFixedWidth(185);
    auto* listBar = new QHBoxLayout;
    listBar->setSpacing(2);
    listBar->addWidget(UltraPanel2, 1);
    listBar->addWidget(AddFrame);
    listBar->addWidget(RemoveFrame);
    auto* left = new QVBoxLayout;
    left->addLayout(listBar);
    left->addWidget(Frames, 1);

    UltraPanel1 = CaptionBar(QStringLiteral("Preview"), QStringLiteral("UltraPanel1"), this);
    Image = new TPreviewImage(this);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setCursor(Qt::ArrowCursor);
    Image->SetFit(true);
    Image->SetBackground(palette().color(QPalette::Mid)); // the workspace grey
    auto* right = new QVBoxLayout;
    right->addWidget(UltraPanel1);
    right->addWidget(Image, 1);

    OK = new QPushButton(QStringLiteral("OK"), this);
    OK->setObjectName(QStringLiteral("OK"));
    OK->setDefault(true);
    Cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    Cancel->setObjectName(QStringLiteral("Cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OK);
    buttons->addWidget(Cancel);

    auto* middle = new QHBoxLayout;
    middle->addLayout(left);
    middle->addLayout(right, 1);
    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(0, 0, 0, 8);
    form->addWidget(InfoPanel);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(8, 0, 8, 0);
    body->addLayout(middle, 1);
    body->addLayout(buttons);
    form->addLayout(body, 1);
    resize(536, 434);

    connect(Frames, &QListWidget::itemClicked, this,
            [this] { Guarded(*this, [this] { FramesClick(); }); });
    connect(AddFrame, &QToolButton::clicked, this,
            [this] { Guarded(*this, [this] { AddFrameClick(); }); });
    connect(RemoveFrame, &QToolButton::clicked, this,
            [this] { Guarded(*this, [this] { RemoveFrameClick(); }); });
    connect(OK, &QPushButton::clicked, this, [this] {
        OKClick();
        accept();
    });
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFramesDialog::FormCreate(const QString& framesFolder) {
    Frames->SetFolder(framesFolder);
}

void TFramesDialog::SetPicture(const TBitmap32& bitmap) {
    picture_ = bitmap;
    Image->SetBitmap(picture_);
}

const TBitmap32& TFramesDialog::Preview() const {
    return Image->Bitmap();
}

void TFramesDialog::FramesClick() {
    const QString path = Frames->SelectedPath();
    if (path.isEmpty()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct TRestore {
        ~TRestore() { QApplication::restoreOverrideCursor(); }
    } restore;
    // The frame is read before the preview changes, so a damaged file leaves the
    // preview as it was.
    TFormatDispatcher images;
    TBitmap32 frame;
    if (!LoadBitmap32(images, path.toStdString(), frame)) return;
    // A cut-off file reads as no picture at all; laying "nothing" would silently
    // show the bare picture as if the frame were applied.
    if (frame.Empty())
        throw EImageError("No picture could be read from the frame file \"" +
                          QFileInfo(path).fileName().toStdString() + "\"");
    Image->SetBitmap(FramedPicture(picture_, frame));
}

void TFramesDialog::AddFrameClick() {
    const QStringList picked = AskFrameFiles();
    if (picked.isEmpty()) return;
    AddFrameFiles(picked, Frames->Folder());
    Frames->Refresh();
}

void TFramesDialog::RemoveFrameClick() {
    Frames->TrashSelected();
}

void TFramesDialog::OKClick() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    picture_ = Image->Bitmap();
    QApplication::restoreOverrideCursor();
}

} // namespace vz
