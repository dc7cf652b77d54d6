/*
 * A modal browser that applies one effect at a time to a working copy of a picture. InitFromImage
 * stores the start image and makes it the working result. Every control calls ControlChanged,
 * which crops the result into the previews and runs EffectOperation on a copy of the crop.
 * EffectOperation reads the current page's controls into a self-contained closure. CommitEffect
 * runs that closure on a copy of the whole result, through RunWithProgress for large pictures,
 * when the effect is changed with Change & Apply checked or when OK is pressed. Handler errors go
 * through Guarded to the ShowError hook.
 */
#include "features/effect_browser/EffectBrowserDialog.h"

#include "imaging/core/PixelMath.h"
#include "imaging/effects/EffectCatalog.h"
#include "imaging/effects/EffectRecipes.h"
#include "imaging/effects/NeighbourFilters.h"
#include "imaging/effects/Resampler.h"
#include "imaging/effects/Rotate.h"
#include "imaging/effects/TentBlur.h"
#include "settings/Settings.h"
#include "widgets/ColorSwatch.h"
#include "widgets/DialogControls.h"
#include "widgets/PalettePicture.h"
#include "widgets/PreviewCrop.h"
#include "widgets/PreviewImage.h"
#include "widgets/ProgressRun.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <memory>
#include <span>
#include <stdexcept>

namespace vz {

namespace {

// The fixed size of both previews; RefreshPreview crops the working picture to exactly this size.
constexpr int kPreviewWidth = 226;
constexpr int kPreviewHeight = 186;
constexpr int kPaletteSize = 114;
// Each wheel notch changes the preview scale by 0.2; zooming out stops before the scale would
// reach 0.01 or less.
constexpr double kWheelStep = 0.2;
constexpr double kSmallestScale = 0.01;
constexpr TColor32 kPreviewFill = 0x00FFFFFF;

const QString kCaption = QStringLiteral("Effect Browser");
const QString kWaitCaption = QStringLiteral("Effect Browser - Please wait...");
const QString kCommitProgress = QStringLiteral("Applying the effect to the picture...");

// What an item of a kernel list runs.
enum class TKernelKind { Kernel3, Kernel5, EmbossClassic };
// One entry of a kernel combo box: its text, how it runs, and Number, the kernel number passed to
// Load3x3 or Load5x5. Number is not read for EmbossClassic.
struct TKernelItem {
    const char* Text;
    TKernelKind Kind;
    int Number;
};
// The entries of one combo box and the index it selects when its page is built.
struct TKernelList {
    std::span<const TKernelItem> Items;
    int Default;
};

constexpr TKernelItem kAntialiasItems[] = {
    {"Average (3x3)", TKernelKind::Kernel3, 21},
    {"Blur Softly (3x3)", TKernelKind::Kernel3, 22},
    {"Classic Blur (3x3)", TKernelKind::Kernel3, 7},
    {"Blur More (5x5)", TKernelKind::Kernel5, 5},
    {"Soften (3x3)", TKernelKind::Kernel3, 6},
    {"Soften More (5x5)", TKernelKind::Kernel5, 0},
};
constexpr TKernelItem kSharpenItems[] = {
    {"Sharpen Less (3x3)", TKernelKind::Kernel3, 18},
    {"Sharpen Classic (3x3)", TKernelKind::Kernel3, 3},
    {"Sharpen More (3x3)", TKernelKind::Kernel3, 19},
    {"Sharpen Directional (3x3)", TKernelKind::Kernel3, 20},
};
constexpr TKernelItem kGlowItems[] = {
    {"Glow (5x5)", TKernelKind::Kernel5, 1},
    {"Double Vision (5x5)", TKernelKind::Kernel5, 2},
};
constexpr TKernelItem kEdgeItems[] = {
    {"Edge Enhance (3x3)", TKernelKind::Kernel3, 4},
    {"Hipass (3x3)", TKernelKind::Kernel3, 1},
    {"HP3 (3x3)", TKernelKind::Kernel3, 10},
    {"Find Edges TB (3x3)", TKernelKind::Kernel3, 2},
    {"Find Edges BT (3x3)", TKernelKind::Kernel3, 11},
    {"Sobel Hor. (3x3)", TKernelKind::Kernel3, 12},
    {"Sobel Vert. (3x3)", TKernelKind::Kernel3, 13},
    {"Previt Hor. (3x3)", TKernelKind::Kernel3, 14},
    {"Previt Vert. (3x3)", TKernelKind::Kernel3, 15},
    {"Laplace Classic (3x3)", TKernelKind::Kernel3, 0},
    {"Laplace Origin (3x3)", TKernelKind::Kernel3, 16},
    {"LAP 1 (3x3)", TKernelKind::Kernel3, 8},
    {"LAP 4 (3x3)", TKernelKind::Kernel3, 9},
};
constexpr TKernelItem kEmbossItems[] = {
    {"Emboss Classic", TKernelKind::EmbossClassic, 0},
    {"Emboss Color (3x3)", TKernelKind::Kernel3, 5},
};
constexpr TKernelItem kVibrateItems[] = {
    {"Vibrate Less (5x5)", TKernelKind::Kernel5, 4},
    {"Vibrate Classic (5x5)", TKernelKind::Kernel5, 3},
};

// Indices into kKernelLists, so their order must match that array's initialiser.
enum TList { AntialiasList, SharpenList, GlowList, EdgesList, EmbossList, VibrateList };
const TKernelList kKernelLists[] = {
    {kAntialiasItems, 2}, {kSharpenItems, 1}, {kGlowItems, 1},
    {kEdgeItems, 0},      {kEmbossItems, 0},  {kVibrateItems, 1},
};

// A combo-box index of this list goes to ResizeFilterAt, and ResizeToFields clamps it to 0..4; the
// default index selects Lanczos.
const char* const kResizeFilters[] = {"Nearest", "Linear", "Spline", "Lanczos", "Mitchell"};
constexpr int kDefaultResizeFilter = 3;

// This order gives the button ids 0 to 5 of the rotation group, which EffectOperation casts to
// TRotateKind.
const char* const kDegrees[] = {"Free Rotate", "Rotate 90°",      "Rotate 180°",
                                "Rotate 270°", "Flip Horizontal", "Flip Vertical"};

// A number for a pixel or percentage field: rounded half to even, kept within the
// field's range (0 and up).
int FieldValue(double value) {
    // For example 2.5 rounds to 2 and 3.5 to 4; a negative result becomes 0, and one beyond
    // INT_MAX becomes INT_MAX.
    return static_cast<int>(std::clamp<long long>(RoundHalfEven(value), 0, INT_MAX));
}

// Sets a field without running its handler; a value set this way is valid.
template <typename Field, typename Value> void SetQuietly(Field* field, Value value) {
    {
        // The blocker ends at the inner brace, so only setValue is silent and the empty-mark
        // update below still runs.
        const QSignalBlocker blocker(field);
        field->setValue(value);
    }
    // The blocked setValue may have replaced an empty text, so the mark is refreshed here.
    MarkEmptyField(field);
}

// Marks the field light red while its text is empty. Typed valid numbers reach the
// field's own handler through its valueChanged signal.
void WatchEmpty(QAbstractSpinBox* field) {
    // An empty text gives no valueChanged, so the inner line edit's textChanged is watched to mark
    // the field while it is empty.
    if (auto* edit = field->findChild<QLineEdit*>())
        QObject::connect(edit, &QLineEdit::textChanged, field, [field] { MarkEmptyField(field); });
}

// The hourglass and the waiting caption for the length of a commit.
class TWaitCaption {
public:
    // Scoped: the constructor sets the cursor and caption, and the destructor restores them even
    // when the work throws, so each setOverrideCursor is matched by one restoreOverrideCursor.
    explicit TWaitCaption(QWidget& form) : form_(form) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        form_.setWindowTitle(kWaitCaption);
    }
    ~TWaitCaption() {
        form_.setWindowTitle(kCaption);
        QApplication::restoreOverrideCursor();
    }
    TWaitCaption(const TWaitCaption&) = delete;
    TWaitCaption& operator=(const TWaitCaption&) = delete;

private:
    QWidget& form_;
};

// Marks which pixel field started the exchange of linked values.
class TLinkScope {
public:
    // Only a scope opened while the source is 0 records its field and resets it on exit. Scopes
    // opened by the handlers it triggers find the source already set and leave it alone. For
    // example, typing a width opens scope 1; the height it sets runs HeightSpinChange, whose scope
    // sees 1 and does not write the width back.
    TLinkScope(int& source, int field) : source_(source), owner_(source == 0) {
        if (owner_) source_ = field;
    }
    ~TLinkScope() {
        if (owner_) source_ = 0;
    }
    TLinkScope(const TLinkScope&) = delete;
    TLinkScope& operator=(const TLinkScope&) = delete;

private:
    int& source_;
    bool owner_;
};

// A hexadecimal pair of "HTML Value:"; the conversion error names the text.
int HexByte(const QString& digits) {
    // Exactly two characters, each 0-9, A-F or a-f, are accepted; anything else, such as "G1" or
    // "1", throws with the text in the message.
    bool ok = digits.size() == 2;
    for (QChar c : digits)
        ok = ok &&
             ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f'));
    if (!ok)
        throw std::invalid_argument("'" + digits.toStdString() + "' is not a valid integer value");
    return digits.toInt(nullptr, 16);
}

QLabel* Caption(const QString& text, QWidget* parent) {
    return new QLabel(text, parent);
}

} // namespace

