#pragma once

#include "imaging/core/Bitmap32.h"
#include "imaging/effects/UserFilter.h"

#include <QColor>
#include <QDialog>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QStackedWidget;
class QTabWidget;

namespace vz {

class TColorSwatch;
class TPalettePicture;
class TPreviewImage;
class TSettings;

// The Effect Browser: the user picks one of 18 effects, sets its controls and
// watches it applied to a crop of the working image the size of the preview (left
// before, right after). The working image starts as a copy of the image given to
// InitFromImage and changes only by a commit (always on "OK", on a list click only
// while "Change && Apply" is checked), the Resize page's "Apply" and "Default";
// Result() is what the caller takes when the dialog is accepted. Every effect is a
// call of the effects library on the crop or on the whole working image.
//
// The two Filters settings are read on creation and written through the settings
// object given whenever the browser closes; a write that fails is shown with
// ShowError.
class TEffectBrowserDialog : public QDialog {
    Q_OBJECT
public:
    explicit TEffectBrowserDialog(TSettings* settings = nullptr, QWidget* parent = nullptr);
    ~TEffectBrowserDialog() override;

    // `profile` is the picture's colour profile (empty: sRGB); the previews show it
    // in the screen's colours.
    void InitFromImage(const TBitmap32& image, const std::vector<std::uint8_t>& profile = {});
    // Selects list item `index` without committing and shows its page as the
    // current effect (how the opener starts the browser on an effect).
    void SelectEffect(int index);

    const TBitmap32& Result() const { return result_; }
    const TBitmap32& StartImage() const { return startImage_; }
    int EffectIndex() const { return effectIndex_; }
    int PanX() const { return panX_; }
    int PanY() const { return panY_; }
    double Aspect() const { return aspect_; }
    // The tint colour as a platform colour value, -1 until one was chosen.
    int TintColorValue() const { return tintColor_; }

    // The colour dialog and the error display; replaceable so the dialog can be
    // driven unattended.
    std::function<std::optional<QColor>(const QColor& initial)> AskColor;
    std::function<void(const QString& message)> ShowError;

