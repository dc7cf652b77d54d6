/*
 * Shows a fixed-size tabbed dialog of a file's basic data, EXIF tags, IPTC lines and JPEG comment.
 * The constructor builds the tabs, reads the file's metadata into the lists, then makes the
 * comment box editable only for an existing JPEG file. done() writes back an edited comment after
 * the base class has closed the dialog. Any error from that write is stored and rethrown from
 * exec() once the event loop has returned.
 */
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

#include <utility>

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

// The byte count is passed explicitly, so embedded NUL bytes do not cut the text short.
QString Text(const std::string& bytes) {
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

} // namespace

TImageInfoDialog::TImageInfoDialog(const TImageInfoSubject& subject, QWidget* parent)
    : QDialog(parent), subject_(subject) {
    BuildForm();
    ShowFile();
    // Only a JPEG file takes a comment; elsewhere typing would be thrown away.
    commentBox_->setReadOnly(!HasFile() || subject_.ReadKind != TReadKind::Jpeg);
}

void TImageInfoDialog::BuildForm() {
    setWindowTitle(QStringLiteral("Image Info"));
    QFont formFont(QStringLiteral("Verdana"));
    formFont.setPixelSize(11);
    setFont(formFont);
    setFixedSize(370, 300);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    pages_ = new QTabWidget(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages_);
    // Basic lines keep insertion order; EXIF and IPTC lines are kept sorted.
    basicInfo_ = new TInfoList(false);
    exifInfo_ = new TInfoList(true);
    iptcInfo_ = new TInfoList(true);
    commentBox_ = new QPlainTextEdit;
    QWidget* basicPage = AddPage(pages_, QStringLiteral("Basic"), basicInfo_);
    exifPage_ = AddPage(pages_, QStringLiteral("EXIF"), exifInfo_);
    AddPage(pages_, QStringLiteral("IPTC"), iptcInfo_);
    AddPage(pages_, QStringLiteral("JPEG Comment"), commentBox_);
    pages_->setCurrentWidget(basicPage);

    // Centres the dialog on the primary screen; without one, the default position stays.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// False for an empty name and for a path that is not a regular file, such as a directory or a
// deleted file.
bool TImageInfoDialog::HasFile() const {
    return !subject_.FileName.isEmpty() && QFileInfo(subject_.FileName).isFile();
}

// Encodes the name with the file-system encoding for the std::string-based readers and writers.
std::string TImageInfoDialog::Path() const {
    return QFile::encodeName(subject_.FileName).toStdString();
}

void TImageInfoDialog::ShowFile() {
    // Without a file every page stays empty.
    if (!HasFile()) return;
    metadata_.ReadFile(Path());
    basicInfo_->AddLine(QStringLiteral("File name: ") + QFileInfo(subject_.FileName).fileName());
    basicInfo_->AddLine(QStringLiteral("Width: ") + QString::number(subject_.ImageWidth));
    basicInfo_->AddLine(QStringLiteral("Height: ") + QString::number(subject_.ImageHeight));
    basicInfo_->AddLine(QStringLiteral("Bits per Pixel: ") + subject_.DepthLabel);
    // ShowExif also switches to the EXIF tab, so a file with EXIF opens there instead of on Basic.
    if (metadata_.HasExif()) ShowExif();
    if (metadata_.HasIptc())
        for (const std::string& line : metadata_.IptcLines)
            iptcInfo_->AddLine(Text(line));
    if (subject_.ReadKind == TReadKind::Jpeg) {
        // This runs after ShowExif, so for a JPEG the segment comment replaces any EXIF comment
        // put in the box.
        commentBox_->setPlainText(Text(ReadJPEGComment(Path())));
        // The box may show line breaks differently from the file: an unedited
        // comment is never written back.
        comment_ = commentBox_->toPlainText();
    }
}

void TImageInfoDialog::ShowExif() {
    pages_->setCurrentWidget(exifPage_);
    exifInfo_->AddLine(QStringLiteral("Byte Order: ") + Text(metadata_.ByteOrder()));
    for (const TMetadataLine& tag : metadata_.ExifTags)
        exifInfo_->AddLine(Text(tag.Name) + QStringLiteral(": ") + Text(tag.Value));
    if (metadata_.MakerNoteDecoded)
        for (const TMetadataLine& tag : metadata_.MakerNoteTags)
            exifInfo_->AddLine(Text(tag.Name) + QStringLiteral(": ") + Text(tag.Value));
    // For a file that is not JPEG, this EXIF comment stays visible in the read-only box.
    if (metadata_.HasComment()) commentBox_->setPlainText(Text(metadata_.Comment()));
    const struct {
        const char* Caption;
        const char* Tag;
    } extras[] = {{"Widest Aperture: ", "MaxApertureValue"},
                  {"Response Time: ", "ShutterSpeedValue"},
                  {"Light Meter mode: ", "MeteringMode"}};
    // An extra line is added only when its tag has a value. The sorted list puts it in place.
    for (const auto& extra : extras) {
        const std::string value = metadata_.TagValue(extra.Tag);
        if (!value.empty()) exifInfo_->AddLine(QString::fromLatin1(extra.Caption) + Text(value));
    }
}

int TImageInfoDialog::exec() {
    // Clears any error left from an earlier run of the dialog.
    saveError_ = nullptr;
    const int result = QDialog::exec();
    // std::exchange empties the member, so a stored error is raised only once.
    if (saveError_) std::rethrow_exception(std::exchange(saveError_, nullptr));
    return result;
}

void TImageInfoDialog::done(int result) {
    // The base class ends the event loop first; the write then happens with the dialog already
    // closed.
    QDialog::done(result);
    // Errors must not cross the event loop that closed the dialog: exec() raises them.
    try {
        SaveComment();
    } catch (...) {
        // catch (...) stores errors of any type, not only std::exception.
        saveError_ = std::current_exception();
    }
}

void TImageInfoDialog::SaveComment() {
    // Nothing is written for a missing file or one that is not JPEG.
    if (!HasFile() || subject_.ReadKind != TReadKind::Jpeg) return;
    const QString comment = commentBox_->toPlainText();
    // An unedited box causes no write, so the file's bytes stay as they were.
    if (comment == comment_) return;
    WriteJPEGComment(Path(), comment.toUtf8().toStdString());
    // Recording the written text means a second call to done() does not write again.
    comment_ = comment;
}

} // namespace vz