TEffectBrowserDialog::TEffectBrowserDialog(TSettings* settings, QWidget* parent)
    : QDialog(parent), settings_(settings) {
    // AskColor and ShowError are replaceable hooks. By default they use Qt's colour dialog, where
    // an invalid colour means Cancel, and a critical message box.
    AskColor = [this](const QColor& initial) -> std::optional<QColor> {
        const QColor chosen = QColorDialog::getColor(initial, this);
        if (!chosen.isValid()) return std::nullopt;
        return chosen;
    };
    ShowError = [this](const QString& message) { QMessageBox::critical(this, kCaption, message); };
    // The form must exist before ReadSettings sets its two check boxes.
    BuildForm();
    ReadSettings();
}

TEffectBrowserDialog::~TEffectBrowserDialog() = default;

// --- settings ---

void TEffectBrowserDialog::ReadSettings() {
    // Without a settings store the boxes keep the states set in BuildForm.
    if (!settings_) return;
    changeAndApplyBox_->setChecked(settings_->Read(kFiltersChangeAndApply));
    resetSlidersBox_->setChecked(settings_->Read(kFiltersDefaultSliders));
}

void TEffectBrowserDialog::WriteSettings() {
    if (!settings_) return;
    settings_->Write(kFiltersChangeAndApply, changeAndApplyBox_->isChecked());
    settings_->Write(kFiltersDefaultSliders, resetSlidersBox_->isChecked());
}

void TEffectBrowserDialog::done(int result) {
    // The dialog closes first, so a failing settings write cannot keep it open; Guarded shows that
    // error.
    QDialog::done(result);
    // The two boxes are kept however the browser closes.
    Guarded([this] { WriteSettings(); });
}

void TEffectBrowserDialog::BuildForm() {
    setObjectName(QStringLiteral("FB"));
    setWindowTitle(kCaption);
    setModal(true);

    auto* left = new QVBoxLayout;
    auto* listTitle = Caption(QStringLiteral("Change Effect"), this);
    listTitle->setStyleSheet(QStringLiteral("font-weight: bold"));
    left->addWidget(listTitle);
    effectList_ = new QListWidget(this);
    effectList_->setObjectName(QStringLiteral("EffectList"));
    for (const TEffectEntry& effect : kEffectCatalog)
        effectList_->addItem(QString::fromUtf8(effect.ListItem));
    // The currentRowChanged connection is made at the end of BuildForm, so setting this row does
    // not run EffectChosen.
    effectList_->setCurrentRow(0);
    left->addWidget(effectList_, 1);
    changeAndApplyBox_ = Box("ApplyBox", QStringLiteral("Change && Apply"));
    left->addWidget(changeAndApplyBox_);

    auto* previews = new QHBoxLayout;
    // Both previews use the same pan handlers, so a drag in either moves the crop of both.
    for (TPreviewImage** preview : {&sourcePreview_, &resultPreview_}) {
        *preview = new TPreviewImage(this);
        (*preview)->setFixedSize(kPreviewWidth, kPreviewHeight);
        (*preview)->SetBackground(Qt::white);
        previews->addWidget(*preview);
        connect(*preview, &TPreviewImage::ImageMouseDown, this, &TEffectBrowserDialog::StartPan);
        connect(*preview, &TPreviewImage::ImageMouseUp, this, &TEffectBrowserDialog::EndPan);
    }
    sourcePreview_->setObjectName(QStringLiteral("SrcImg"));
    resultPreview_->setObjectName(QStringLiteral("DstImg"));

    pages_ = new QStackedWidget(this);
    pages_->setObjectName(QStringLiteral("Pages"));
    // One page per catalog entry, in catalog order, so a list row is also its page's index and its
    // effect index.
    for (int i = 0; i < kEffectCount; ++i)
        pages_->addWidget(BuildPage(i));

    auto* buttons = new QHBoxLayout;
    defaultButton_ = new QPushButton(QStringLiteral("Default"), this);
    defaultButton_->setObjectName(QStringLiteral("Default"));
    resetSlidersBox_ = Box("DefaultBox", QStringLiteral("Sliders"));
    // Checked by default; ReadSettings may change it when a settings store is given.
    resetSlidersBox_->setChecked(true);
    okButton_ = new QPushButton(QStringLiteral("OK"), this);
    okButton_->setObjectName(QStringLiteral("OK"));
    okButton_->setDefault(true);
    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton_->setObjectName(QStringLiteral("Cancel"));
    buttons->addWidget(defaultButton_);
    buttons->addWidget(resetSlidersBox_);
    buttons->addStretch(1);
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);

    auto* right = new QVBoxLayout;
    right->addLayout(previews);
    right->addWidget(pages_, 1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right, 1);
    auto* form = new QVBoxLayout(this);
    form->addLayout(columns, 1);
    form->addLayout(buttons);

    // Only after every control exists: a change of row commits or previews through
    // EffectOperation, which reads them all.
    connect(effectList_, &QListWidget::currentRowChanged, this,
            &TEffectBrowserDialog::EffectChosen);
    connect(okButton_, &QPushButton::clicked, this, &TEffectBrowserDialog::accept);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(defaultButton_, &QPushButton::clicked, this, &TEffectBrowserDialog::RestoreDefaults);
}

QSlider* TEffectBrowserDialog::Bar(const char* name, int min, int max, int position) {
    auto* bar = new QSlider(Qt::Horizontal, this);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setRange(min, max);
    bar->setValue(position);
    return bar;
}