    // The controls, for driving the browser unattended.
    QListWidget* EffectList() const { return effectList_; }
    QCheckBox* ChangeAndApplyBox() const { return changeAndApplyBox_; }
    TPreviewImage* SourcePreview() const { return sourcePreview_; }
    TPreviewImage* ResultPreview() const { return resultPreview_; }
    QStackedWidget* Pages() const { return pages_; }
    QPushButton* DefaultButton() const { return defaultButton_; }
    QCheckBox* ResetSlidersBox() const { return resetSlidersBox_; }
    QPushButton* OkButton() const { return okButton_; }
    QPushButton* CancelButton() const { return cancelButton_; }
    // 0 "Brightness & Contrast"
    QSlider* BrightnessBar() const { return brightnessBar_; }
    QSlider* ContrastBar() const { return contrastBar_; }
    // 1 "Color Transform"
    QCheckBox* InvertBox() const { return invertBox_; }
    QCheckBox* SwapBox() const { return swapBox_; }
    QCheckBox* GrayBox() const { return grayBox_; }
    QCheckBox* PosterizeBox() const { return posterizeBox_; }
    QSlider* PosterizeBar() const { return posterizeBar_; }
    QSlider* SolarizeBar() const { return solarizeBar_; }
    // 2 "Gamma Correction"
    QSlider* GammaBar() const { return gammaBar_; }
    QLineEdit* GammaField() const { return gammaField_; }
    QLabel* GammaCurveLabel() const { return gammaCurveLabel_; }
    // 3 "Hue & Saturation"
    QSlider* HueBar() const { return hueBar_; }
    QSlider* SaturationBar() const { return saturationBar_; }
    QSlider* LightnessBar() const { return lightnessBar_; }
    // 4 "Red, Green, Blue"
    QSlider* RedBar() const { return redBar_; }
    QSlider* BlueBar() const { return blueBar_; }
    // 6 "Glass Satin"
    TColorSwatch* TintSwatch() const { return tintSwatch_; }
    QLineEdit* HtmlColorEdit() const { return htmlColorEdit_; }
    TPalettePicture* ColorPalette() const { return colorPalette_; }
    // 7 "Antialiasing - Blur"
    QTabWidget* BlurPages() const { return blurPages_; }
    QComboBox* AntialiasingBox() const { return antialiasingBox_; }
    QSlider* GaussianBar() const { return gaussianBar_; }
    QDoubleSpinBox* GaussianSpin() const { return gaussianSpin_; }
    QSlider* SplitBar() const { return splitBar_; }
    QSpinBox* SplitSpin() const { return splitSpin_; }
    // 8 "Despeckle - Remove Noise"
    QCheckBox* DespeckleValueBox() const { return despeckleValueBox_; }
    QSlider* DespeckleBar() const { return despeckleBar_; }
    QSpinBox* DespeckleSpin() const { return despeckleSpin_; }
    QLabel* DespeckleMinLabel() const { return despeckleMinLabel_; }
    QLabel* DespeckleMaxLabel() const { return despeckleMaxLabel_; }
    QLabel* DespeckleValueLabel() const { return despeckleValueLabel_; }
    QCheckBox* FeaturesBox() const { return featuresBox_; }
    QCheckBox* AntialiasBox() const { return antialiasBox_; }
    QCheckBox* HorizontalBox() const { return horizontalBox_; }
    // 9, 11, 12, 13, 15: the kernel lists
    QComboBox* GlowBox() const { return glowBox_; }
    QComboBox* EdgesBox() const { return edgesBox_; }
    QComboBox* EmbossBox() const { return embossBox_; }
    QComboBox* VibrateBox() const { return vibrateBox_; }
    // 10 "Film Grain"
    QRadioButton* ColorNoiseButton() const { return colorNoiseButton_; }
    QSlider* NoiseBar() const { return noiseBar_; }
    // 14 "Mosaic - Pixelate"
    QSlider* MosaicBar() const { return mosaicBar_; }
    // 16 "Resize"
    QSpinBox* WidthSpin() const { return widthSpin_; }
    QSpinBox* HeightSpin() const { return heightSpin_; }
    QCheckBox* LockAspectBox() const { return lockAspectBox_; }
    QSpinBox* PercentWidthSpin() const { return percentWidthSpin_; }
    QSpinBox* PercentHeightSpin() const { return percentHeightSpin_; }
    QCheckBox* SynchronBox() const { return synchronBox_; }
    QComboBox* ResizeFilterBox() const { return resizeFilterBox_; }
    QPushButton* ResizeApplyButton() const { return resizeApplyButton_; }
    // 17 "Rotate"
    QButtonGroup* RotationGroup() const { return rotationGroup_; }
    QDoubleSpinBox* AngleSpin() const { return angleSpin_; }
    TColorSwatch* BackgroundSwatch() const { return backgroundSwatch_; }
    QCheckBox* TransparentBox() const { return transparentBox_; }
    QRadioButton* LeftButton() const { return leftButton_; }

public slots:
    // "OK": commits the current effect on the whole working image, then closes.
    void accept() override;
    void done(int result) override;

signals:
    // A commit on the whole working image is running (the wait caption and cursor
    // are shown).
    void Committing();

protected:
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ReadSettings();
    // Writes "Change && Apply" and "Sliders" back to the settings.
    void WriteSettings();
    void BuildForm();
    QWidget* BuildPage(int index);
    QWidget* BuildContrastPage();
    QWidget* BuildColorTransformPage();
    QWidget* BuildGammaPage();
    QWidget* BuildHslPage();
    QWidget* BuildRgbPage();
    QWidget* BuildTintPage();
    QWidget* BuildBlurPage();
    QWidget* BuildDespecklePage();
    QWidget* BuildNoisePage();
    QWidget* BuildMosaicPage();
    QWidget* BuildResizePage();
    QWidget* BuildRotatePage();
    QWidget* BuildListPage(QComboBox*& box, const char* name, int list);
    QSlider* Bar(const char* name, int min, int max, int position);
    QCheckBox* Box(const char* name, const QString& text);

    // Runs effect EffectIndex() with the current control values on `bitmap`.
    void RunEffect(TBitmap32& bitmap);
    // The current effect with its control values, to run on any thread.
    using TOperation = std::function<void(TBitmap32&)>;
    TOperation EffectOperation() const;
    void RefreshPreview();
    void ShowEffectPage(bool makeCurrent);
    // False when the user cancelled the commit of a large picture.
    bool CommitEffect(bool force);
    // The Resize page's "Apply": `bitmap` resized to the pixel fields.
    void ResizeToFields(TBitmap32& bitmap);
    // Runs `work`; an error is shown instead of escaping into the event loop.
    void Guarded(const std::function<void()>& work);

    // --- handlers ---
    void EffectChosen();
    void RestoreDefaults();
    void ControlChanged();
    void StartPan(QPoint position);
    void EndPan(QPoint position);
    void ZoomPreviewsOut();
    void ZoomPreviewsIn();
    void GammaChanged();
    void DespeckleOptionsChanged();
    void DespeckleBarChange();
    void DespeckleSpinChange();
    void GaussianBarChange();
    void GaussianSpinChange();
    void SplitBarChange();
    void SplitSpinChange();
    void ChooseColor(TColorSwatch* swatch);
    void StartPicking();
    void PickAt(QPoint position);
    void PaletteClicked(Qt::MouseButton button, QPoint position);
    void HtmlColorTyped();
    void TakeHtmlColor();
    void WidthSpinChange();
    void HeightSpinChange();
    void PercentWidthSpinChange();
    void PercentHeightSpinChange();
    void ApplyResize();
    void AngleSpinChange();

