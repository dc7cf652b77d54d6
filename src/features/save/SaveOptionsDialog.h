#pragma once

#include "imaging/core/Bitmap32.h"
#include "imaging/core/Picture.h"
#include "imaging/files/FormatKinds.h"
#include "imaging/files/SaveOptions.h"

#include <QDialog>

#include <exception>
#include <functional>
#include <string>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QTabWidget;

namespace vz {

class TPreviewView;

// The save options dialog for the four formats with options (ADA, JPEG, JPEG 2000,
// TIFF). Every opening starts from the defaults. Callers set, in this order, the
// mode, the file name, the write kind and the picture, then show it modally.
// In save mode ("Save") confirming writes the picture to the file with the options
// of the page that is showing (a page change gives the file that page's extension);
// a writer's error is kept and raised again by RethrowWriteError. In options mode
// ("OK") confirming only collects the options, read with SaveOptions().
// A 205 x 161 window of the picture is shown before and after a round trip through
// the writer and reader in memory (ADA and JPEG; blank for JPEG 2000 and TIFF);
// dragging on either view moves the window.
class TSaveOptionsDialog : public QDialog {
    Q_OBJECT
public:
    explicit TSaveOptionsDialog(QWidget* parent = nullptr);

    void SetSaveMode(bool save);
    void SetFileName(const std::string& name);
    // Ada, Jpeg, Jpeg2000 and Tiff show their page; other kinds leave the page alone.
    void SetWriteKind(TWriteKind kind);
    void SetPicture(const TPicture& picture);

    bool SaveMode() const { return saveMode_; }
    const std::string& FileName() const { return fileName_; }
    TWriteKind WriteKind() const { return writeKind_; }
    QPoint PreviewOffset() const { return offset_; }
    // The options collected from the page that is showing (ADA corrections applied
    // to the lists as well).
    TSaveOptions SaveOptions();
    // After a confirmed save mode: raises the writer's error, if there was one.
    void RethrowWriteError() const;

    QLabel* TitleSave = nullptr;
    TPreviewView* SrcImg = nullptr;
    TPreviewView* DstImg = nullptr;
    QTabWidget* Pages = nullptr;
    QPushButton* BSave = nullptr;
    QPushButton* BCancel = nullptr;

    QCheckBox* ADA_Alpha = nullptr;
    QComboBox* ADA_Model = nullptr;
    QComboBox* ADA_Codec = nullptr;
    QComboBox* ADA_ChannelSize = nullptr;
    QSlider* ADA_JPEGFactor = nullptr;
    QSpinBox* ADA_JPEGFactorSpin = nullptr;
    QCheckBox* ADA_JPEGProgressive = nullptr;

    QSlider* JPEG_Factor = nullptr;
    QSpinBox* JPEG_FactorSpin = nullptr;
    QCheckBox* JPEG_Progressive = nullptr;

    QSlider* J2K_Factor = nullptr;
    QSpinBox* J2K_FactorSpin = nullptr;

    QGroupBox* TIFFCompression = nullptr;
    QButtonGroup* TIFFCompressionItems = nullptr; // ids 0..4 in the listed order
    QCheckBox* TIFF_Alpha = nullptr;

    // Asked before a page change's new name replaces a file that exists (the save
    // dialog only confirmed the name it was given); replaceable so tests answer it.
    std::function<bool(const QString& fileName)> ConfirmReplace;

    // The page indexes of the write kinds.
    enum { kPageAda = 0, kPageJpeg = 1, kPageJpeg2000 = 2, kPageTiff = 3 };

private:
    QWidget* CreateAdaPage();
    QWidget* CreateJpegPage();
    QWidget* CreateJpeg2000Page();
    QWidget* CreateTiffPage();
    void PairGauge(QSlider* gauge, QSpinBox* spin, int spinScale);

    void CollectOptions();
    void CollectAdaOptions();
    void RefreshTitle();
    void RefreshPreview();
    void PagesChange(int index);
    void PreviewMouseDown(QPoint point);
    void PreviewMouseUp(QPoint point);
    void BSaveClick();

    bool saveMode_ = true;
    std::string fileName_;
    std::string givenName_; // the name as handed in, already confirmed by the caller
    TWriteKind writeKind_ = TWriteKind::Ada;
    TPicture picture_;
    TBitmap32 picture32_;
    TBitmap32 work_;
    QPoint offset_;
    QPoint down_;
    TSaveOptions options_;
    bool spinDriving_ = false;
    std::exception_ptr writeError_;
};

// The page, extension and title of a write kind with options; -1 / "" for others.
int PageOfWriteKind(TWriteKind kind);

// Asks for the options of `fileName` with a save-mode dialog over `parent` and lets
// it write the file; a writer's error is raised here. This is what TFormatDispatcher runs for
// the formats with options once the program has installed it.
void ShowSaveOptionsDialog(const std::string& fileName, TWriteKind writeKind,
                           const TPicture& picture, QWidget* parent);

} // namespace vz
