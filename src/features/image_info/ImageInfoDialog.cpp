#include "features/image_info/ImageInfoDialog.h"

#include "features/image_info/InfoList.h"
#include "imaging/files/JpegComment.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vz {

namespace {

QWidget* AddPage(QTabWidget* pages, const QString& caption, QWidget* content) {
    auto* page = new QWidget(pages);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(content);
    pages->addTab(page, caption);
    return page;
}

QString Text(const std::string& bytes) {
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

} // namespace

TImageInfoDialog::TImageInfoDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Image Info"));
    QFont formFont(QStringLiteral("Verdana"));
    formFont.setPixelSize(11);
    setFont(formFont);
    setFixedSize(370, 300);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    PageControl = new QTabWidget(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PageControl);
    BasicInfo = new TInfoList(false);
    EXIFInfo = new TInfoList(true);
    IPTCInfo = new TInfoList(true);
    CommentInfo = new QPlainTextEdit;
    Basic = AddPage(PageControl, QStringLiteral("Basic"), BasicInfo);
    EXIF = AddPage(PageControl, QStringLiteral("EXIF"), EXIFInfo);
    IPTC = AddPage(PageControl, QStringLiteral("IPTC"), IPTCInfo);
    Comment = AddPage(PageControl, QStringLiteral("JPEG Comment"), CommentInfo);
    PageControl->setCurrentWidget(Basic);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

std::string TImageInfoDialog::Path() const {
    return QFile::encodeName(FileName).toStdString();
}

void TImageInfoDialog::FormShow() {
    comment_.clear();
    if (FileName.isEmpty() || !QFileInfo(FileName).isFile()) return;
    metadata_.ReadFile(Path());
    BasicInfo->AddLine(QStringLiteral("File name: ") + QFileInfo(FileName).fileName());
    BasicInfo->AddLine(QStringLiteral("Width: ") + QString::number(ImageWidth));
    BasicInfo->AddLine(QStringLiteral("Height: ") + QString::number(ImageHeight));
    BasicInfo->AddLine(QStringLiteral("Bits per Pixel: ") + DepthLabel);
    if (metadata_.HasExif()) ShowExif();
    if (metadata_.HasIptc())
        for (const std::string& line : metadata_.IptcLines)
            IPTCInfo->AddLine(Text(line));
    if (ReadKind == TReadKind::Jpeg) {
        CommentInfo->setPlainText(Text(ReadJPEGComment(Path())));
        // The box may show line breaks differently from the file: an unedited
        // comment is never written back.
        comment_ = CommentInfo->toPlainText();
    }
}

void TImageInfoDialog::ShowExif() {
    PageControl->setCurrentWidget(EXIF);
    EXIFInfo->AddLine(QStringLiteral("Byte Order: ") + Text(metadata_.ByteOrder()));
    for (const TMetadataLine& tag : metadata_.ExifTags)
        EXIFInfo->AddLine(Text(tag.Name) + QStringLiteral(": ") + Text(tag.Value));
    if (metadata_.MakerNoteDecoded)
        for (const TMetadataLine& tag : metadata_.MakerNoteTags)
            EXIFInfo->AddLine(Text(tag.Name) + QStringLiteral(": ") + Text(tag.Value));
    if (metadata_.HasComment()) CommentInfo->setPlainText(Text(metadata_.Comment()));
    const struct {
        const char* Caption;
        const char* Tag;
    } extras[] = {{"Widest Aperture: ", "MaxApertureValue"},
                  {"Response Time: ", "ShutterSpeedValue"},
                  {"Light Meter mode: ", "MeteringMode"}};
    for (const auto& extra : extras) {
        const std::string value = metadata_.TagValue(extra.Tag);
        if (!value.empty()) EXIFInfo->AddLine(QString::fromLatin1(extra.Caption) + Text(value));
    }
}

void TImageInfoDialog::FormDestroy() {
    if (FileName.isEmpty() || !QFileInfo(FileName).isFile() || ReadKind != TReadKind::Jpeg) return;
    if (CommentInfo->toPlainText() == comment_) return;
    WriteJPEGComment(Path(), CommentInfo->toPlainText().toUtf8().toStdString());
}

} // namespace vz