QCheckBox* TEffectBrowserDialog::Box(const char* name, const QString& text) {
    auto* box = new QCheckBox(text, this);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// The case numbers are the effect indices that EffectOperation switches on. Index 5 (Sepia) falls
// to the default and gets an empty page.
QWidget* TEffectBrowserDialog::BuildPage(int index) {
    QWidget* content = nullptr;
    switch (index) {
    case 0:
        content = BuildContrastPage();
        break;
    case 1:
        content = BuildColorTransformPage();
        break;
    case 2:
        content = BuildGammaPage();
        break;
    case 3:
        content = BuildHslPage();
        break;
    case 4:
        content = BuildRgbPage();
        break;
    case 6:
        content = BuildTintPage();
        break;
    case 7:
        content = BuildBlurPage();
        break;
    case 8:
        content = BuildDespecklePage();
        break;
    case 9:
        content = BuildListPage(sharpenBox_, "SharpenBox", SharpenList);
        break;
    case 10:
        content = BuildNoisePage();
        break;
    case 11:
        content = BuildListPage(glowBox_, "GlowBox", GlowList);
        break;
    case 12:
        content = BuildListPage(edgesBox_, "EdgesBox", EdgesList);
        break;
    case 13:
        content = BuildListPage(embossBox_, "EmbossBox", EmbossList);
        break;
    case 14:
        content = BuildMosaicPage();
        break;
    case 15:
        content = BuildListPage(vibrateBox_, "VibrateBox", VibrateList);
        break;
    case 16:
        content = BuildResizePage();
        break;
    case 17:
        content = BuildRotatePage();
        break;
    default:
        content = new QWidget(this);
        break; // "Sepia" has no controls
    }
    auto* page = new QWidget(this);
    // The catalog's Page string names the page and its Title string is the heading shown above the
    // controls.
    page->setObjectName(QString::fromUtf8(kEffectCatalog[index].Page));
    auto* title = new QLabel(QString::fromUtf8(kEffectCatalog[index].Title), page);
    title->setObjectName(QStringLiteral("Title"));
    title->setAutoFillBackground(true);
    title->setStyleSheet(QStringLiteral("background: white; font-weight: bold; padding: 3px"));
    auto* column = new QVBoxLayout(page);
    column->addWidget(title);
    column->addWidget(content, 1);
    return page;
}

QWidget* TEffectBrowserDialog::BuildContrastPage() {
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    // Brightness spans -32768..32767 and contrast -255..255, both starting at 0, the value
    // RestoreDefaults returns them to.
    brightnessBar_ = Bar("BrightnessBar", -32768, 32767, 0);
    contrastBar_ = Bar("ContrastBar", -255, 255, 0);
    grid->addWidget(Caption(QStringLiteral("Brightness"), page), 0, 0);
    grid->addWidget(brightnessBar_, 0, 1);
    grid->addWidget(Caption(QStringLiteral("Contrast"), page), 1, 0);
    grid->addWidget(contrastBar_, 1, 1);
    grid->setRowStretch(2, 1);
    for (QSlider* bar : {brightnessBar_, contrastBar_})
        connect(bar, &QSlider::valueChanged, this, &TEffectBrowserDialog::ControlChanged);
    return page;
}

QWidget* TEffectBrowserDialog::BuildColorTransformPage() {
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    invertBox_ = Box("InvertBox", QStringLiteral("Negative"));
    swapBox_ = Box("SwapBox", QStringLiteral("Swap Channels"));
    grayBox_ = Box("GrayBox", QStringLiteral("Grayscale"));
    posterizeBox_ = Box("PosterizeBox", QStringLiteral("Posterize"));
    solarizeBox_ = Box("SolarizeBox", QStringLiteral("Solarize"));
    posterizeBar_ = Bar("PosterizeBar", 1, 255, 1);
    solarizeBar_ = Bar("SolarizeBar", 0, 255, 0);
    grid->addWidget(invertBox_, 0, 0);
    grid->addWidget(swapBox_, 1, 0);
    grid->addWidget(grayBox_, 2, 0);
    grid->addWidget(posterizeBox_, 3, 0);
    grid->addWidget(posterizeBar_, 3, 1);
    grid->addWidget(solarizeBox_, 4, 0);
    grid->addWidget(solarizeBar_, 4, 1);
    grid->setRowStretch(5, 1);
    for (QCheckBox* box : {invertBox_, swapBox_, grayBox_, posterizeBox_, solarizeBox_})
        connect(box, &QCheckBox::toggled, this, &TEffectBrowserDialog::ControlChanged);
    for (QSlider* bar : {posterizeBar_, solarizeBar_})
        connect(bar, &QSlider::valueChanged, this, &TEffectBrowserDialog::ControlChanged);
    return page;
}

QWidget* TEffectBrowserDialog::BuildGammaPage() {
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    // Positions 100 to 5000, starting at 1000; GammaOfBar turns a position into the gamma that is
    // shown, drawn as a curve and applied.
    gammaBar_ = Bar("GammaBar", 100, 5000, 1000);
    gammaField_ = new QLineEdit(page);
    gammaField_->setObjectName(QStringLiteral("GammaLabel"));
    gammaField_->setReadOnly(true);
    // QLocale formats the gamma with the user's decimal separator.
    gammaField_->setText(QLocale().toString(GammaOfBar(1000)));
    gammaCurveLabel_ = new QLabel(page);
    gammaCurveLabel_->setObjectName(QStringLiteral("GammaImage"));
    gammaCurveLabel_->setFixedSize(128, 128);
    gammaCurveLabel_->setPixmap(QPixmap::fromImage(GammaCurve(1.0)));
    grid->addWidget(Caption(QStringLiteral("0.1"), page), 0, 0);
    grid->addWidget(gammaBar_, 0, 1);
    grid->addWidget(Caption(QStringLiteral("5.0"), page), 0, 2);
    grid->addWidget(Caption(QStringLiteral("Gamma Value"), page), 1, 0);
    grid->addWidget(gammaField_, 1, 1);
    auto* curve = new QGridLayout;
    curve->addWidget(Caption(QStringLiteral("Monitor Pixel Output"), page), 0, 0, 1, 3);
    curve->addWidget(Caption(QStringLiteral("255"), page), 1, 0, Qt::AlignTop);
    curve->addWidget(gammaCurveLabel_, 1, 1);
    curve->addWidget(Caption(QStringLiteral("0"), page), 2, 0);
    curve->addWidget(Caption(QStringLiteral("Pixel value"), page), 2, 1, Qt::AlignCenter);
    curve->addWidget(Caption(QStringLiteral("255"), page), 2, 2);
    grid->addLayout(curve, 2, 0, 1, 3);
    grid->setRowStretch(3, 1);
    connect(gammaBar_, &QSlider::valueChanged, this, &TEffectBrowserDialog::GammaChanged);
    return page;
}

QWidget* TEffectBrowserDialog::BuildHslPage() {
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    hueBar_ = Bar("HueBar", -32768, 32767, 0);
    saturationBar_ = Bar("SaturationBar", -32768, 32767, 0);
    lightnessBar_ = Bar("LightnessBar", -32768, 32767, 0);
    const char* captions[] = {"Hue", "Saturation", "Lightness"};
    int row = 0;
    for (QSlider* bar : {hueBar_, saturationBar_, lightnessBar_}) {
        grid->addWidget(Caption(QString::fromLatin1(captions[row]), page), row, 0);
        grid->addWidget(bar, row++, 1);
        connect(bar, &QSlider::valueChanged, this, &TEffectBrowserDialog::ControlChanged);
    }
    grid->setRowStretch(row, 1);
    return page;
}

QWidget* TEffectBrowserDialog::BuildRgbPage() {
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    redBar_ = Bar("RedBar", -255, 255, 0);
    greenBar_ = Bar("GreenBar", -255, 255, 0);
    blueBar_ = Bar("BlueBar", -255, 255, 0);
    const char* captions[] = {"Red", "Green", "Blue"};
    int row = 0;
    for (QSlider* bar : {redBar_, greenBar_, blueBar_}) {
        grid->addWidget(Caption(QString::fromLatin1(captions[row]), page), row, 0);
        grid->addWidget(bar, row++, 1);
        connect(bar, &QSlider::valueChanged, this, &TEffectBrowserDialog::ControlChanged);
    }
    grid->setRowStretch(row, 1);
    return page;
}

QWidget* TEffectBrowserDialog::BuildTintPage() {
    auto* page = new QWidget(this);
    page->setAttribute(Qt::WA_StaticContents); // the palette page repaints without flicker
    auto* grid = new QGridLayout(page);
    tintSwatch_ = new TColorSwatch(page);
    tintSwatch_->setObjectName(QStringLiteral("TintColor"));
    tintSwatch_->setFixedSize(40, 40);
    htmlColorEdit_ = new QLineEdit(QStringLiteral("#FFFFFF"), page);
    htmlColorEdit_->setObjectName(QStringLiteral("HTMLColor"));
    // The event filter takes the typed colour as the tint on each key release (see eventFilter);
    // textChanged only updates the swatch.
    htmlColorEdit_->installEventFilter(this);
    auto* paletteGroup = new QGroupBox(QStringLiteral("Palette"), page);
    colorPalette_ = new TPalettePicture(kPaletteSize, paletteGroup);
    colorPalette_->setObjectName(QStringLiteral("Palette"));
    (new QVBoxLayout(paletteGroup))->addWidget(colorPalette_, 0, Qt::AlignCenter);
    grid->addWidget(Caption(QStringLiteral("Select Color"), page), 0, 0);
    grid->addWidget(tintSwatch_, 1, 0);
    grid->addWidget(Caption(QStringLiteral("Value:"), page), 2, 0);
    grid->addWidget(Caption(QStringLiteral("HTML Value:"), page), 3, 0);
    grid->addWidget(htmlColorEdit_, 4, 0);
    grid->addWidget(paletteGroup, 0, 1, 6, 1);
    grid->setRowStretch(5, 1);
    // The tint swatch and the background swatch of the Rotate page share ChooseColor.
    connect(tintSwatch_, &TColorSwatch::Clicked, this, [this] { ChooseColor(tintSwatch_); });
    connect(colorPalette_, &TPalettePicture::MouseEntered, this,
            &TEffectBrowserDialog::StartPicking);
    connect(colorPalette_, &TPalettePicture::MouseMoved, this, &TEffectBrowserDialog::PickAt);
    connect(colorPalette_, &TPalettePicture::MousePressed, this,
            &TEffectBrowserDialog::PaletteClicked);
    // HexByte can throw while a colour is typed, so the handler runs inside Guarded.
    connect(htmlColorEdit_, &QLineEdit::textChanged, this,
            [this] { Guarded([this] { HtmlColorTyped(); }); });
    return page;
}

QWidget* TEffectBrowserDialog::BuildBlurPage() {
    blurPages_ = new QTabWidget(this);
    blurPages_->setObjectName(QStringLiteral("BlurPages"));

    auto* standard = new QWidget(blurPages_);
    antialiasingBox_ = new QComboBox(standard);
    antialiasingBox_->setObjectName(QStringLiteral("AntialiasingBox"));
    for (const TKernelItem& item : kKernelLists[AntialiasList].Items)
        antialiasingBox_->addItem(QString::fromLatin1(item.Text));
    antialiasingBox_->setCurrentIndex(kKernelLists[AntialiasList].Default);
    auto* standardColumn = new QVBoxLayout(standard);
    standardColumn->addWidget(antialiasingBox_);
    standardColumn->addStretch(1);

    auto* gaussian = new QWidget(blurPages_);
    // The bar holds the radius times 100: positions 1 to 10000 match the spin box's 0.01 to 100
    // with two decimals.
    gaussianBar_ = Bar("GaussianBar", 1, 10000, 1);
    gaussianSpin_ = new QDoubleSpinBox(gaussian);
    gaussianSpin_->setObjectName(QStringLiteral("GaussianSpin"));
    gaussianSpin_->setRange(0.01, 100);
    gaussianSpin_->setDecimals(2);
    gaussianSpin_->setSingleStep(0.1);
    gaussianSpin_->setValue(0.01);
    auto* gaussianGrid = new QGridLayout(gaussian);
    gaussianGrid->addWidget(Caption(QStringLiteral("Radius"), gaussian), 0, 0);
    gaussianGrid->addWidget(gaussianBar_, 0, 1);
    gaussianGrid->addWidget(Caption(QStringLiteral("Value"), gaussian), 1, 0);
    gaussianGrid->addWidget(gaussianSpin_, 1, 1);
    gaussianGrid->setRowStretch(2, 1);

    auto* split = new QWidget(blurPages_);
    // Bar and spin box share the range 0 to 180 and mirror each other through SplitBarChange and
    // SplitSpinChange.
    splitBar_ = Bar("SplitBar", 0, 180, 0);
    splitSpin_ = new QSpinBox(split);
    splitSpin_->setObjectName(QStringLiteral("SplitSpin"));
    splitSpin_->setRange(0, 180);
    auto* splitGrid = new QGridLayout(split);
    splitGrid->addWidget(Caption(QStringLiteral("Amount"), split), 0, 0);
    splitGrid->addWidget(splitBar_, 0, 1);
    splitGrid->addWidget(Caption(QStringLiteral("Value"), split), 1, 0);
    splitGrid->addWidget(splitSpin_, 1, 1);
    splitGrid->setRowStretch(2, 1);

    blurPages_->addTab(standard, QStringLiteral("Standard"));
    blurPages_->addTab(gaussian, QStringLiteral("Gaussian"));
    blurPages_->addTab(split, QStringLiteral("Split"));

    // Changing the Standard kernel refreshes the preview directly; the Gaussian and Split controls
    // refresh through their synchronising handlers.
    connect(antialiasingBox_, &QComboBox::currentIndexChanged, this,
            &TEffectBrowserDialog::ControlChanged);
    connect(gaussianBar_, &QSlider::valueChanged, this, &TEffectBrowserDialog::GaussianBarChange);
    connect(gaussianSpin_, &QDoubleSpinBox::valueChanged, this,
            &TEffectBrowserDialog::GaussianSpinChange);
    connect(splitBar_, &QSlider::valueChanged, this, &TEffectBrowserDialog::SplitBarChange);
    connect(splitSpin_, &QSpinBox::valueChanged, this, &TEffectBrowserDialog::SplitSpinChange);
    connect(blurPages_, &QTabWidget::currentChanged, this,
            &TEffectBrowserDialog::ControlChanged); // the preview shows the blur of the tab
    WatchEmpty(gaussianSpin_);
    WatchEmpty(splitSpin_);
    return blurPages_;
}

QWidget* TEffectBrowserDialog::BuildDespecklePage() {
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    despeckleValueBox_ = Box("ValueEnabled", QStringLiteral("Set Value"));
    despeckleBar_ = Bar("DespeckleBar", 0, 100, kDefaultDespeckle);
    despeckleSpin_ = new QSpinBox(page);
    despeckleSpin_->setObjectName(QStringLiteral("DespeckleSpin"));
    despeckleSpin_->setRange(0, 100);
    despeckleSpin_->setValue(kDefaultDespeckle);
    despeckleMinLabel_ = Caption(QStringLiteral("Min"), page);
    despeckleMaxLabel_ = Caption(QStringLiteral("Max"), page);
    despeckleValueLabel_ = Caption(QStringLiteral("Value"), page);
    auto* group = new QGroupBox(page);
    featuresBox_ = Box("FeaturesBox", QStringLiteral("Features"));
    antialiasBox_ = Box("AntialiasBox", QStringLiteral("Antialias"));
    horizontalBox_ = Box("HorizontalBox", QStringLiteral("Horizontal Removing"));
    auto* groupColumn = new QVBoxLayout(group);
    for (QCheckBox* box : {featuresBox_, antialiasBox_, horizontalBox_})
        groupColumn->addWidget(box);
    grid->addWidget(despeckleValueBox_, 0, 0, 1, 3);
    grid->addWidget(despeckleMinLabel_, 1, 0);
    grid->addWidget(despeckleBar_, 1, 1);
    grid->addWidget(despeckleMaxLabel_, 1, 2);
    grid->addWidget(despeckleValueLabel_, 2, 0);
    grid->addWidget(despeckleSpin_, 2, 1);
    grid->addWidget(group, 3, 0, 1, 3);
    grid->setRowStretch(4, 1);
    // All but the Set Value box start disabled; DespeckleOptionsChanged, which InitFromImage
    // calls, enables them from the boxes' states.
    for (QWidget* w : std::initializer_list<QWidget*>{
             despeckleBar_, despeckleSpin_, despeckleMinLabel_, despeckleMaxLabel_,
             despeckleValueLabel_, featuresBox_, antialiasBox_, horizontalBox_})
        w->setEnabled(false);
    // Set Value and Features both run the same handler, so the enabled states are recomputed from
    // both boxes on any change.
    connect(despeckleValueBox_, &QCheckBox::toggled, this,
            &TEffectBrowserDialog::DespeckleOptionsChanged);
    connect(featuresBox_, &QCheckBox::toggled, this,
            &TEffectBrowserDialog::DespeckleOptionsChanged); // enables its two options
    connect(antialiasBox_, &QCheckBox::toggled, this, &TEffectBrowserDialog::ControlChanged);
    connect(horizontalBox_, &QCheckBox::toggled, this, &TEffectBrowserDialog::ControlChanged);
    connect(despeckleBar_, &QSlider::valueChanged, this, &TEffectBrowserDialog::DespeckleBarChange);
    connect(despeckleSpin_, &QSpinBox::valueChanged, this,
            &TEffectBrowserDialog::DespeckleSpinChange);
    WatchEmpty(despeckleSpin_);
    return page;
}

// box is an out-parameter: the member pointer is set here, so EffectOperation can read the
// selection later.
QWidget* TEffectBrowserDialog::BuildListPage(QComboBox*& box, const char* name, int list) {
    auto* page = new QWidget(this);
    box = new QComboBox(page);
    box->setObjectName(QString::fromLatin1(name));
    for (const TKernelItem& item : kKernelLists[list].Items)
        box->addItem(QString::fromLatin1(item.Text));
    box->setCurrentIndex(kKernelLists[list].Default);
    auto* column = new QVBoxLayout(page);
    column->addWidget(box);
    column->addStretch(1);
    connect(box, &QComboBox::currentIndexChanged, this, &TEffectBrowserDialog::ControlChanged);
    return page;
}

QWidget* TEffectBrowserDialog::BuildNoisePage() {
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    monoNoiseButton_ = new QRadioButton(QStringLiteral("Mono Noise"), page);
    monoNoiseButton_->setObjectName(QStringLiteral("MonoNoise"));
    // Mono starts checked. The two buttons share the page as parent and so exclude each other, and
    // mono's toggled fires whichever is clicked; one connection is enough.
    monoNoiseButton_->setChecked(true);
    colorNoiseButton_ = new QRadioButton(QStringLiteral("Color Noise"), page);
    colorNoiseButton_->setObjectName(QStringLiteral("ColorNoise"));
    noiseBar_ = Bar("NoiseBar", 0, 255, 0);
    grid->addWidget(monoNoiseButton_, 0, 0, 1, 3);
    grid->addWidget(colorNoiseButton_, 1, 0, 1, 3);
    grid->addWidget(Caption(QStringLiteral("Volume"), page), 2, 0, 1, 3);
    grid->addWidget(Caption(QStringLiteral("0"), page), 3, 0);
    grid->addWidget(noiseBar_, 3, 1);
    grid->addWidget(Caption(QStringLiteral("255"), page), 3, 2);
    grid->setRowStretch(4, 1);
    connect(monoNoiseButton_, &QRadioButton::toggled, this, &TEffectBrowserDialog::ControlChanged);
    connect(noiseBar_, &QSlider::valueChanged, this, &TEffectBrowserDialog::ControlChanged);
    return page;
}

QWidget* TEffectBrowserDialog::BuildMosaicPage() {
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    mosaicBar_ = Bar("MosaicBar", 0, 100, 0);
    grid->addWidget(Caption(QStringLiteral("Size"), page), 0, 0, 1, 3);
    grid->addWidget(Caption(QStringLiteral("0"), page), 1, 0);
    grid->addWidget(mosaicBar_, 1, 1);
    grid->addWidget(Caption(QStringLiteral("100"), page), 1, 2);
    grid->setRowStretch(2, 1);
    connect(mosaicBar_, &QSlider::valueChanged, this, &TEffectBrowserDialog::ControlChanged);
    return page;
}

QWidget* TEffectBrowserDialog::BuildResizePage() {
    auto* page = new QWidget(this);
    auto spin = [page](const char* name, int value) {
        auto* field = new QSpinBox(page);
        field->setObjectName(QString::fromLatin1(name));
        // Fields take 0 to INT_MAX. The pixel fields start at 0 and get the picture's size in
        // InitFromImage; the percentages start at 100.
        field->setRange(0, INT_MAX);
        field->setValue(value);
        WatchEmpty(field);
        return field;
    };
    widthSpin_ = spin("WidthSpin", 0);
    heightSpin_ = spin("HeightSpin", 0);
    percentWidthSpin_ = spin("PWidthSpin", 100);
    percentHeightSpin_ = spin("PHeightSpin", 100);
    // Locked aspect makes each pixel field derive the other; Synchron makes each percentage copy
    // the other.
    lockAspectBox_ = Box("LockBox", QStringLiteral("Loack aspect ratio "));
    lockAspectBox_->setChecked(true);
    synchronBox_ = Box("SynchronBox", QStringLiteral("Synchron"));
    synchronBox_->setChecked(true);
    resizeFilterBox_ = new QComboBox(page);
    resizeFilterBox_->setObjectName(QStringLiteral("ResizeBox"));
    for (const char* filter : kResizeFilters)
        resizeFilterBox_->addItem(QString::fromLatin1(filter));
    resizeFilterBox_->setCurrentIndex(kDefaultResizeFilter);
    resizeApplyButton_ = new QPushButton(QStringLiteral("Apply"), page);
    resizeApplyButton_->setObjectName(QStringLiteral("ResizeApply"));

    auto* pixels = new QGroupBox(QStringLiteral("Actual Size (Pixels):"), page);
    auto* pixelGrid = new QGridLayout(pixels);
    pixelGrid->addWidget(Caption(QStringLiteral("Width"), pixels), 0, 0);
    pixelGrid->addWidget(widthSpin_, 0, 1);
    pixelGrid->addWidget(Caption(QStringLiteral("pix"), pixels), 0, 2);
    pixelGrid->addWidget(Caption(QStringLiteral("Height"), pixels), 1, 0);
    pixelGrid->addWidget(heightSpin_, 1, 1);
    pixelGrid->addWidget(Caption(QStringLiteral("pix"), pixels), 1, 2);
    pixelGrid->addWidget(lockAspectBox_, 2, 0, 1, 3);
    auto* percent = new QGroupBox(QStringLiteral("Percentage:"), page);
    auto* percentGrid = new QGridLayout(percent);
    percentGrid->addWidget(percentWidthSpin_, 0, 0);
    percentGrid->addWidget(Caption(QStringLiteral("%"), percent), 0, 1);
    percentGrid->addWidget(percentHeightSpin_, 1, 0);
    percentGrid->addWidget(Caption(QStringLiteral("%"), percent), 1, 1);
    percentGrid->addWidget(synchronBox_, 2, 0, 1, 2);
    auto* filter = new QGroupBox(QStringLiteral("Resize Filter:"), page);
    auto* filterRow = new QHBoxLayout(filter);
    filterRow->addWidget(resizeFilterBox_, 1);
    filterRow->addWidget(resizeApplyButton_);

    auto* grid = new QGridLayout(page);
    grid->addWidget(pixels, 0, 0);
    grid->addWidget(percent, 0, 1);
    grid->addWidget(filter, 1, 0, 1, 2);
    grid->setRowStretch(2, 1);

    connect(widthSpin_, &QSpinBox::valueChanged, this, &TEffectBrowserDialog::WidthSpinChange);
    connect(heightSpin_, &QSpinBox::valueChanged, this, &TEffectBrowserDialog::HeightSpinChange);
    connect(percentWidthSpin_, &QSpinBox::valueChanged, this,
            &TEffectBrowserDialog::PercentWidthSpinChange);
    connect(percentHeightSpin_, &QSpinBox::valueChanged, this,
            &TEffectBrowserDialog::PercentHeightSpinChange);
    connect(resizeApplyButton_, &QPushButton::clicked, this, &TEffectBrowserDialog::ApplyResize);
    return page;
}

QWidget* TEffectBrowserDialog::BuildRotatePage() {
    auto* page = new QWidget(this);
    auto* degrees = new QGroupBox(QStringLiteral("Degrees"), page);
    auto* degreesGrid = new QGridLayout(degrees);
    rotationGroup_ = new QButtonGroup(page);
    // Ids 0 to 5 in kDegrees order, three buttons per column.
    for (int i = 0; i < 6; ++i) {
        auto* item = new QRadioButton(QString::fromUtf8(kDegrees[i]), degrees);
        rotationGroup_->addButton(item, i);
        degreesGrid->addWidget(item, i % 3, i / 3);
    }
    rotationGroup_->button(0)->setChecked(true);

    auto* free = new QGroupBox(QStringLiteral("Free Rotate"), page);
    angleSpin_ = new QDoubleSpinBox(free);
    angleSpin_->setObjectName(QStringLiteral("AngleSpin"));
    // The free angle takes 0 to 360 degrees with two decimals; the Left and Right buttons give the
    // direction.
    angleSpin_->setRange(0, 360);
    angleSpin_->setDecimals(2);
    angleSpin_->setValue(0);
    backgroundSwatch_ = new TColorSwatch(free);
    backgroundSwatch_->setObjectName(QStringLiteral("ColorShape"));
    backgroundSwatch_->setFixedSize(32, 20);
    transparentBox_ = Box("TransparentBox", QStringLiteral("Transparent"));
    transparentBox_->setChecked(true);
    auto* direction = new QGroupBox(QStringLiteral("Direction"), free);
    leftButton_ = new QRadioButton(QStringLiteral("Left"), direction);
    leftButton_->setObjectName(QStringLiteral("Left"));
    rightButton_ = new QRadioButton(QStringLiteral("Right"), direction);
    rightButton_->setObjectName(QStringLiteral("Right"));
    rightButton_->setChecked(true);
    auto* directionRow = new QHBoxLayout(direction);
    directionRow->addWidget(leftButton_);
    directionRow->addWidget(rightButton_);
    auto* freeGrid = new QGridLayout(free);
    freeGrid->addWidget(Caption(QStringLiteral("Angle"), free), 0, 0);
    freeGrid->addWidget(angleSpin_, 0, 1);
    freeGrid->addWidget(Caption(QStringLiteral("Background Color"), free), 1, 0);
    freeGrid->addWidget(backgroundSwatch_, 1, 1);
    freeGrid->addWidget(transparentBox_, 2, 0, 1, 2);
    freeGrid->addWidget(direction, 3, 0, 1, 2);

    auto* row = new QHBoxLayout(page);
    row->addWidget(degrees);
    row->addWidget(free);

    // idToggled fires for the button switched off and for the one switched on; only the latter
    // refreshes, so each choice refreshes once.
    connect(rotationGroup_, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on) ControlChanged();
    });
    connect(angleSpin_, &QDoubleSpinBox::valueChanged, this,
            &TEffectBrowserDialog::AngleSpinChange);
    WatchEmpty(angleSpin_);
    connect(backgroundSwatch_, &TColorSwatch::Clicked, this,
            [this] { ChooseColor(backgroundSwatch_); });
    connect(transparentBox_, &QCheckBox::toggled, this, &TEffectBrowserDialog::ControlChanged);
    // Right and Left exclude each other, so Right's toggled fires for a click on either.
    connect(rightButton_, &QRadioButton::toggled, this, &TEffectBrowserDialog::ControlChanged);
    return page;
}

