#pragma once

#include "imaging/core/Bitmap32.h"
#include "imaging/files/RawImage.h"

#include <QDialog>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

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
// control change or a pan). Dirty() is set by every preview refresh and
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

    // The picture the wizard starts from ("This Image"), and its first source.
    // `profile` is the picture's colour profile (empty: sRGB); the previews show it
    // in the screen's colours.
    void InitFromImage(const TBitmap32& image, const std::vector<std::uint8_t>& profile = {});
    // An image delivered by the scanner becomes the source.
    void TakeScannedImage(const TBitmap32& image);

    const TBitmap32& Result() const { return result_; }
    const TBitmap32& Source() const { return source_; }
    // False once the source is a picture of no file (clipboard, scanner, raw import).
    bool SourceIsThisImage() const { return sourceIsThisImage_; }
    bool Dirty() const { return dirty_; }
    int PanX() const { return panX_; }
    int PanY() const { return panY_; }
    const QString& RawFile() const { return rawFile_; }
    // The shifted hue strip of the "Enhance" page, before stretching.
    const TBitmap32& ShiftedHues() const { return shiftedHues_; }

    // The program's messages and error display, the raw file dialog and the scanner;
    // replaceable so the wizard can be driven unattended. Without a scanner
    // acquisition "Acquire" says "Twain is not installed.".
    std::function<void(const QString& message)> ShowMessage;
    std::function<void(const QString& message)> ShowError;
    std::function<QString(const QString& filter)> AskOpenFileName;
    std::function<void(TTuningWizard& wizard)> AcquireImages;

    // The controls, for driving the wizard unattended.
    QLabel* BannerLabel() const { return bannerLabel_; }
    TPreviewImage* Preview() const { return preview_; }
    QStackedWidget* Pages() const { return pages_; }
    QPushButton* BackButton() const { return backButton_; }
    QPushButton* NextButton() const { return nextButton_; }
    QPushButton* CancelButton() const { return cancelButton_; }
    QComboBox* SourceBox() const { return sourceBox_; }
    QPushButton* AcquireButton() const { return acquireButton_; }
    QPushButton* OpenRawButton() const { return openRawButton_; }
    QCheckBox* RawFlipBox() const { return rawFlipBox_; }
    QButtonGroup* RawFormatGroup() const { return rawFormatGroup_; }
    QLineEdit* RawWidthEdit() const { return rawWidthEdit_; }
    QLineEdit* RawHeightEdit() const { return rawHeightEdit_; }
    QLineEdit* RawStartEdit() const { return rawStartEdit_; }
    QCheckBox* InvertBox() const { return invertBox_; }
    QSlider* GammaBar() const { return gammaBar_; }
    QLineEdit* GammaField() const { return gammaField_; }
    QRadioButton* EnhanceButton() const { return enhanceButton_; }
    QRadioButton* ManualButton() const { return manualButton_; }
    QWidget* HslPanel() const { return hslPanel_; }
    QSlider* HueBar() const { return hueBar_; }
    QSlider* SaturationBar() const { return saturationBar_; }
    QSlider* LightnessBar() const { return lightnessBar_; }
    QLabel* HueLabel() const { return hueLabel_; }
    QLabel* HueStripLabel() const { return hueStripLabel_; }
    QCheckBox* OptimizeBox() const { return optimizeBox_; }
    QCheckBox* RemoveNoiseBox() const { return removeNoiseBox_; }
    QCheckBox* AntialiasBox() const { return antialiasBox_; }
    QCheckBox* HorizontalBox() const { return horizontalBox_; }
    QButtonGroup* PhotoStyleGroup() const { return photoStyleGroup_; }
    QCheckBox* FullPreviewBox() const { return fullPreviewBox_; }

