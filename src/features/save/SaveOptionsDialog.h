#pragma once

#include "imaging/core/Bitmap32.h"
#include "imaging/core/Picture.h"
#include "imaging/files/FormatKinds.h"
#include "imaging/files/OptionWriters.h"
#include "imaging/files/SaveOptions.h"

#include <QDialog>

#include <exception>
#include <functional>
#include <string>

class QButtonGroup;
class QCheckBox;
class QComboBox;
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
    // What writes the file in save mode; RunOptionWriter unless set.
    void SetWriter(TOptionWriter write) { write_ = std::move(write); }

    bool SaveMode() const { return saveMode_; }
    const std::string& FileName() const { return fileName_; }
    TWriteKind WriteKind() const { return writeKind_; }
    QPoint PreviewOffset() const { return offset_; }
    // The options collected from the page that is showing (ADA corrections applied
    // to the lists as well).
    TSaveOptions SaveOptions();
    // After a confirmed save mode: raises the writer's error, if there was one.
    void RethrowWriteError() const;

    // The controls, for driving the dialog unattended: the title above, the views
    // before and after the round trip, the pages and their controls.
    QLabel* TitleLabel() const { return titleLabel_; }
    TPreviewView* SourcePreview() const { return sourcePreview_; }
    TPreviewView* ResultPreview() const { return resultPreview_; }
    QTabWidget* Pages() const { return pages_; }
    QPushButton* SaveButton() const { return saveButton_; }
    QPushButton* CancelButton() const { return cancelButton_; }
    QCheckBox* AdaAlphaBox() const { return adaAlphaBox_; }
    QComboBox* AdaModelBox() const { return adaModelBox_; }
    QComboBox* AdaCodecBox() const { return adaCodecBox_; }
    QComboBox* AdaChannelSizeBox() const { return adaChannelSizeBox_; }
    QSpinBox* AdaJpegFactorSpin() const { return adaJpegFactorSpin_; }
    QSlider* AdaJpegFactorBar() const { return adaJpegFactorBar_; }
    QSpinBox* JpegFactorSpin() const { return jpegFactorSpin_; }
    QSlider* JpegFactorBar() const { return jpegFactorBar_; }
    QCheckBox* JpegProgressiveBox() const { return jpegProgressiveBox_; }
    QSpinBox* Jpeg2000FactorSpin() const { return jpeg2000FactorSpin_; }
    QSlider* Jpeg2000FactorBar() const { return jpeg2000FactorBar_; }
    QButtonGroup* TiffCompressionGroup() const { return tiffCompressionGroup_; }
    QCheckBox* TiffAlphaBox() const { return tiffAlphaBox_; }

    // Asked before a page change's new name replaces a file that exists (the save
    // dialog only confirmed the name it was given); replaceable so tests answer it.
    std::function<bool(const QString& fileName)> ConfirmReplace;

    // The page indexes of the write kinds.
    enum { kPageAda = 0, kPageJpeg = 1, kPageJpeg2000 = 2, kPageTiff = 3 };

public slots:
    // Confirms the dialog; in save mode it then writes the file (see RethrowWriteError).
    void accept() override;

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
    void ChangePage(int index);
    void StartPan(QPoint point);
    void EndPan(QPoint point);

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
    TOptionWriter write_ = RunOptionWriter;

    QLabel* titleLabel_ = nullptr;
    TPreviewView* sourcePreview_ = nullptr;
    TPreviewView* resultPreview_ = nullptr;
    QTabWidget* pages_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QCheckBox* adaAlphaBox_ = nullptr;
    QComboBox* adaModelBox_ = nullptr;
    QComboBox* adaCodecBox_ = nullptr;
    QComboBox* adaChannelSizeBox_ = nullptr;
    QSpinBox* adaJpegFactorSpin_ = nullptr;
    QSlider* adaJpegFactorBar_ = nullptr;
    QCheckBox* adaJpegProgressiveBox_ = nullptr;
    QSpinBox* jpegFactorSpin_ = nullptr;
    QSlider* jpegFactorBar_ = nullptr;
    QCheckBox* jpegProgressiveBox_ = nullptr;
    QSpinBox* jpeg2000FactorSpin_ = nullptr;
    QSlider* jpeg2000FactorBar_ = nullptr;
    QButtonGroup* tiffCompressionGroup_ = nullptr;
    QCheckBox* tiffAlphaBox_ = nullptr;
};

// The page, extension and title of a write kind with options; -1 / "" for others.
int PageOfWriteKind(TWriteKind kind);

// Asks for the options of `fileName` with a save-mode dialog over `parent` and lets
// it write the file; a writer's error is raised here. This is what TFormatDispatcher runs for
// the formats with options once the program has installed it. The result is the file
// written (a page change may have renamed it), empty when the user cancelled.
std::string ShowSaveOptionsDialog(const std::string& fileName, TWriteKind writeKind,
                                  const TPicture& picture, QWidget* parent,
                                  const TOptionWriter& write = RunOptionWriter);

} // namespace vz