// --- operations ---

void TEffectBrowserDialog::InitFromImage(const TBitmap32& image,
                                         const std::vector<std::uint8_t>& profile) {
    // Both previews get the picture's colour profile, the same for before and after.
    for (TPreviewImage* preview : {sourcePreview_, resultPreview_})
        preview->SetColourProfile(profile);
    startImage_ = image;
    // Sets the despeckle controls' enabled states; the preview it draws still uses the previous
    // result and is redrawn below.
    DespeckleOptionsChanged();
    {
        // Blocked so that going back to row 0 does not run EffectChosen, which could commit an
        // effect onto the previous picture.
        const QSignalBlocker blocker(effectList_);
        effectList_->setCurrentRow(0);
    }
    pages_->setCurrentIndex(0);
    effectIndex_ = 0;
    // The working result starts as the start image; RestoreDefaults returns to it.
    result_ = startImage_;
    panX_ = panY_ = 0;
    RefreshPreview();
    gammaCurveLabel_->setPixmap(QPixmap::fromImage(GammaCurve(1.0)));
    // Set quietly, so WidthSpinChange cannot derive the other fields before aspect_ holds the new
    // picture's ratio.
    SetQuietly(widthSpin_, image.Width());
    SetQuietly(heightSpin_, image.Height());
    // 800x600 gives 1.333…; a picture of height 0 gives 0, which makes the pixel-field handlers
    // return at once.
    aspect_ = image.Height() > 0 ? double(image.Width()) / image.Height() : 0.0;
}