    TSettings* settings_;
    TBitmap32 startImage_;
    TBitmap32 result_;
    TUserFilter filter_;
    int effectIndex_ = 0;
    int panX_ = 0, panY_ = 0;
    int downX_ = 0, downY_ = 0;
    double aspect_ = 0;
    int tintColor_ = -1;
    bool picking_ = false; // the palette's cross cursor is shown
    // The pixel field whose change started the exchange of linked values (0 none,
    // 1 width, 2 height); the exchange does not write back into it.
    int linkSource_ = 0;

    // The controls.
    QListWidget* effectList_ = nullptr;
    QCheckBox* changeAndApplyBox_ = nullptr;
    TPreviewImage* sourcePreview_ = nullptr;
    TPreviewImage* resultPreview_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QPushButton* defaultButton_ = nullptr;
    QCheckBox* resetSlidersBox_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    // 0 "Brightness & Contrast"
    QSlider* brightnessBar_ = nullptr;
    QSlider* contrastBar_ = nullptr;
    // 1 "Color Transform"
    QCheckBox* invertBox_ = nullptr;
    QCheckBox* swapBox_ = nullptr;
    QCheckBox* grayBox_ = nullptr;
    QCheckBox* posterizeBox_ = nullptr;
    QCheckBox* solarizeBox_ = nullptr;
    QSlider* posterizeBar_ = nullptr;
    QSlider* solarizeBar_ = nullptr;
    // 2 "Gamma Correction"
    QSlider* gammaBar_ = nullptr;
    QLineEdit* gammaField_ = nullptr;
    QLabel* gammaCurveLabel_ = nullptr;
    // 3 "Hue & Saturation"
    QSlider* hueBar_ = nullptr;
    QSlider* saturationBar_ = nullptr;
    QSlider* lightnessBar_ = nullptr;
    // 4 "Red, Green, Blue"
    QSlider* redBar_ = nullptr;
    QSlider* greenBar_ = nullptr;
    QSlider* blueBar_ = nullptr;
    // 6 "Glass Satin"
    TColorSwatch* tintSwatch_ = nullptr;
    QLineEdit* htmlColorEdit_ = nullptr;
    TPalettePicture* colorPalette_ = nullptr;
    // 7 "Antialiasing - Blur"
    QTabWidget* blurPages_ = nullptr;
    QComboBox* antialiasingBox_ = nullptr;
    QSlider* gaussianBar_ = nullptr;
    QDoubleSpinBox* gaussianSpin_ = nullptr;
    QSlider* splitBar_ = nullptr;
    QSpinBox* splitSpin_ = nullptr;
    // 8 "Despeckle - Remove Noise"
    QCheckBox* despeckleValueBox_ = nullptr;
    QSlider* despeckleBar_ = nullptr;
    QSpinBox* despeckleSpin_ = nullptr;
    QLabel* despeckleMinLabel_ = nullptr;
    QLabel* despeckleMaxLabel_ = nullptr;
    QLabel* despeckleValueLabel_ = nullptr;
    QCheckBox* featuresBox_ = nullptr;
    QCheckBox* antialiasBox_ = nullptr;
    QCheckBox* horizontalBox_ = nullptr;
    // 9, 11, 12, 13, 15: the kernel lists
    QComboBox* sharpenBox_ = nullptr;
    QComboBox* glowBox_ = nullptr;
    QComboBox* edgesBox_ = nullptr;
    QComboBox* embossBox_ = nullptr;
    QComboBox* vibrateBox_ = nullptr;
    // 10 "Film Grain"
    QRadioButton* monoNoiseButton_ = nullptr;
    QRadioButton* colorNoiseButton_ = nullptr;
    QSlider* noiseBar_ = nullptr;
    // 14 "Mosaic - Pixelate"
    QSlider* mosaicBar_ = nullptr;
    // 16 "Resize"
    QSpinBox* widthSpin_ = nullptr;
    QSpinBox* heightSpin_ = nullptr;
    QCheckBox* lockAspectBox_ = nullptr;
    QSpinBox* percentWidthSpin_ = nullptr;
    QSpinBox* percentHeightSpin_ = nullptr;
    QCheckBox* synchronBox_ = nullptr;
    QComboBox* resizeFilterBox_ = nullptr;
    QPushButton* resizeApplyButton_ = nullptr;
    // 17 "Rotate"
    QButtonGroup* rotationGroup_ = nullptr;
    QDoubleSpinBox* angleSpin_ = nullptr;
    TColorSwatch* backgroundSwatch_ = nullptr;
    QCheckBox* transparentBox_ = nullptr;
    QRadioButton* leftButton_ = nullptr;
    QRadioButton* rightButton_ = nullptr;
};

} // namespace vz
