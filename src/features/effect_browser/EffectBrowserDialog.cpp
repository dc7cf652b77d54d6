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
#include <span>
#include <stdexcept>

namespace vz {

namespace {

constexpr int kPreviewWidth = 226;
constexpr int kPreviewHeight = 186;
constexpr int kPaletteSize = 114;
constexpr double kWheelStep = 0.2;
constexpr double kSmallestScale = 0.01;
constexpr TColor32 kPreviewFill = 0x00FFFFFF;

const QString kCaption = QStringLiteral("Effect Browser");
const QString kWaitCaption = QStringLiteral("Effect Browser - Please wait...");

// What an item of a kernel list runs.
enum class TKernelKind { Kernel3, Kernel5, EmbossClassic };
struct TKernelItem {
    const char* Text;
    TKernelKind Kind;
    int Number;
};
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

enum TList { AntialiasList, SharpenList, GlowList, EdgesList, EmbossList, VibrateList };
const TKernelList kKernelLists[] = {
    {kAntialiasItems, 2}, {kSharpenItems, 1}, {kGlowItems, 1},
    {kEdgeItems, 0},      {kEmbossItems, 0},  {kVibrateItems, 1},
};

const char* const kResizeFilters[] = {"Nearest", "Linear", "Spline", "Lanczos", "Mitchell"};
constexpr int kDefaultResizeFilter = 3;

const char* const kDegrees[] = {"Free Rotate", "Rotate 90°",      "Rotate 180°",
                                "Rotate 270°", "Flip Horizontal", "Flip Vertical"};

// A number for a pixel or percentage field: rounded half to even, kept within the
// field's range (0 and up).
int FieldValue(double value) {
    return static_cast<int>(std::clamp<long long>(RoundHalfEven(value), 0, INT_MAX));
}

// Sets a field without running its handler; a value set this way is valid.
template <typename Field, typename Value> void SetQuietly(Field* field, Value value) {
    {
        const QSignalBlocker blocker(field);
        field->setValue(value);
    }
    MarkEmptyField(field);
}

// Marks the field light red while its text is empty. Typed valid numbers reach the
// field's own handler through its valueChanged signal.
void WatchEmpty(QAbstractSpinBox* field) {
    if (auto* edit = field->findChild<QLineEdit*>())
        QObject::connect(edit, &QLineEdit::textChanged, field, [field] { MarkEmptyField(field); });
}

// The hourglass and the waiting caption for the length of a commit.
class TWaitCaption {
public:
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
    AskColor = [this](const QColor& initial) -> std::optional<QColor> {
        const QColor chosen = QColorDialog::getColor(initial, this);
        if (!chosen.isValid()) return std::nullopt;
        return chosen;
    };
    ShowError = [this](const QString& message) { QMessageBox::critical(this, kCaption, message); };
    BuildForm();
    FormCreate();
}

TEffectBrowserDialog::~TEffectBrowserDialog() = default;

// --- creation ---

void TEffectBrowserDialog::FormCreate() {
    if (settings_) {
        ApplyBox->setChecked(settings_->Read(kFiltersChangeAndApply));
        DefaultBox->setChecked(settings_->Read(kFiltersDefaultSliders));
    }
    fTintColor_ = -1;
}

void TEffectBrowserDialog::FormDestroy() {
    if (!settings_) return;
    settings_->Write(kFiltersChangeAndApply, ApplyBox->isChecked());
    settings_->Write(kFiltersDefaultSliders, DefaultBox->isChecked());
}

void TEffectBrowserDialog::BuildForm() {
    setObjectName(QStringLiteral("FB"));
    setWindowTitle(kCaption);
    setModal(true);

    auto* left = new QVBoxLayout;
    auto* listTitle = Caption(QStringLiteral("Change Effect"), this);
    listTitle->setStyleSheet(QStringLiteral("font-weight: bold"));
    left->addWidget(listTitle);
    EffectList = new QListWidget(this);
    EffectList->setObjectName(QStringLiteral("EffectList"));
    for (const TEffectEntry& effect : kEffectCatalog)
        EffectList->addItem(QString::fromUtf8(effect.ListItem));
    EffectList->setCurrentRow(0);
    left->addWidget(EffectList, 1);
    ApplyBox = Box("ApplyBox", QStringLiteral("Change && Apply"));
    left->addWidget(ApplyBox);

    auto* previews = new QHBoxLayout;
    for (TPreviewImage** preview : {&SrcImg, &DstImg}) {
        *preview = new TPreviewImage(this);
        (*preview)->setFixedSize(kPreviewWidth, kPreviewHeight);
        (*preview)->SetBackground(Qt::white);
        previews->addWidget(*preview);
        connect(*preview, &TPreviewImage::ImageMouseDown, this,
                &TEffectBrowserDialog::ImgMouseDown);
        connect(*preview, &TPreviewImage::ImageMouseUp, this, &TEffectBrowserDialog::ImgMouseUp);
    }
    SrcImg->setObjectName(QStringLiteral("SrcImg"));
    DstImg->setObjectName(QStringLiteral("DstImg"));

    Pages = new QStackedWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    for (int i = 0; i < kEffectCount; ++i)
        Pages->addWidget(BuildPage(i));

    auto* buttons = new QHBoxLayout;
    DefaultBtn = new QPushButton(QStringLiteral("Default"), this);
    DefaultBtn->setObjectName(QStringLiteral("Default"));
    DefaultBox = Box("DefaultBox", QStringLiteral("Sliders"));
    DefaultBox->setChecked(true);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OK"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("Cancel"));
    buttons->addWidget(DefaultBtn);
    buttons->addWidget(DefaultBox);
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);