void TEffectBrowserDialog::SelectEffect(int index) {
    {
        const QSignalBlocker blocker(effectList_);
        // Out-of-range indices are clamped to the first or last effect. The row change is silent,
        // so nothing is committed, and ShowEffectPage(true) makes the row the current effect.
        effectList_->setCurrentRow(std::clamp(index, 0, kEffectCount - 1));
    }
    ShowEffectPage(true);
}

void TEffectBrowserDialog::RunEffect(TBitmap32& bitmap) {
    EffectOperation()(bitmap);
}

// The controls are read here, on the interface thread; the operation holds copies
// of their values only, so it can run on any thread.
TEffectBrowserDialog::TOperation TEffectBrowserDialog::EffectOperation() const {
    // Builds the operation for a kernel list: the selected index is clamped into the list (an
    // empty selection, -1, takes the first entry), and a copy of filter_ loaded with the item's
    // kernel is captured by value.
    const auto kernel = [this](QComboBox* box, int list) -> TOperation {
        const auto& items = kKernelLists[list].Items;
        // The clamp keeps the span index valid for any combo-box index.
        const TKernelItem& item =
            items[std::size_t(std::clamp(box->currentIndex(), 0, int(items.size()) - 1))];
        TUserFilter filter = filter_;
        switch (item.Kind) {
        case TKernelKind::Kernel3:
            filter.Load3x3(item.Number);
            break;
        case TKernelKind::Kernel5:
            filter.Load5x5(item.Number);
            break;
        case TKernelKind::EmbossClassic:
            return [](TBitmap32& b) { EmbossClassic(b); };
        }
        return [filter](TBitmap32& b) { filter.Apply(b); };
    };
    switch (effectIndex_) {
    case 0:
        // Each case captures the control values at this moment, so later changes to the controls
        // do not alter an operation already built.
        return [brightness = brightnessBar_->value(), contrast = contrastBar_->value()](
                   TBitmap32& b) { BrightnessContrast(b, brightness, contrast); };
    case 1: {
        TColorTransform transform;
        transform.Gray = grayBox_->isChecked();
        transform.Invert = invertBox_->isChecked();
        transform.Swap = swapBox_->isChecked();
        transform.Posterize = posterizeBox_->isChecked();
        transform.PosterizeLevel = posterizeBar_->value();
        transform.Solarize = solarizeBox_->isChecked();
        transform.SolarizeThreshold = solarizeBar_->value();
        return [transform](TBitmap32& b) { ColorTransform(b, transform); };
    }
    case 2:
        return
            [gamma = GammaOfBar(gammaBar_->value())](TBitmap32& b) { GammaCorrection(b, gamma); };
    case 3:
        return [hue = hueBar_->value(), saturation = saturationBar_->value(),
                lightness = lightnessBar_->value()](TBitmap32& b) {
            HueSaturation(b, hue, saturation, lightness);
        };
    case 4:
        return [red = redBar_->value(), green = greenBar_->value(),
                blue = blueBar_->value()](TBitmap32& b) { ColorChannels(b, red, green, blue); };
    case 5:
        return [](TBitmap32& b) { Sepia(b); };
    case 6: {
        // A negative tintColor_ passes no tint to GlassSatin; otherwise the stored value is
        // converted to a TColor32.
        const std::optional<TColor32> tint =
            tintColor_ < 0 ? std::nullopt
                           : std::optional<TColor32>(WindowsColorToColor32(unsigned(tintColor_)));
        return [tint](TBitmap32& b) { GlassSatin(b, tint); };
    }
    case 7:
        // The blur follows the visible tab: Gaussian passes bar / 100 as the radius (bar 150 gives
        // 1.5), Split passes the bar's value, and Standard runs the antialias kernel.
        switch (blurPages_->currentIndex()) {
        case 1:
            return [radius = static_cast<float>(gaussianBar_->value() / 100.0)](TBitmap32& b) {
                TentBlur(b, radius);
            };
        case 2:
            return [split = splitBar_->value()](TBitmap32& b) { SplitBlur(b, split); };
        default:
            return kernel(antialiasingBox_, AntialiasList);
        }
    case 8:
        // Without Set Value the default strength is used, whatever the bar shows.
        return
            [value = despeckleValueBox_->isChecked() ? despeckleBar_->value() : kDefaultDespeckle,
             horizontal = horizontalBox_->isChecked(), antialias = antialiasBox_->isChecked()](
                TBitmap32& b) { DespeckleBrowser(b, value, horizontal, antialias); };
    case 9:
        return kernel(sharpenBox_, SharpenList);
    case 10:
        return [mono = monoNoiseButton_->isChecked(), noise = noiseBar_->value()](TBitmap32& b) {
            FilmGrain(b, mono, noise);
        };
    case 11:
        return kernel(glowBox_, GlowList);
    case 12:
        return kernel(edgesBox_, EdgesList);
    case 13:
        return kernel(embossBox_, EmbossList);
    case 14:
        return [size = mosaicBar_->value()](TBitmap32& b) { Mosaic(b, size); };
    case 15:
        return kernel(vibrateBox_, VibrateList);
    case 17: {
        TRotateSettings rotate;
        // checkedId is -1 when no button is checked; max makes that 0, Free Rotate.
        rotate.Kind = static_cast<TRotateKind>(std::max(0, rotationGroup_->checkedId()));
        rotate.Angle = angleSpin_->value();
        rotate.Right = rightButton_->isChecked();
        rotate.Transparent = transparentBox_->isChecked();
        const QColor background = backgroundSwatch_->Color();
        // Only red, green and blue are taken from the swatch.
        rotate.Colour = Color32(background.red(), background.green(), background.blue());
        return [rotate](TBitmap32& b) { RotateImage(b, rotate); };
    }
    default: // 16: the Resize page works through its own "Apply"
        return [](TBitmap32&) {};
    }
}