private:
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
    // Marks the page shown as changed and shows its preview.
    void RefreshPreview();
    // The crop of the result with the effect of the page shown, in the preview.
    void ShowPreview();
    using TPageOperation = std::function<void(TBitmap32&)>;
    // The effect of `page` with its controls as they are now, free of the dialog so
    // it can run on a worker thread; empty for pages without an effect.
    TPageOperation PageOperation(int page) const;
    // Applies the effect of `page` to `bitmap`, in place, and shows the Enhance
    // page's shifted hues.
    void ApplyPage(TBitmap32& bitmap, int page);
    // The result becomes `start` with `operations` applied; a large picture is worked
    // on behind a progress box. False when the user cancelled (the result unchanged).
    bool ApplyToResult(TBitmap32 start, const std::vector<TPageOperation>& operations);
    void ShowBanner();
    void GoNext();
    void GoBack();
    // A source other than "This Image" (clipboard, scanner, raw file) has no profile
    // and no file metadata.
    void SetSource(const TBitmap32& source, bool thisImage = false,
                   const std::vector<std::uint8_t>& profile = {});
    // The result becomes the source with the changed pages before `page` applied;
    // false when cancelled.
    bool RebuildResult(int page);
    void ShowHueStrip(QLabel* strip, const TBitmap32& hues);

    // --- handlers ---
    void ChooseSource(int index);
    void ControlChanged();
    void GammaChanged();
    void EnhanceModeChanged();
    void RemoveNoiseChanged();
    void StartPan(QPoint position);
    void EndPan(QPoint position);
    void Acquire();
    void OpenRawFile();
    void LoadRaw();

    TBitmap32 openedImage_;                   // the picture the wizard was opened on ("This Image")
    std::vector<std::uint8_t> openedProfile_; // its colour profile
    TBitmap32 source_;
    TBitmap32 result_;
    TRawImage raw_;
    QString rawFile_;
    int panX_ = 0, panY_ = 0;
    int downX_ = 0, downY_ = 0;
    bool dirty_ = false;
    bool sourceIsThisImage_ = true;
    std::array<bool, 9> changed_{}; // by page: refreshed while shown, or applied
    TBitmap32 hues_, shiftedHues_;

    QLabel* bannerLabel_ = nullptr;
    TPreviewImage* preview_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QPushButton* backButton_ = nullptr;
    QPushButton* nextButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QComboBox* sourceBox_ = nullptr;
    QPushButton* acquireButton_ = nullptr;
    QPushButton* openRawButton_ = nullptr;
    QCheckBox* rawFlipBox_ = nullptr;
    QButtonGroup* rawFormatGroup_ = nullptr;
    QLineEdit* rawWidthEdit_ = nullptr;
    QLineEdit* rawHeightEdit_ = nullptr;
    QLineEdit* rawStartEdit_ = nullptr;
    QCheckBox* invertBox_ = nullptr;
    QSlider* gammaBar_ = nullptr;
    QLineEdit* gammaField_ = nullptr;
    QLabel* gammaCurve_ = nullptr;
    QRadioButton* enhanceButton_ = nullptr;
    QRadioButton* manualButton_ = nullptr;
    QWidget* hslPanel_ = nullptr;
    QSlider* hueBar_ = nullptr;
    QSlider* saturationBar_ = nullptr;
    QSlider* lightnessBar_ = nullptr;
    QLabel* hueLabel_ = nullptr;
    QLabel* saturationLabel_ = nullptr;
    QLabel* lightnessLabel_ = nullptr;
    QLabel* hueStripLabel_ = nullptr;
    QLabel* shiftedHueStripLabel_ = nullptr;
    QCheckBox* optimizeBox_ = nullptr;
    QCheckBox* removeNoiseBox_ = nullptr;
    QCheckBox* antialiasBox_ = nullptr;
    QCheckBox* horizontalBox_ = nullptr;
    QButtonGroup* photoStyleGroup_ = nullptr;
    QCheckBox* fullPreviewBox_ = nullptr;
};

} // namespace vz