    auto* right = new QVBoxLayout;
    right->addLayout(previews);
    right->addWidget(Pages, 1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right, 1);
    auto* form = new QVBoxLayout(this);
    form->addLayout(columns, 1);
    form->addLayout(buttons);

    connect(EffectList, &QListWidget::currentRowChanged, this,
            &TEffectBrowserDialog::EffectListClick);
    connect(OKBtn, &QPushButton::clicked, this, &TEffectBrowserDialog::OKClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(DefaultBtn, &QPushButton::clicked, this, &TEffectBrowserDialog::DefaultClick);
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
        content = BuildListPage(SharpenBox, "SharpenBox", SharpenList);
        break;
    case 10:
        content = BuildNoisePage();
        break;
    case 11:
        content = BuildListPage(GlowBox, "GlowBox", GlowList);
        break;
    case 12:
        content = BuildListPage(EdgesBox, "EdgesBox", EdgesList);
        break;
    case 13:
        content = BuildListPage(EmbossBox, "EmbossBox", EmbossList);
        break;
    case 14:
        content = BuildMosaicPage();
        break;
    case 15:
        content = BuildListPage(VibrateBox, "VibrateBox", VibrateList);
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
    BrightnessBar = Bar("BrightnessBar", -32768, 32767, 0);
    ContrastBar = Bar("ContrastBar", -255, 255, 0);
    grid->addWidget(Caption(QStringLiteral("Brightness"), page), 0, 0);
    grid->addWidget(BrightnessBar, 0, 1);
    grid->addWidget(Caption(QStringLiteral("Contrast"), page), 1, 0);
    grid->addWidget(ContrastBar, 1, 1);
    grid->setRowStretch(2, 1);
    for (QSlider* bar : {BrightnessBar, ContrastBar})
        connect(bar, &QSlider::valueChanged, this, &TEffectBrowserDialog::Check);
    return page;
}

QWidget* TEffectBrowserDialog::BuildColorTransformPage() {
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    InvertBox = Box("InvertBox", QStringLiteral("Negative"));
    SwapBox = Box("SwapBox", QStringLiteral("Swap Channels"));
    GrayBox = Box("GrayBox", QStringLiteral("Grayscale"));
    PosterizeBox = Box("PosterizeBox", QStringLiteral("Posterize"));
    SolarizeBox = Box("SolarizeBox", QStringLiteral("Solarize"));
    PosterizeBar = Bar("PosterizeBar", 1, 255, 1);
    SolarizeBar = Bar("SolarizeBar", 0, 255, 0);
    grid->addWidget(InvertBox, 0, 0);
    grid->addWidget(SwapBox, 1, 0);
    grid->addWidget(GrayBox, 2, 0);
    grid->addWidget(PosterizeBox, 3, 0);
    grid->addWidget(PosterizeBar, 3, 1);
    grid->addWidget(SolarizeBox, 4, 0);
    grid->addWidget(SolarizeBar, 4, 1);
    grid->setRowStretch(5, 1);
    for (QCheckBox* box : {InvertBox, SwapBox, GrayBox, PosterizeBox, SolarizeBox})
        connect(box, &QCheckBox::toggled, this, &TEffectBrowserDialog::Check);
    for (QSlider* bar : {PosterizeBar, SolarizeBar})
        connect(bar, &QSlider::valueChanged, this, &TEffectBrowserDialog::Check);
    return page;
}

QWidget* TEffectBrowserDialog::BuildGammaPage() {
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    GammaBar = Bar("GammaBar", 100, 5000, 1000);
    GammaLabel = new QLineEdit(page);
    GammaLabel->setObjectName(QStringLiteral("GammaLabel"));
    GammaLabel->setReadOnly(true);
    GammaLabel->setText(QLocale().toString(GammaOfBar(1000)));
    GammaImage = new QLabel(page);
    GammaImage->setObjectName(QStringLiteral("GammaImage"));
    GammaImage->setFixedSize(128, 128);
    GammaImage->setPixmap(QPixmap::fromImage(GammaCurve(1.0)));
    grid->addWidget(Caption(QStringLiteral("0.1"), page), 0, 0);
    grid->addWidget(GammaBar, 0, 1);
    grid->addWidget(Caption(QStringLiteral("5.0"), page), 0, 2);
    grid->addWidget(Caption(QStringLiteral("Gamma Value"), page), 1, 0);
    grid->addWidget(GammaLabel, 1, 1);
    auto* curve = new QGridLayout;
    curve->addWidget(Caption(QStringLiteral("Monitor Pixel Output"), page), 0, 0, 1, 3);
    curve->addWidget(Caption(QStringLiteral("255"), page), 1, 0, Qt::AlignTop);
    curve->addWidget(GammaImage, 1, 1);
    curve->addWidget(Caption(QStringLiteral("0"), page), 2, 0);
    curve->addWidget(Caption(QStringLiteral("Pixel value"), page), 2, 1, Qt::AlignCenter);
    curve->addWidget(Caption(QStringLiteral("255"), page), 2, 2);
    grid->addLayout(curve, 2, 0, 1, 3);
    grid->setRowStretch(3, 1);
    connect(GammaBar, &QSlider::valueChanged, this, &TEffectBrowserDialog::GammaBarChange);
    return page;
}

QWidget* TEffectBrowserDialog::BuildHslPage() {
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    HueBar = Bar("HueBar", -32768, 32767, 0);
    SaturationBar = Bar("SaturationBar", -32768, 32767, 0);
    LightnessBar = Bar("LightnessBar", -32768, 32767, 0);
    const char* captions[] = {"Hue", "Saturation", "Lightness"};
    int row = 0;
    for (QSlider* bar : {HueBar, SaturationBar, LightnessBar}) {
        grid->addWidget(Caption(QString::fromLatin1(captions[row]), page), row, 0);
        grid->addWidget(bar, row++, 1);
        connect(bar, &QSlider::valueChanged, this, &TEffectBrowserDialog::Check);
    }
    grid->setRowStretch(row, 1);
    return page;
}

QWidget* TEffectBrowserDialog::BuildRgbPage() {
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    RedBar = Bar("RedBar", -255, 255, 0);
    GreenBar = Bar("GreenBar", -255, 255, 0);
    BlueBar = Bar("BlueBar", -255, 255, 0);
    const char* captions[] = {"Red", "Green", "Blue"};
    int row = 0;
    for (QSlider* bar : {RedBar, GreenBar, BlueBar}) {
        grid->addWidget(Caption(QString::fromLatin1(captions[row]), page), row, 0);
        grid->addWidget(bar, row++, 1);
        connect(bar, &QSlider::valueChanged, this, &TEffectBrowserDialog::Check);
    }
    grid->setRowStretch(row, 1);
    return page;
}

QWidget* TEffectBrowserDialog::BuildTintPage() {
    auto* page = new QWidget(this);
    page->setAttribute(Qt::WA_StaticContents); // the palette page repaints without flicker
    auto* grid = new QGridLayout(page);
    TintColor = new TColorSwatch(page);
    TintColor->setObjectName(QStringLiteral("TintColor"));
    TintColor->setFixedSize(40, 40);
    HTMLColor = new QLineEdit(QStringLiteral("#FFFFFF"), page);
    HTMLColor->setObjectName(QStringLiteral("HTMLColor"));
    HTMLColor->installEventFilter(this);
    auto* paletteGroup = new QGroupBox(QStringLiteral("Palette"), page);
    Palette = new TPalettePicture(kPaletteSize, paletteGroup);
    Palette->setObjectName(QStringLiteral("Palette"));
    (new QVBoxLayout(paletteGroup))->addWidget(Palette, 0, Qt::AlignCenter);
    grid->addWidget(Caption(QStringLiteral("Select Color"), page), 0, 0);
    grid->addWidget(TintColor, 1, 0);
    grid->addWidget(Caption(QStringLiteral("Value:"), page), 2, 0);
    grid->addWidget(Caption(QStringLiteral("HTML Value:"), page), 3, 0);
    grid->addWidget(HTMLColor, 4, 0);
    grid->addWidget(paletteGroup, 0, 1, 6, 1);
    grid->setRowStretch(5, 1);
    connect(TintColor, &TColorSwatch::Clicked, this, [this] { ColorShapeMouseUp(TintColor); });
    connect(Palette, &TPalettePicture::MouseEntered, this,
            &TEffectBrowserDialog::PaletteMouseEnter);
    connect(Palette, &TPalettePicture::MouseMoved, this, &TEffectBrowserDialog::PaletteMouseMove);
    connect(Palette, &TPalettePicture::MousePressed, this, &TEffectBrowserDialog::PaletteMouseDown);
    connect(HTMLColor, &QLineEdit::textChanged, this,
            [this] { Guarded([this] { HTMLColorChange(); }); });
    return page;
}

QWidget* TEffectBrowserDialog::BuildBlurPage() {
    BlurPages = new QTabWidget(this);
    BlurPages->setObjectName(QStringLiteral("BlurPages"));

    auto* standard = new QWidget(BlurPages);
    AntialiasingBox = new QComboBox(standard);
    AntialiasingBox->setObjectName(QStringLiteral("AntialiasingBox"));
    for (const TKernelItem& item : kKernelLists[AntialiasList].Items)
        AntialiasingBox->addItem(QString::fromLatin1(item.Text));
    AntialiasingBox->setCurrentIndex(kKernelLists[AntialiasList].Default);
    auto* standardColumn = new QVBoxLayout(standard);
    standardColumn->addWidget(AntialiasingBox);
    standardColumn->addStretch(1);

    auto* gaussian = new QWidget(BlurPages);
    GaussianBar = Bar("GaussianBar", 1, 10000, 1);
    GaussianSpin = new QDoubleSpinBox(gaussian);
    GaussianSpin->setObjectName(QStringLiteral("GaussianSpin"));
    GaussianSpin->setRange(0.01, 100);
    GaussianSpin->setDecimals(2);
    GaussianSpin->setSingleStep(0.1);
    GaussianSpin->setValue(0.01);
    auto* gaussianGrid = new QGridLayout(gaussian);
    gaussianGrid->addWidget(Caption(QStringLiteral("Radius"), gaussian), 0, 0);
    gaussianGrid->addWidget(GaussianBar, 0, 1);
    gaussianGrid->addWidget(Caption(QStringLiteral("Value"), gaussian), 1, 0);
    gaussianGrid->addWidget(GaussianSpin, 1, 1);
    gaussianGrid->setRowStretch(2, 1);

    auto* split = new QWidget(BlurPages);
    SplitBar = Bar("SplitBar", 0, 180, 0);
    SplitSpin = new QSpinBox(split);
    SplitSpin->setObjectName(QStringLiteral("SplitSpin"));
    SplitSpin->setRange(0, 180);
    auto* splitGrid = new QGridLayout(split);
    splitGrid->addWidget(Caption(QStringLiteral("Amount"), split), 0, 0);
    splitGrid->addWidget(SplitBar, 0, 1);
    splitGrid->addWidget(Caption(QStringLiteral("Value"), split), 1, 0);
    splitGrid->addWidget(SplitSpin, 1, 1);
    splitGrid->setRowStretch(2, 1);

    BlurPages->addTab(standard, QStringLiteral("Standard"));
    BlurPages->addTab(gaussian, QStringLiteral("Gaussian"));
    BlurPages->addTab(split, QStringLiteral("Split"));

    connect(AntialiasingBox, &QComboBox::currentIndexChanged, this, &TEffectBrowserDialog::Check);
    connect(GaussianBar, &QSlider::valueChanged, this, &TEffectBrowserDialog::GaussianBarChange);
    connect(GaussianSpin, &QDoubleSpinBox::valueChanged, this,
            &TEffectBrowserDialog::GaussianSpinChange);
    connect(SplitBar, &QSlider::valueChanged, this, &TEffectBrowserDialog::SplitBarChange);
    connect(SplitSpin, &QSpinBox::valueChanged, this, &TEffectBrowserDialog::SplitSpinChange);
    connect(BlurPages, &QTabWidget::currentChanged, this,
            &TEffectBrowserDialog::Check); // BlurPagesChange
    WatchEmpty(GaussianSpin);
    WatchEmpty(SplitSpin);
    return BlurPages;
}

QWidget* TEffectBrowserDialog::BuildDespecklePage() {
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    ValueEnabled = Box("ValueEnabled", QStringLiteral("Set Value"));
    DespeckleBar = Bar("DespeckleBar", 0, 100, kDefaultDespeckle);
    DespeckleSpin = new QSpinBox(page);
    DespeckleSpin->setObjectName(QStringLiteral("DespeckleSpin"));
    DespeckleSpin->setRange(0, 100);
    DespeckleSpin->setValue(kDefaultDespeckle);
    MinLabel = Caption(QStringLiteral("Min"), page);
    MaxLabel = Caption(QStringLiteral("Max"), page);
    ValueLabel = Caption(QStringLiteral("Value"), page);
    auto* group = new QGroupBox(page);
    FeaturesBox = Box("FeaturesBox", QStringLiteral("Features"));
    AntialiasBox = Box("AntialiasBox", QStringLiteral("Antialias"));
    HorizontalBox = Box("HorizontalBox", QStringLiteral("Horizontal Removing"));
    auto* groupColumn = new QVBoxLayout(group);
    for (QCheckBox* box : {FeaturesBox, AntialiasBox, HorizontalBox})
        groupColumn->addWidget(box);
    grid->addWidget(ValueEnabled, 0, 0, 1, 3);
    grid->addWidget(MinLabel, 1, 0);
    grid->addWidget(DespeckleBar, 1, 1);
    grid->addWidget(MaxLabel, 1, 2);
    grid->addWidget(ValueLabel, 2, 0);
    grid->addWidget(DespeckleSpin, 2, 1);
    grid->addWidget(group, 3, 0, 1, 3);
    grid->setRowStretch(4, 1);
    for (QWidget* w :
         std::initializer_list<QWidget*>{DespeckleBar, DespeckleSpin, MinLabel, MaxLabel,
                                         ValueLabel, FeaturesBox, AntialiasBox, HorizontalBox})
        w->setEnabled(false);
    connect(ValueEnabled, &QCheckBox::toggled, this, &TEffectBrowserDialog::ValueEnabledClick);
    connect(FeaturesBox, &QCheckBox::toggled, this,
            &TEffectBrowserDialog::ValueEnabledClick); // AntialiasBoxClick
    connect(AntialiasBox, &QCheckBox::toggled, this, &TEffectBrowserDialog::Check);
    connect(HorizontalBox, &QCheckBox::toggled, this, &TEffectBrowserDialog::Check);
    connect(DespeckleBar, &QSlider::valueChanged, this, &TEffectBrowserDialog::DespeckleBarChange);
    connect(DespeckleSpin, &QSpinBox::valueChanged, this,
            &TEffectBrowserDialog::DespeckleSpinChange);
    WatchEmpty(DespeckleSpin);
    return page;
}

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
    connect(box, &QComboBox::currentIndexChanged, this, &TEffectBrowserDialog::Check);
    return page;
}

QWidget* TEffectBrowserDialog::BuildNoisePage() {
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    MonoNoise = new QRadioButton(QStringLiteral("Mono Noise"), page);
    MonoNoise->setObjectName(QStringLiteral("MonoNoise"));
    MonoNoise->setChecked(true);
    ColorNoise = new QRadioButton(QStringLiteral("Color Noise"), page);
    ColorNoise->setObjectName(QStringLiteral("ColorNoise"));
    NoiseBar = Bar("NoiseBar", 0, 255, 0);
    grid->addWidget(MonoNoise, 0, 0, 1, 3);
    grid->addWidget(ColorNoise, 1, 0, 1, 3);
    grid->addWidget(Caption(QStringLiteral("Volume"), page), 2, 0, 1, 3);
    grid->addWidget(Caption(QStringLiteral("0"), page), 3, 0);
    grid->addWidget(NoiseBar, 3, 1);
    grid->addWidget(Caption(QStringLiteral("255"), page), 3, 2);
    grid->setRowStretch(4, 1);
    connect(MonoNoise, &QRadioButton::toggled, this, &TEffectBrowserDialog::Check);
    connect(NoiseBar, &QSlider::valueChanged, this, &TEffectBrowserDialog::Check);
    return page;
}

QWidget* TEffectBrowserDialog::BuildMosaicPage() {
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    MosaicBar = Bar("MosaicBar", 0, 100, 0);
    grid->addWidget(Caption(QStringLiteral("Size"), page), 0, 0, 1, 3);
    grid->addWidget(Caption(QStringLiteral("0"), page), 1, 0);
    grid->addWidget(MosaicBar, 1, 1);
    grid->addWidget(Caption(QStringLiteral("100"), page), 1, 2);
    grid->setRowStretch(2, 1);
    connect(MosaicBar, &QSlider::valueChanged, this, &TEffectBrowserDialog::Check);
    return page;
}

QWidget* TEffectBrowserDialog::BuildResizePage() {
    auto* page = new QWidget(this);
    auto spin = [page](const char* name, int value) {
        auto* field = new QSpinBox(page);
        field->setObjectName(QString::fromLatin1(name));
        field->setRange(0, INT_MAX);
        field->setValue(value);
        WatchEmpty(field);
        return field;
    };
    WidthSpin = spin("WidthSpin", 0);
    HeightSpin = spin("HeightSpin", 0);
    PWidthSpin = spin("PWidthSpin", 100);
    PHeightSpin = spin("PHeightSpin", 100);
    LockBox = Box("LockBox", QStringLiteral("Loack aspect ratio "));
    LockBox->setChecked(true);
    SynchronBox = Box("SynchronBox", QStringLiteral("Synchron"));
    SynchronBox->setChecked(true);
    ResizeBox = new QComboBox(page);
    ResizeBox->setObjectName(QStringLiteral("ResizeBox"));
    for (const char* filter : kResizeFilters)
        ResizeBox->addItem(QString::fromLatin1(filter));
    ResizeBox->setCurrentIndex(kDefaultResizeFilter);
    ResizeApply = new QPushButton(QStringLiteral("Apply"), page);
    ResizeApply->setObjectName(QStringLiteral("ResizeApply"));

    auto* pixels = new QGroupBox(QStringLiteral("Actual Size (Pixels):"), page);
    auto* pixelGrid = new QGridLayout(pixels);
    pixelGrid->addWidget(Caption(QStringLiteral("Width"), pixels), 0, 0);
    pixelGrid->addWidget(WidthSpin, 0, 1);
    pixelGrid->addWidget(Caption(QStringLiteral("pix"), pixels), 0, 2);
    pixelGrid->addWidget(Caption(QStringLiteral("Height"), pixels), 1, 0);
    pixelGrid->addWidget(HeightSpin, 1, 1);
    pixelGrid->addWidget(Caption(QStringLiteral("pix"), pixels), 1, 2);
    pixelGrid->addWidget(LockBox, 2, 0, 1, 3);
    auto* percent = new QGroupBox(QStringLiteral("Percentage:"), page);
    auto* percentGrid = new QGridLayout(percent);
    percentGrid->addWidget(PWidthSpin, 0, 0);
    percentGrid->addWidget(Caption(QStringLiteral("%"), percent), 0, 1);
    percentGrid->addWidget(PHeightSpin, 1, 0);
    percentGrid->addWidget(Caption(QStringLiteral("%"), percent), 1, 1);
    percentGrid->addWidget(SynchronBox, 2, 0, 1, 2);
    auto* filter = new QGroupBox(QStringLiteral("Resize Filter:"), page);
    auto* filterRow = new QHBoxLayout(filter);
    filterRow->addWidget(ResizeBox, 1);
    filterRow->addWidget(ResizeApply);

    auto* grid = new QGridLayout(page);
    grid->addWidget(pixels, 0, 0);
    grid->addWidget(percent, 0, 1);
    grid->addWidget(filter, 1, 0, 1, 2);
    grid->setRowStretch(2, 1);

    connect(WidthSpin, &QSpinBox::valueChanged, this, &TEffectBrowserDialog::WidthSpinChange);
    connect(HeightSpin, &QSpinBox::valueChanged, this, &TEffectBrowserDialog::HeightSpinChange);
    connect(PWidthSpin, &QSpinBox::valueChanged, this, &TEffectBrowserDialog::PWidthSpinChange);
    connect(PHeightSpin, &QSpinBox::valueChanged, this, &TEffectBrowserDialog::PHeightSpinChange);
    connect(ResizeApply, &QPushButton::clicked, this, &TEffectBrowserDialog::ResizeApplyClick);
    return page;
}

QWidget* TEffectBrowserDialog::BuildRotatePage() {
    auto* page = new QWidget(this);
    auto* degrees = new QGroupBox(QStringLiteral("Degrees"), page);
    auto* degreesGrid = new QGridLayout(degrees);
    Degrees = new QButtonGroup(page);
    for (int i = 0; i < 6; ++i) {
        auto* item = new QRadioButton(QString::fromUtf8(kDegrees[i]), degrees);
        Degrees->addButton(item, i);
        degreesGrid->addWidget(item, i % 3, i / 3);
    }
    Degrees->button(0)->setChecked(true);

    auto* free = new QGroupBox(QStringLiteral("Free Rotate"), page);
    AngleSpin = new QDoubleSpinBox(free);
    AngleSpin->setObjectName(QStringLiteral("AngleSpin"));
    AngleSpin->setRange(0, 360);
    AngleSpin->setDecimals(2);
    AngleSpin->setValue(0);
    ColorShape = new TColorSwatch(free);
    ColorShape->setObjectName(QStringLiteral("ColorShape"));
    ColorShape->setFixedSize(32, 20);
    TransparentBox = Box("TransparentBox", QStringLiteral("Transparent"));
    TransparentBox->setChecked(true);
    auto* direction = new QGroupBox(QStringLiteral("Direction"), free);
    LeftBtn = new QRadioButton(QStringLiteral("Left"), direction);
    LeftBtn->setObjectName(QStringLiteral("Left"));
    RightBtn = new QRadioButton(QStringLiteral("Right"), direction);
    RightBtn->setObjectName(QStringLiteral("Right"));
    RightBtn->setChecked(true);
    auto* directionRow = new QHBoxLayout(direction);
    directionRow->addWidget(LeftBtn);
    directionRow->addWidget(RightBtn);
    auto* freeGrid = new QGridLayout(free);
    freeGrid->addWidget(Caption(QStringLiteral("Angle"), free), 0, 0);
    freeGrid->addWidget(AngleSpin, 0, 1);
    freeGrid->addWidget(Caption(QStringLiteral("Background Color"), free), 1, 0);
    freeGrid->addWidget(ColorShape, 1, 1);
    freeGrid->addWidget(TransparentBox, 2, 0, 1, 2);
    freeGrid->addWidget(direction, 3, 0, 1, 2);

    auto* row = new QHBoxLayout(page);
    row->addWidget(degrees);
    row->addWidget(free);

    connect(Degrees, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on) Check();
    });
    connect(AngleSpin, &QDoubleSpinBox::valueChanged, this, &TEffectBrowserDialog::AngleSpinChange);
    WatchEmpty(AngleSpin);
    connect(ColorShape, &TColorSwatch::Clicked, this, [this] { ColorShapeMouseUp(ColorShape); });
    connect(TransparentBox, &QCheckBox::toggled, this, &TEffectBrowserDialog::Check);
    connect(RightBtn, &QRadioButton::toggled, this, &TEffectBrowserDialog::Check);
    return page;
}

