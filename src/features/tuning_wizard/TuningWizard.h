#pragma once

#include "imaging/core/Bitmap32.h"
#include "imaging/files/RawImage.h"

#include <QDialog>

#include <array>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QStackedWidget;

namespace vz {

class TPreviewImage;

// The Tuning Wizard: a fixed chain of pages - the source (this image, a scanner, a
// raw file or the clipboard), "Negative", "Gamma", "Enhance", "Remove Noise",
// "Output" and a last "Preview" - each showing its effect live on a crop of the
// result. Result() is what the caller takes when the dialog is accepted ("Finish").
//
// A page counts as changed once its preview was refreshed while it was shown (a
// control change or a pan). Dirty() (FDirty) is set by every preview refresh and
// cleared when "&Next >" leaves a page; a page left while dirty or changed is applied
// to the result. So on page p the result is the source with the changed pages before
// p applied, each with its controls as last shown: "< &Back" rebuilds it that way for
// the page it returns to, so pages passed again are never lost, and a page left
// untouched adds nothing.
class TTuningWizard : public QDialog {
    Q_OBJECT
public:
    explicit TTuningWizard(QWidget* parent = nullptr);
    ~TTuningWizard() override;

    // --- the form's controls ---
    QLabel* InfoLabel = nullptr;
    TPreviewImage* Image = nullptr;
    QStackedWidget* Pages = nullptr;
    QPushButton* BackBtn = nullptr;
    QPushButton* NextBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    // 0 "Default"
    QComboBox* SrcBox = nullptr;
    // 1 "Scanner (TWAIN)"
    QPushButton* AcquireBtn = nullptr;
    // 2 "RAW Import"
    QPushButton* Button2 = nullptr; // "Open"
    QCheckBox* FlipBox = nullptr;
    QButtonGroup* RawGroup = nullptr; // "Format": Gray, RGB, BGR, CMY, CMYK
    QLineEdit* RawWidth = nullptr;
    QLineEdit* RawHeight = nullptr;
    QLineEdit* RawStart = nullptr;
    // 3 "Negative"
    QCheckBox* InvertBox = nullptr;
    // 4 "Gamma"
    QSlider* GammaBar = nullptr;
    QLineEdit* GammaLabel = nullptr;
    QLabel* GammaImage = nullptr;
    // 5 "Enhance"
    QRadioButton* EnhanceBtn = nullptr;
    QRadioButton* ManualBtn = nullptr;
    QWidget* HSLPanel = nullptr;
    QSlider* HueBar = nullptr;
    QSlider* SaturationBar = nullptr;
    QSlider* LightnessBar = nullptr;
    QLabel* HueLabel = nullptr;
    QLabel* SaturationLabel = nullptr;
    QLabel* LightnessLabel = nullptr;
    QLabel* HSL1 = nullptr;
    QLabel* HSL2 = nullptr;
    // 6 "Remove Noise"
    QCheckBox* OptimizeBox = nullptr;
    QCheckBox* RemoveNoiseBox = nullptr;
    QCheckBox* AntialiasBox = nullptr;
    QCheckBox* HorizontalBox = nullptr;
    // 7 "Output"
    QButtonGroup* PhotoStyle = nullptr; // "Normal - Coloured", "Gray Scale", "Classic Look"
    // 8 "Preview"
    QCheckBox* FullPreviewBox = nullptr;

    // --- operations ---
    void InitFromImage(const TBitmap32& image);
    void RefreshPreview();
    // Applies the effect of `page` to `bitmap`, in place.
    void ApplyPage(TBitmap32& bitmap, int page);
    void UpdateInfoLabel();
    void NextClick();
    void BackClick();
    // An image delivered by the scanner becomes the source.
    void TwainTwainAcquire(const TBitmap32& image);

    const TBitmap32& Result() const { return fResult_; }
    const TBitmap32& Source() const { return fSource_; }
    bool Dirty() const { return fDirty_; }
    int PanX() const { return fPanX_; }
    int PanY() const { return fPanY_; }
    const QString& RawFile() const { return fRawFile_; }
    // The shifted hue strip of the "Enhance" page, before stretching.
    const TBitmap32& ShiftedHues() const { return hsl2_; }

    // The program's messages and error display, the raw file dialog and the scanner;
    // replaceable so the wizard can be driven unattended. Without a scanner
    // acquisition "Acquire" says "Twain is not installed.".
    std::function<void(const QString& message)> ShowMessage;
    std::function<void(const QString& message)> ShowError;
    std::function<QString(const QString& filter)> AskOpenFileName;
    std::function<void(TTuningWizard& wizard)> AcquireImages;

private:
    void FormCreate();
    void BuildForm();
    QWidget* BuildPage(int index);
    QWidget* BuildSourcePage();
    QWidget* BuildScannerPage();
    QWidget* BuildRawPage();
    QWidget* BuildNegativePage();
    QWidget* BuildGammaPage();
    QWidget* BuildEnhancePage();
    QWidget* BuildNoisePage();
    QWidget* BuildOutputPage();
    QWidget* BuildPreviewPage();

    void Guarded(const std::function<void()>& work);
    // The crop of the result with the effect of the page shown, in the preview.
    void ShowPreview();
    void SetSource(const TBitmap32& source);
    // The result becomes the source with the changed pages before `page` applied.
    void RebuildResult(int page);
    void ShowHueStrip(QLabel* strip, const TBitmap32& hues);

    // --- event handlers ---
    void SrcBoxChange(int index);
    void EffectClick();
    void GammaBarChange();
    void Enhance();
    void RemoveNoiseBoxClick();
    void ImageMouseDown(QPoint position);
    void ImageMouseUp(QPoint position);
    void AcquireBtnClick();
    void Button2Click();
    void RawGroupClick();

    TBitmap32 fImage_; // the picture the wizard was opened on ("This Image")
    TBitmap32 fSource_;
    TBitmap32 fResult_;
    TRawImage fRaw_;
    QString fRawFile_;
    int fPanX_ = 0, fPanY_ = 0;
    int fDownX_ = 0, fDownY_ = 0;
    bool fDirty_ = false;
    std::array<bool, 9> fChanged_{}; // by page: refreshed while shown, or applied
    TBitmap32 hsl1_, hsl2_;
};

} // namespace vz