void TEffectBrowserDialog::RefreshPreview() {
    // The crop of the working result at the pan offset, on kPreviewFill where the picture does not
    // reach. The effect runs on a copy, so the left preview keeps the unchanged crop.
    TBitmap32 before(kPreviewWidth, kPreviewHeight, kPreviewFill);
    DrawPreviewCrop(before, result_, panX_, panY_);
    TBitmap32 after = before;
    RunEffect(after);
    sourcePreview_->SetBitmap(before);
    resultPreview_->SetBitmap(after);
}

void TEffectBrowserDialog::ShowEffectPage(bool makeCurrent) {
    pages_->setCurrentIndex(effectList_->currentRow());
    // With makeCurrent false the page changes but effectIndex_ keeps the previous effect, which
    // CommitEffect then applies.
    if (makeCurrent) effectIndex_ = effectList_->currentRow();
    RefreshPreview();
}

// Applies the effect in effectIndex_ (the previous one after a change of row) to the whole working
// result when forced or when Change & Apply is checked, then makes the listed row current. False
// only when the progress run is cancelled; effectIndex_ and the result then stay as they were.
// Exceptions from the effect reach the caller.
bool TEffectBrowserDialog::CommitEffect(bool force) {
    ShowEffectPage(false);
    if (force || changeAndApplyBox_->isChecked()) {
        const TWaitCaption wait(*this);
        // Once, so the caption and the cursor show before the long work; no input is
        // taken meanwhile.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        emit Committing();
        // On a copy: an effect that fails half-way, or is cancelled, leaves the
        // working image as it was.
        auto work = std::make_shared<TBitmap32>(result_);
        const TOperation operation = EffectOperation();
        // qint64 keeps width × height from overflowing int, e.g. 50000 × 50000.
        const qint64 pixels = qint64(work->Width()) * work->Height();
        // Pictures under kBackgroundPixels run directly on this thread; larger ones go through
        // RunWithProgress, whose closure holds the copy by shared pointer, so the bitmap lives as
        // long as any copy of that closure.
        if (pixels < kBackgroundPixels) {
            operation(*work);
        } else if (!RunWithProgress(this, kCommitProgress,
                                    [operation, work] { operation(*work); })) {
            return false;
        }
        // Reached only after the operation finished, so the working result changes all at once.
        result_ = std::move(*work);
    }
    // With Change & Apply off, changing effects only moves to the new page; nothing is applied.
    effectIndex_ = effectList_->currentRow();
    RefreshPreview();
    return true;
}