// --- operations ---

void TEffectBrowserDialog::InitFromImage(const TBitmap32& image) {
    fStartImage_ = image;
    ValueEnabledClick();
    {
        const QSignalBlocker blocker(EffectList);
        EffectList->setCurrentRow(0);
    }
    Pages->setCurrentIndex(0);
    fEffectIndex_ = 0;
    fResult_ = fStartImage_;
    fPanX_ = fPanY_ = 0;
    RefreshPreview();
    GammaImage->setPixmap(QPixmap::fromImage(GammaCurve(1.0)));
    SetQuietly(WidthSpin, image.Width());
    SetQuietly(HeightSpin, image.Height());
    fAspect_ = image.Height() > 0 ? double(image.Width()) / image.Height() : 0.0;
}

void TEffectBrowserDialog::SelectEffect(int index) {
    {
        const QSignalBlocker blocker(EffectList);
        EffectList->setCurrentRow(std::clamp(index, 0, kEffectCount - 1));
    }
    ShowEffectPage(true);
}

void TEffectBrowserDialog::RunEffect(TBitmap32& bitmap) {
    const auto runKernel = [this, &bitmap](QComboBox* box, int list) {
        const auto& items = kKernelLists[list].Items;
        const TKernelItem& item =
            items[std::size_t(std::clamp(box->currentIndex(), 0, int(items.size()) - 1))];
        switch (item.Kind) {
        case TKernelKind::Kernel3:
            fFilter_.Load3x3(item.Number);
            return fFilter_.Apply(bitmap);
        case TKernelKind::Kernel5:
            fFilter_.Load5x5(item.Number);
            return fFilter_.Apply(bitmap);
        case TKernelKind::EmbossClassic:
            return EmbossClassic(bitmap);
        }
    };
    switch (fEffectIndex_) {
    case 0:
        return BrightnessContrast(bitmap, BrightnessBar->value(), ContrastBar->value());
    case 1: {
        TColorTransform transform;
        transform.Gray = GrayBox->isChecked();
        transform.Invert = InvertBox->isChecked();
        transform.Swap = SwapBox->isChecked();
        transform.Posterize = PosterizeBox->isChecked();
        transform.PosterizeLevel = PosterizeBar->value();
        transform.Solarize = SolarizeBox->isChecked();
        transform.SolarizeThreshold = SolarizeBar->value();
        return ColorTransform(bitmap, transform);
    }
    case 2:
        return GammaCorrection(bitmap, GammaOfBar(GammaBar->value()));
    case 3:
        return HueSaturation(bitmap, HueBar->value(), SaturationBar->value(),
                             LightnessBar->value());
    case 4:
        return ColorChannels(bitmap, RedBar->value(), GreenBar->value(), BlueBar->value());
    case 5:
        return Sepia(bitmap);
    case 6:
        return GlassSatin(bitmap, fTintColor_ < 0 ? std::nullopt
                                                  : std::optional<TColor32>(WindowsColorToColor32(
                                                        unsigned(fTintColor_))));
    case 7:
        switch (BlurPages->currentIndex()) {
        case 1:
            return TentBlur(bitmap, static_cast<float>(GaussianBar->value() / 100.0));
        case 2:
            return SplitBlur(bitmap, SplitBar->value());
        default:
            return runKernel(AntialiasingBox, AntialiasList);
        }
    case 8:
        return DespeckleBrowser(
            bitmap, ValueEnabled->isChecked() ? DespeckleBar->value() : kDefaultDespeckle,
            HorizontalBox->isChecked(), AntialiasBox->isChecked());
    case 9:
        return runKernel(SharpenBox, SharpenList);
    case 10:
        return FilmGrain(bitmap, MonoNoise->isChecked(), NoiseBar->value());
    case 11:
        return runKernel(GlowBox, GlowList);
    case 12:
        return runKernel(EdgesBox, EdgesList);
    case 13:
        return runKernel(EmbossBox, EmbossList);
    case 14:
        return Mosaic(bitmap, MosaicBar->value());
    case 15:
        return runKernel(VibrateBox, VibrateList);
    case 17: {
        TRotateSettings rotate;
        rotate.Kind = static_cast<TRotateKind>(std::max(0, Degrees->checkedId()));
        rotate.Angle = AngleSpin->value();
        rotate.Right = RightBtn->isChecked();
        rotate.Transparent = TransparentBox->isChecked();
        const QColor background = ColorShape->Color();
        rotate.Colour = Color32(background.red(), background.green(), background.blue());
        return RotateImage(bitmap, rotate);
    }
    default: // 16: the Resize page works through its own "Apply"
        return;
    }
}

