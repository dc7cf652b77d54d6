#pragma once

#include "imaging/core/Bitmap32.h"
#include "imaging/effects/UserFilter.h"

#include <QColor>
#include <QDialog>

#include <functional>
#include <optional>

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
// The two Filters settings are read on creation and written by FormDestroy (which
// the opener calls before freeing the form) through the settings object given.
class TEffectBrowserDialog : public QDialog {
    Q_OBJECT
public:
    explicit TEffectBrowserDialog(TSettings* settings = nullptr, QWidget* parent = nullptr);
    ~TEffectBrowserDialog() override;

    // --- the form's controls ---
    QListWidget* EffectList = nullptr;
    QCheckBox* ApplyBox = nullptr;
    TPreviewImage* SrcImg = nullptr;
    TPreviewImage* DstImg = nullptr;
    QStackedWidget* Pages = nullptr;
    QPushButton* DefaultBtn = nullptr;
    QCheckBox* DefaultBox = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    // 0 "Brightness & Contrast"
    QSlider* BrightnessBar = nullptr;
    QSlider* ContrastBar = nullptr;
    // 1 "Color Transform"
    QCheckBox* InvertBox = nullptr;
    QCheckBox* SwapBox = nullptr;
    QCheckBox* GrayBox = nullptr;
    QCheckBox* PosterizeBox = nullptr;
    QCheckBox* SolarizeBox = nullptr;
    QSlider* PosterizeBar = nullptr;
    QSlider* SolarizeBar = nullptr;
    // 2 "Gamma Correction"
    QSlider* GammaBar = nullptr;
    QLineEdit* GammaLabel = nullptr;
    QLabel* GammaImage = nullptr;
    // 3 "Hue & Saturation"
    QSlider* HueBar = nullptr;
    QSlider* SaturationBar = nullptr;
    QSlider* LightnessBar = nullptr;
    // 4 "Red, Green, Blue"
    QSlider* RedBar = nullptr;
    QSlider* GreenBar = nullptr;
    QSlider* BlueBar = nullptr;
    // 6 "Glass Satin"
    TColorSwatch* TintColor = nullptr;
    QLineEdit* HTMLColor = nullptr;
    TPalettePicture* Palette = nullptr;
    // 7 "Antialiasing - Blur"
    QTabWidget* BlurPages = nullptr;
    QComboBox* AntialiasingBox = nullptr;
    QSlider* GaussianBar = nullptr;
    QDoubleSpinBox* GaussianSpin = nullptr;
    QSlider* SplitBar = nullptr;
    QSpinBox* SplitSpin = nullptr;
    // 8 "Despeckle - Remove Noise"
    QCheckBox* ValueEnabled = nullptr;
    QSlider* DespeckleBar = nullptr;
    QSpinBox* DespeckleSpin = nullptr;
    QLabel* MinLabel = nullptr;
    QLabel* MaxLabel = nullptr;
    QLabel* ValueLabel = nullptr;
    QCheckBox* FeaturesBox = nullptr;
    QCheckBox* AntialiasBox = nullptr;
    QCheckBox* HorizontalBox = nullptr;
    // 9, 11, 12, 13, 15: the kernel lists
    QComboBox* SharpenBox = nullptr;
    QComboBox* GlowBox = nullptr;
    QComboBox* EdgesBox = nullptr;
    QComboBox* EmbossBox = nullptr;
    QComboBox* VibrateBox = nullptr;
    // 10 "Film Grain"
    QRadioButton* MonoNoise = nullptr;
    QRadioButton* ColorNoise = nullptr;
    QSlider* NoiseBar = nullptr;
    // 14 "Mosaic - Pixelate"
    QSlider* MosaicBar = nullptr;
    // 16 "Resize"
    QSpinBox* WidthSpin = nullptr;
    QSpinBox* HeightSpin = nullptr;
    QCheckBox* LockBox = nullptr;
    QSpinBox* PWidthSpin = nullptr;
    QSpinBox* PHeightSpin = nullptr;
    QCheckBox* SynchronBox = nullptr;
    QComboBox* ResizeBox = nullptr;
    QPushButton* ResizeApply = nullptr;
    // 17 "Rotate"
    QButtonGroup* Degrees = nullptr;
    QDoubleSpinBox* AngleSpin = nullptr;
    TColorSwatch* ColorShape = nullptr;
    QCheckBox* TransparentBox = nullptr;
    QRadioButton* LeftBtn = nullptr;
    QRadioButton* RightBtn = nullptr;

    // --- operations ---
    void InitFromImage(const TBitmap32& image);
    // Selects list item `index` without committing and shows its page as the
    // current effect (how the opener starts the browser on an effect).
    void SelectEffect(int index);
    // Runs effect EffectIndex() with the current control values on `bitmap`.
    void RunEffect(TBitmap32& bitmap);
    void RefreshPreview();
    void ShowEffectPage(bool makeCurrent);
    void CommitEffect(bool force);
    // The Resize page's "Apply": the working image resized to the pixel fields.
    void ResizeWorking(TBitmap32& bitmap);
    // Writes "Change && Apply" and "Sliders" back to the settings.
    void FormDestroy();

    const TBitmap32& Result() const { return fResult_; }
    const TBitmap32& StartImage() const { return fStartImage_; }
    int EffectIndex() const { return fEffectIndex_; }
    int PanX() const { return fPanX_; }
    int PanY() const { return fPanY_; }
    double Aspect() const { return fAspect_; }
    // The tint colour as a platform colour value, -1 until one was chosen.
    int TintColorValue() const { return fTintColor_; }

    // The colour dialog and the error display; replaceable so the dialog can be
    // driven unattended.
    std::function<std::optional<QColor>(const QColor& initial)> AskColor;
    std::function<void(const QString& message)> ShowError;

signals:
    // A commit on the whole working image is running (the wait caption and cursor
    // are shown).
    void Committing();

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    void FormCreate();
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

    // Runs `work`; an error is shown instead of escaping into the event loop.
    void Guarded(const std::function<void()>& work);

    // --- event handlers ---
    void EffectListClick();
    void OKClick();
    void DefaultClick();
    void Check();
    void ImgMouseDown(QPoint position);
    void ImgMouseUp(QPoint position);
    void FormMouseWheelDown();
    void FormMouseWheelUp();
    void GammaBarChange();
    void ValueEnabledClick();
    void DespeckleBarChange();
    void DespeckleSpinChange();
    void GaussianBarChange();
    void GaussianSpinChange();
    void SplitBarChange();
    void SplitSpinChange();
    void ColorShapeMouseUp(TColorSwatch* swatch);
    void PaletteMouseEnter();
    void PaletteMouseMove(QPoint position);
    void PaletteMouseDown(Qt::MouseButton button, QPoint position);
    void HTMLColorChange();
    void HTMLColorKeyUp();
    void WidthSpinChange();
    void HeightSpinChange();
    void PWidthSpinChange();
    void PHeightSpinChange();
    void ResizeApplyClick();
    void AngleSpinChange();

    bool eventFilter(QObject* watched, QEvent* event) override;

    TSettings* settings_;
    TBitmap32 fStartImage_;
    TBitmap32 fResult_;
    TUserFilter fFilter_;
    int fEffectIndex_ = 0;
    int fPanX_ = 0, fPanY_ = 0;
    int fDownX_ = 0, fDownY_ = 0;
    double fAspect_ = 0;
    int fTintColor_ = -1;
    bool picking_ = false; // the palette's cross cursor is shown
    // The pixel field whose change started the exchange of linked values (0 none,
    // 1 width, 2 height); the exchange does not write back into it.
    int linkSource_ = 0;
};

} // namespace vz