void TEffectBrowserDialog::ResizeToFields(TBitmap32& bitmap) {
    // The combo-box index is clamped to the five filters; no selection (-1) gives Nearest.
    const int filter = std::clamp(resizeFilterBox_->currentIndex(), 0, 4);
    vz::ResizeWorking(bitmap, widthSpin_->value(), heightSpin_->value(), ResizeFilterAt(filter));
}

void TEffectBrowserDialog::Guarded(const std::function<void()>& work) {
    // Only std::exception is caught; its message goes to the ShowError hook and the dialog stays
    // open.
    try {
        work();
    } catch (const std::exception& e) {
        ShowError(QString::fromStdString(e.what()));
    }
}

// --- handlers ---

void TEffectBrowserDialog::EffectChosen() {
    // Commits the previous effect when Change & Apply is checked.
    Guarded([this] { CommitEffect(false); });
    // After a failed commit the page shown still becomes the current effect.
    if (effectIndex_ != effectList_->currentRow()) {
        effectIndex_ = effectList_->currentRow();
        Guarded([this] { RefreshPreview(); });
    }
}

void TEffectBrowserDialog::accept() {
    Guarded([this] {
        // A cancelled commit leaves the browser open on the unchanged picture.
        if (CommitEffect(true)) QDialog::accept();
    });
}

void TEffectBrowserDialog::RestoreDefaults() {
    // With Sliders unchecked only the working picture is reset. Each setValue runs its handler,
    // which refreshes the preview; posterize and Gaussian return to 1, their minimums. Check
    // boxes, combo boxes and fields without a bar keep their values.
    if (resetSlidersBox_->isChecked()) {
        for (QSlider* bar :
             {hueBar_, saturationBar_, lightnessBar_, redBar_, greenBar_, blueBar_, brightnessBar_,
              contrastBar_, splitBar_, solarizeBar_, noiseBar_, mosaicBar_})
            bar->setValue(0);
        despeckleBar_->setValue(kDefaultDespeckle);
        gammaBar_->setValue(1000);
        gaussianBar_->setValue(1);
        posterizeBar_->setValue(1);
    }
    // Every committed effect and resize is dropped: the result returns to the start image.
    result_ = startImage_;
    ControlChanged();
}

void TEffectBrowserDialog::ControlChanged() {
    Guarded([this] { RefreshPreview(); });
}

void TEffectBrowserDialog::StartPan(QPoint position) {
    downX_ = position.x();
    downY_ = position.y();
}

void TEffectBrowserDialog::EndPan(QPoint position) {
    // The pan moves by the drag between press and release: pressed at (10, 10) and released at
    // (40, 25) adds (30, 15).
    panX_ += position.x() - downX_;
    panY_ += position.y() - downY_;
    ControlChanged();
}

void TEffectBrowserDialog::wheelEvent(QWheelEvent* event) {
    // Only the vertical angle delta counts; the event is accepted either way, so it goes no
    // further.
    const int delta = event->angleDelta().y();
    if (delta > 0)
        ZoomPreviewsIn();
    else if (delta < 0)
        ZoomPreviewsOut();
    event->accept();
}

void TEffectBrowserDialog::ZoomPreviewsIn() {
    for (TPreviewImage* preview : {sourcePreview_, resultPreview_})
        preview->SetScale(preview->Scale() + kWheelStep);
}

// A scale of 0.2 stays as it is, since 0.2 - 0.2 is not above 0.01.
void TEffectBrowserDialog::ZoomPreviewsOut() {
    for (TPreviewImage* preview : {sourcePreview_, resultPreview_})
        if (preview->Scale() - kWheelStep > kSmallestScale)
            preview->SetScale(preview->Scale() - kWheelStep);
    // The preview is drawn again after the scale change.
    ControlChanged();
}

void TEffectBrowserDialog::GammaChanged() {
    const double gamma = GammaOfBar(gammaBar_->value());
    gammaField_->setText(QLocale().toString(gamma));
    gammaCurveLabel_->setPixmap(QPixmap::fromImage(GammaCurve(gamma)));
    ControlChanged();
}

void TEffectBrowserDialog::DespeckleOptionsChanged() {
    const bool on = despeckleValueBox_->isChecked();
    for (QWidget* w :
         std::initializer_list<QWidget*>{despeckleBar_, despeckleSpin_, despeckleMinLabel_,
                                         despeckleMaxLabel_, despeckleValueLabel_, featuresBox_})
        w->setEnabled(on);
    // The two feature options need both Set Value and Features checked.
    const bool features = on && featuresBox_->isChecked();
    antialiasBox_->setEnabled(features);
    horizontalBox_->setEnabled(features);
    ControlChanged();
}

void TEffectBrowserDialog::DespeckleBarChange() {
    SetQuietly(despeckleSpin_, despeckleBar_->value());
    ControlChanged();
}