void TEffectBrowserDialog::RefreshPreview() {
    TBitmap32 before(kPreviewWidth, kPreviewHeight, kPreviewFill);
    DrawPreviewCrop(before, fResult_, fPanX_, fPanY_);
    TBitmap32 after = before;
    RunEffect(after);
    SrcImg->SetBitmap(before);
    DstImg->SetBitmap(after);
}

void TEffectBrowserDialog::ShowEffectPage(bool makeCurrent) {
    Pages->setCurrentIndex(EffectList->currentRow());
    if (makeCurrent) fEffectIndex_ = EffectList->currentRow();
    RefreshPreview();
}

void TEffectBrowserDialog::CommitEffect(bool force) {
    ShowEffectPage(false);
    if (force || ApplyBox->isChecked()) {
        const TWaitCaption wait(*this);
        // Once, so the caption and the cursor show before the long work; no input is
        // taken meanwhile.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        emit Committing();
        // On a copy: an effect that fails half-way leaves the working image as it was.
        TBitmap32 work = fResult_;
        RunEffect(work);
        fResult_ = std::move(work);
    }
    fEffectIndex_ = EffectList->currentRow();
    RefreshPreview();
}

void TEffectBrowserDialog::ResizeWorking(TBitmap32& bitmap) {
    const int filter = std::clamp(ResizeBox->currentIndex(), 0, 4);
    vz::ResizeWorking(bitmap, WidthSpin->value(), HeightSpin->value(), ResizeFilterAt(filter));
}

