#pragma once

#include "features/image_info/PhotoMetadata.h"
#include "imaging/files/FormatKinds.h"

#include <QDialog>

class QPlainTextEdit;
class QTabWidget;

namespace vz {

class TInfoList;

// The "Image Info" dialog: basic data, EXIF, IPTC and the JPEG comment of the file
// of the current image, and an editor for that comment.
// The caller sets the fields below, calls FormShow (which may raise
// EInvalidJpegError for a JPEG whose segment chain breaks: then the dialog must not
// be shown), shows the dialog, and after it has closed in any way calls FormDestroy,
// which writes an edited comment of a JPEG file (its errors reach the caller).
class TImageInfoDialog : public QDialog {
    Q_OBJECT
public:
    explicit TImageInfoDialog(QWidget* parent = nullptr);

    // Handed over before showing: the document's file, its read kind, the size of
    // the picture in memory and its colour-depth label.
    QString FileName;
    TReadKind ReadKind = TReadKind::None;
    int ImageWidth = 0;
    int ImageHeight = 0;
    QString DepthLabel;

    QTabWidget* PageControl = nullptr;
    QWidget* Basic = nullptr;
    QWidget* EXIF = nullptr;
    QWidget* IPTC = nullptr;
    QWidget* Comment = nullptr;
    TInfoList* BasicInfo = nullptr;
    TInfoList* EXIFInfo = nullptr;
    TInfoList* IPTCInfo = nullptr;
    QPlainTextEdit* CommentInfo = nullptr;

    void FormShow();
    void FormDestroy();

private:
    std::string Path() const;
    void ShowExif();

    TPhotoMetadata metadata_;
    QString comment_; // as the box showed it when the dialog opened
};

} // namespace vz