void TEffectBrowserDialog::DespeckleSpinChange() {
    // An empty field changes nothing. Otherwise the bar follows with its signal blocked, so
    // DespeckleBarChange does not write back into the field being typed.
    if (MarkEmptyField(despeckleSpin_)) return;
    {
        const QSignalBlocker blocker(despeckleBar_);
        despeckleBar_->setValue(despeckleSpin_->value());
    }
    ControlChanged();
}

void TEffectBrowserDialog::GaussianBarChange() {
    // Bar 150 shows 1.50 in the field.
    SetQuietly(gaussianSpin_, gaussianBar_->value() / 100.0);
    ControlChanged();
}

void TEffectBrowserDialog::GaussianSpinChange() {
    if (MarkEmptyField(gaussianSpin_)) return;
    {
        const QSignalBlocker blocker(gaussianBar_);
        // The value times 100 is rounded half to even, so the field's two decimals map to whole
        // bar positions, e.g. 0.25 gives 25.
        gaussianBar_->setValue(int(RoundHalfEven(gaussianSpin_->value() * 100)));
    }
    ControlChanged();
}

void TEffectBrowserDialog::SplitBarChange() {
    SetQuietly(splitSpin_, splitBar_->value());
    ControlChanged();
}

void TEffectBrowserDialog::SplitSpinChange() {
    if (MarkEmptyField(splitSpin_)) return;
    {
        const QSignalBlocker blocker(splitBar_);
        splitBar_->setValue(splitSpin_->value());
    }
    ControlChanged();
}

void TEffectBrowserDialog::ChooseColor(TColorSwatch* swatch) {
    const std::optional<QColor> chosen = AskColor(swatch->Color());
    if (!chosen) return;
    // The alpha of the chosen colour is dropped.
    const QColor colour(chosen->red(), chosen->green(), chosen->blue());
    swatch->SetColor(colour);
    tintColor_ = WindowsColorOf(colour);
    htmlColorEdit_->setText(HtmlColorText(colour));
    ControlChanged();
}

void TEffectBrowserDialog::StartPicking() {
    colorPalette_->setCursor(Qt::CrossCursor);
    picking_ = true;
}

void TEffectBrowserDialog::PickAt(QPoint position) {
    // Picking runs from the mouse entering the palette until a left click; moving shows the colour
    // under the cursor in the swatch and field without applying it.
    if (!picking_) return;
    const TColor32 pixel = colorPalette_->PixelAt(position);
    if (AlphaOf(pixel) == 0) return; // outside the disc
    const QColor colour(RedOf(pixel), GreenOf(pixel), BlueOf(pixel));
    tintSwatch_->SetColor(colour);
    htmlColorEdit_->setText(HtmlColorText(colour));
}

void TEffectBrowserDialog::PaletteClicked(Qt::MouseButton button, QPoint) {
    // A left click takes the swatch's colour as the tint and applies it; a right click resumes
    // picking.
    if (button == Qt::LeftButton) {
        colorPalette_->setCursor(Qt::ArrowCursor);
        picking_ = false;
        tintColor_ = WindowsColorOf(tintSwatch_->Color());
        ControlChanged();
    } else if (button == Qt::RightButton) {
        // The cross cursor marks picking as active again.
        colorPalette_->setCursor(Qt::CrossCursor);
        picking_ = true;
    }
}

void TEffectBrowserDialog::HtmlColorTyped() {
    const QString text = htmlColorEdit_->text();
    // Six characters without "#" get one in front, e.g. FF8000 becomes #FF8000; the setText runs
    // this handler again, now with seven characters.
    if (text.size() == 6 && !text.startsWith(u'#')) {
        htmlColorEdit_->setText(QLatin1Char('#') + text); // runs this handler again
        return;
    }
    // Other lengths are taken as typing still in progress and leave the swatch alone.
    if (text.size() != 7) return;
    // Text such as "#GG0000" throws from HexByte; Guarded shows the message.
    const int red = HexByte(text.mid(1, 2));
    const int green = HexByte(text.mid(3, 2));
    const int blue = HexByte(text.mid(5, 2));
    // Only the swatch changes here; TakeHtmlColor turns its colour into the tint on key release.
    tintSwatch_->SetColor(QColor(red, green, blue));
}

void TEffectBrowserDialog::TakeHtmlColor() {
    tintColor_ = WindowsColorOf(tintSwatch_->Color());
    ControlChanged();
}

bool TEffectBrowserDialog::eventFilter(QObject* watched, QEvent* event) {
    // Auto-repeated releases are skipped, so a held key applies the colour once, on its final
    // release; the event still goes on to the base filter.
    if (watched == htmlColorEdit_ && event->type() == QEvent::KeyRelease &&
        !static_cast<QKeyEvent*>(event)->isAutoRepeat())
        TakeHtmlColor();
    return QDialog::eventFilter(watched, event);
}

void TEffectBrowserDialog::WidthSpinChange() {
    // Nothing is derived before InitFromImage gives an aspect, or for a picture of height 0.
    if (MarkEmptyField(widthSpin_) || aspect_ == 0) return;
    // With 800x600 (aspect 1.333…) and 400 typed, the height becomes 300; that runs
    // HeightSpinChange, whose scope finds linkSource_ at 1 and leaves the width alone.
    const TLinkScope link(linkSource_, 1);
    // The exchange never writes back into the field the user is typing in.
    if (lockAspectBox_->isChecked() && linkSource_ != 2)
        heightSpin_->setValue(FieldValue(widthSpin_->value() / aspect_));
    // Percentages are relative to the start image: 400 of 800 gives 50 and 300 of 600 gives 50.
    SetQuietly(percentWidthSpin_, FieldValue(widthSpin_->value() / (startImage_.Width() / 100.0)));
    SetQuietly(percentHeightSpin_,
               FieldValue(heightSpin_->value() / (startImage_.Height() / 100.0)));
}

void TEffectBrowserDialog::HeightSpinChange() {
    if (MarkEmptyField(heightSpin_) || aspect_ == 0) return;
    const TLinkScope link(linkSource_, 2);
    // Height 300 at aspect 1.333… gives width 400.
    if (lockAspectBox_->isChecked() && linkSource_ != 1)
        widthSpin_->setValue(FieldValue(heightSpin_->value() * aspect_));
    SetQuietly(percentWidthSpin_, FieldValue(widthSpin_->value() / (startImage_.Width() / 100.0)));
    SetQuietly(percentHeightSpin_,
               FieldValue(heightSpin_->value() / (startImage_.Height() / 100.0)));
}

void TEffectBrowserDialog::PercentWidthSpinChange() {
    if (MarkEmptyField(percentWidthSpin_)) return;
    // With Synchron on, the height percentage follows; its handler sets both pixel fields, and the
    // lines below set them again from the same percentages.
    if (synchronBox_->isChecked()) percentHeightSpin_->setValue(percentWidthSpin_->value());
    // Quiet, so the pixel-field handlers do not recompute the percentages: 50% of 800 gives 400.
    SetQuietly(widthSpin_,
               FieldValue(percentWidthSpin_->value() * double(startImage_.Width()) / 100));
    SetQuietly(heightSpin_,
               FieldValue(percentHeightSpin_->value() * double(startImage_.Height()) / 100));
}

void TEffectBrowserDialog::PercentHeightSpinChange() {
    if (MarkEmptyField(percentHeightSpin_)) return;
    if (synchronBox_->isChecked()) percentWidthSpin_->setValue(percentHeightSpin_->value());
    SetQuietly(widthSpin_,
               FieldValue(percentWidthSpin_->value() * double(startImage_.Width()) / 100));
    SetQuietly(heightSpin_,
               FieldValue(percentHeightSpin_->value() * double(startImage_.Height()) / 100));
}

void TEffectBrowserDialog::ApplyResize() {
    Guarded([this] {
        {
            // The working result itself is resized, not a copy, to the pixel fields; the wait
            // caption ends before the preview is redrawn.
            const TWaitCaption wait(*this);
            ResizeToFields(result_);
        }
        RefreshPreview();
    });
}

void TEffectBrowserDialog::AngleSpinChange() {
    // An emptied field leaves the preview as it is.
    if (MarkEmptyField(angleSpin_)) return;
    ControlChanged();
}

} // namespace vz