void TEffectBrowserDialog::Guarded(const std::function<void()>& work) {
    try {
        work();
    } catch (const std::exception& e) {
        ShowError(QString::fromStdString(e.what()));
    }
}

// --- event handlers ---

void TEffectBrowserDialog::EffectListClick() {
    Guarded([this] { CommitEffect(false); });
    // After a failed commit the page shown still becomes the current effect.
    if (fEffectIndex_ != EffectList->currentRow()) {
        fEffectIndex_ = EffectList->currentRow();
        Guarded([this] { RefreshPreview(); });
    }
}

void TEffectBrowserDialog::OKClick() {
    Guarded([this] {
        CommitEffect(true);
        accept();
    });
}

void TEffectBrowserDialog::DefaultClick() {
    if (DefaultBox->isChecked()) {
        for (QSlider* bar :
             {HueBar, SaturationBar, LightnessBar, RedBar, GreenBar, BlueBar, BrightnessBar,
              ContrastBar, SplitBar, SolarizeBar, NoiseBar, MosaicBar})
            bar->setValue(0);
        DespeckleBar->setValue(kDefaultDespeckle);
        GammaBar->setValue(1000);
        GaussianBar->setValue(1);
        PosterizeBar->setValue(1);
    }
    fResult_ = fStartImage_;
    Check();
}

