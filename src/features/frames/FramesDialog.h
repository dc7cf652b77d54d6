#pragma once

#include "imaging/core/Bitmap32.h"

#include <QDialog>

#include <functional>

class QLabel;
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

    // --- controls ---
    QWidget* InfoPanel = nullptr;
    QLabel* InfoLabel = nullptr;
    QLabel* UltraPanel2 = nullptr;
    TFramesList* Frames = nullptr;
    QToolButton* AddFrame = nullptr;
    QToolButton* RemoveFrame = nullptr;
    QLabel* UltraPanel1 = nullptr;
    TPreviewImage* Image = nullptr;
    QPushButton* OK = nullptr;
    QPushButton* Cancel = nullptr;

    // The working picture becomes a copy of `bitmap`, and the preview shows it.
    void SetPicture(const TBitmap32& bitmap);
    const TBitmap32& Picture() const { return picture_; }
    // The composite the preview holds, at the picture's full size.
    const TBitmap32& Preview() const;

    // --- handlers ---
    // Lays the selected frame file over the unframed picture. A frame that cannot be
    // read (a reader error, or no picture in the file) raises EImageError before the
    // preview changes; the dialog's buttons and list show it with ShowError.
    void FramesClick();
    // Copies the files the user picks (AskFrameFiles) into the frames folder, never
    // over a file of the same name, and reads the list again.
    void AddFrameClick();
    // Moves the selected frame files to the trash after asking (the list's Ask).
    void RemoveFrameClick();
    // The working picture becomes the preview's composite.
    void OKClick();

    // The dialogs of the handlers; replaceable so that they can run unattended.
    std::function<QStringList()> AskFrameFiles;
    std::function<void(const QString& message)> ShowError;

private:
    void BuildForm();
    void FormCreate(const QString& framesFolder);

    TBitmap32 picture_;
};

} // namespace vz
