#pragma once

#include "imaging/core/Bitmap32.h"

#include <QDialog>

#include <functional>

class QPushButton;
class QToolButton;

namespace vz {

class TFramesList;
class TPreviewImage;

// The Picture Frame dialog: the frames of the frames folder as thumbnails, the
// picture with the chosen frame laid over it (stretched to the picture, see
// FramedPicture), adding frame files to the folder and moving them to the trash.
// It works on its own copy of the picture: `Picture` is the unframed copy until
// OK, and the framed result (or the unchanged copy when no frame was chosen) after.
// Choosing another frame always starts again from the unframed copy.
class TFramesDialog : public QDialog {
    Q_OBJECT
public:
    explicit TFramesDialog(const QString& framesFolder, QWidget* parent = nullptr);
    ~TFramesDialog() override;

    // The working picture becomes a copy of `bitmap`, and the preview shows it.
    void SetPicture(const TBitmap32& bitmap);
    const TBitmap32& Picture() const { return picture_; }
    // The composite the preview holds, at the picture's full size.
    const TBitmap32& Preview() const;

    TFramesList* FramesList() const { return framesList_; }
    QToolButton* AddButton() const { return addButton_; }
    QToolButton* RemoveButton() const { return removeButton_; }
    QPushButton* OkButton() const { return okButton_; }
    QPushButton* CancelButton() const { return cancelButton_; }

    // The file dialog of the add button and the error display; replaceable so that the
    // dialog can run unattended.
    std::function<QStringList()> AskFrameFiles;
    std::function<void(const QString& message)> ShowError;

public slots:
    // The working picture becomes the preview's composite.
    void accept() override;

private:
    void BuildForm();
    QWidget* BuildHeader();
    // Lays the selected frame file over the unframed picture. A frame that cannot be
    // read (a reader error, or no picture in the file) raises EImageError before the
    // preview changes.
    void ShowSelectedFrame();
    // Copies the files the user picks (AskFrameFiles) into the frames folder, never
    // over a file of the same name, and reads the list again.
    void AddFrames();
    // Runs a button's or the list's handler; what it raises is shown with ShowError.
    void Guarded(const std::function<void()>& handler);

    TBitmap32 picture_;
    TFramesList* framesList_ = nullptr;
    QToolButton* addButton_ = nullptr;
    QToolButton* removeButton_ = nullptr;
    TPreviewImage* preview_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};

} // namespace vz