void TEffectBrowserDialog::Check() {
    Guarded([this] { RefreshPreview(); });
}

void TEffectBrowserDialog::ImgMouseDown(QPoint position) {
    fDownX_ = position.x();
    fDownY_ = position.y();
}

void TEffectBrowserDialog::ImgMouseUp(QPoint position) {
    fPanX_ += position.x() - fDownX_;
    fPanY_ += position.y() - fDownY_;
    Check();
}

void TEffectBrowserDialog::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    if (delta > 0)
        FormMouseWheelUp();
    else if (delta < 0)
        FormMouseWheelDown();
    event->accept();
}

void TEffectBrowserDialog::FormMouseWheelUp() {
    for (TPreviewImage* preview : {SrcImg, DstImg})
        preview->SetScale(preview->Scale() + kWheelStep);
}

void TEffectBrowserDialog::FormMouseWheelDown() {
    for (TPreviewImage* preview : {SrcImg, DstImg})
        if (preview->Scale() - kWheelStep > kSmallestScale)
            preview->SetScale(preview->Scale() - kWheelStep);
    Check();
}

void TEffectBrowserDialog::GammaBarChange() {
    const double gamma = GammaOfBar(GammaBar->value());
    GammaLabel->setText(QLocale().toString(gamma));
    GammaImage->setPixmap(QPixmap::fromImage(GammaCurve(gamma)));
    Check();
}

