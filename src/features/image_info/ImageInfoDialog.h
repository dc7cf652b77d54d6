#pragma once

#include "features/image_info/PhotoMetadata.h"
#include "imaging/files/FormatKinds.h"

#include <QDialog>

#include <exception>

class QPlainTextEdit;
class QTabWidget;

namespace vz {

class TInfoList;

// The picture the dialog describes: the document's file, its read kind, the size of
// the picture in memory and its colour-depth label.
struct TImageInfoSubject {
    QString FileName;
    TReadKind ReadKind = TReadKind::None;
    int ImageWidth = 0;
    int ImageHeight = 0;
    QString DepthLabel;
};

// The "Image Info" dialog: basic data, EXIF, IPTC and the JPEG comment of the file
// of the current image, and an editor for that comment.
// Constructing it reads the file (a JPEG whose segment chain breaks raises
// EInvalidJpegError: then there is no dialog to show). Closing it in any way writes
// an edited comment of a JPEG file back; exec() raises that write's error once the
// dialog has closed.
class TImageInfoDialog : public QDialog {
    Q_OBJECT
public:
    explicit TImageInfoDialog(const TImageInfoSubject& subject, QWidget* parent = nullptr);

    int exec() override;
    void done(int result) override;

    QTabWidget* Pages() const { return pages_; }
    TInfoList* BasicInfo() const { return basicInfo_; }
    TInfoList* ExifInfo() const { return exifInfo_; }
    TInfoList* IptcInfo() const { return iptcInfo_; }
    QPlainTextEdit* CommentBox() const { return commentBox_; }

private:
    void BuildForm();
    void ShowFile();
    void ShowExif();
    bool HasFile() const;
    std::string Path() const;
    // Writes the comment back when it is a JPEG file's and was edited.
    void SaveComment();

    TImageInfoSubject subject_;
    TPhotoMetadata metadata_;
    QString comment_; // as the box showed it when the dialog opened, or as last written
    std::exception_ptr saveError_;

    QTabWidget* pages_ = nullptr;
    QWidget* exifPage_ = nullptr;
    TInfoList* basicInfo_ = nullptr;
    TInfoList* exifInfo_ = nullptr;
    TInfoList* iptcInfo_ = nullptr;
    QPlainTextEdit* commentBox_ = nullptr;
};

} // namespace vz