void TEffectBrowserDialog::ValueEnabledClick() {
    const bool on = ValueEnabled->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{DespeckleBar, DespeckleSpin, MinLabel,
                                                      MaxLabel, ValueLabel, FeaturesBox})
        w->setEnabled(on);
    const bool features = on && FeaturesBox->isChecked();
    AntialiasBox->setEnabled(features);
    HorizontalBox->setEnabled(features);
    Check();
}

void TEffectBrowserDialog::DespeckleBarChange() {
    SetQuietly(DespeckleSpin, DespeckleBar->value());
    Check();
}

void TEffectBrowserDialog::DespeckleSpinChange() {
    if (MarkEmptyField(DespeckleSpin)) return;
    {
        const QSignalBlocker blocker(DespeckleBar);
        DespeckleBar->setValue(DespeckleSpin->value());
    }
    Check();
}

void TEffectBrowserDialog::GaussianBarChange() {
    SetQuietly(GaussianSpin, GaussianBar->value() / 100.0);
    Check();
}

void TEffectBrowserDialog::GaussianSpinChange() {
    if (MarkEmptyField(GaussianSpin)) return;
    {
        const QSignalBlocker blocker(GaussianBar);
        GaussianBar->setValue(int(RoundHalfEven(GaussianSpin->value() * 100)));
    }
    Check();
}

void TEffectBrowserDialog::SplitBarChange() {
    SetQuietly(SplitSpin, SplitBar->value());
    Check();
}

void TEffectBrowserDialog::SplitSpinChange() {
    if (MarkEmptyField(SplitSpin)) return;
    {
        const QSignalBlocker blocker(SplitBar);
        SplitBar->setValue(SplitSpin->value());
    }
    Check();
}

void TEffectBrowserDialog::ColorShapeMouseUp(TColorSwatch* swatch) {
    const std::optional<QColor> chosen = AskColor(swatch->Color());
    if (!chosen) return;
    const QColor colour(chosen->red(), chosen->green(), chosen->blue());
    swatch->SetColor(colour);
    fTintColor_ = WindowsColorOf(colour);
    HTMLColor->setText(HtmlColorText(colour));
    Check();
}

void TEffectBrowserDialog::PaletteMouseEnter() {
    Palette->setCursor(Qt::CrossCursor);
    picking_ = true;
}

void TEffectBrowserDialog::PaletteMouseMove(QPoint position) {
    if (!picking_) return;
    const TColor32 pixel = Palette->PixelAt(position);
    if (AlphaOf(pixel) == 0) return; // outside the disc
    const QColor colour(RedOf(pixel), GreenOf(pixel), BlueOf(pixel));
    TintColor->SetColor(colour);
    HTMLColor->setText(HtmlColorText(colour));
}

void TEffectBrowserDialog::PaletteMouseDown(Qt::MouseButton button, QPoint) {
    if (button == Qt::LeftButton) {
        Palette->setCursor(Qt::ArrowCursor);
        picking_ = false;
        fTintColor_ = WindowsColorOf(TintColor->Color());
        Check();
    } else if (button == Qt::RightButton) {
        Palette->setCursor(Qt::CrossCursor);
        picking_ = true;
    }
}

void TEffectBrowserDialog::HTMLColorChange() {
    const QString text = HTMLColor->text();
    if (text.size() == 6 && !text.startsWith(u'#')) {
        HTMLColor->setText(QLatin1Char('#') + text); // runs this handler again
        return;
    }
    if (text.size() != 7) return;
    const int red = HexByte(text.mid(1, 2));
    const int green = HexByte(text.mid(3, 2));
    const int blue = HexByte(text.mid(5, 2));
    TintColor->SetColor(QColor(red, green, blue));
}

void TEffectBrowserDialog::HTMLColorKeyUp() {
    fTintColor_ = WindowsColorOf(TintColor->Color());
    Check();
}

bool TEffectBrowserDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == HTMLColor && event->type() == QEvent::KeyRelease &&
        !static_cast<QKeyEvent*>(event)->isAutoRepeat())
        HTMLColorKeyUp();
    return QDialog::eventFilter(watched, event);
}

void TEffectBrowserDialog::WidthSpinChange() {
    if (MarkEmptyField(WidthSpin) || fAspect_ == 0) return;
    const TLinkScope link(linkSource_, 1);
    // The exchange never writes back into the field the user is typing in.
    if (LockBox->isChecked() && linkSource_ != 2)
        HeightSpin->setValue(FieldValue(WidthSpin->value() / fAspect_));
    SetQuietly(PWidthSpin, FieldValue(WidthSpin->value() / (fStartImage_.Width() / 100.0)));
    SetQuietly(PHeightSpin, FieldValue(HeightSpin->value() / (fStartImage_.Height() / 100.0)));
}

void TEffectBrowserDialog::HeightSpinChange() {
    if (MarkEmptyField(HeightSpin) || fAspect_ == 0) return;
    const TLinkScope link(linkSource_, 2);
    if (LockBox->isChecked() && linkSource_ != 1)
        WidthSpin->setValue(FieldValue(HeightSpin->value() * fAspect_));
    SetQuietly(PWidthSpin, FieldValue(WidthSpin->value() / (fStartImage_.Width() / 100.0)));
    SetQuietly(PHeightSpin, FieldValue(HeightSpin->value() / (fStartImage_.Height() / 100.0)));
}

void TEffectBrowserDialog::PWidthSpinChange() {
    if (MarkEmptyField(PWidthSpin)) return;
    if (SynchronBox->isChecked()) PHeightSpin->setValue(PWidthSpin->value());
    SetQuietly(WidthSpin, FieldValue(PWidthSpin->value() * double(fStartImage_.Width()) / 100));
    SetQuietly(HeightSpin, FieldValue(PHeightSpin->value() * double(fStartImage_.Height()) / 100));
}

void TEffectBrowserDialog::PHeightSpinChange() {
    if (MarkEmptyField(PHeightSpin)) return;
    if (SynchronBox->isChecked()) PWidthSpin->setValue(PHeightSpin->value());
    SetQuietly(WidthSpin, FieldValue(PWidthSpin->value() * double(fStartImage_.Width()) / 100));
    SetQuietly(HeightSpin, FieldValue(PHeightSpin->value() * double(fStartImage_.Height()) / 100));
}

void TEffectBrowserDialog::ResizeApplyClick() {
    Guarded([this] {
        {
            const TWaitCaption wait(*this);
            ResizeWorking(fResult_);
        }
        RefreshPreview();
    });
}

void TEffectBrowserDialog::AngleSpinChange() {
    if (MarkEmptyField(AngleSpin)) return;
    Check();
}

} // namespace vz
