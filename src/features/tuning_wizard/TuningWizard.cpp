#include "features/tuning_wizard/TuningWizard.h"

#include "imaging/effects/EffectRecipes.h"
#include "platform/AlphaClipboard.h"
#include "platform/WaitCursor.h"
#include "widgets/DialogArt.h"
#include "widgets/DialogControls.h"
#include "widgets/PreviewCrop.h"
#include "widgets/PreviewImage.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace vz {

namespace {

constexpr int kPreviewWidth = 231;
constexpr int kPreviewHeight = 247;
constexpr int kHueStripWidth = 186;
constexpr TColor32 kPreviewFill = 0x00FFFFFF;
constexpr int kPageCount = 9;
constexpr int kFirstEffectPage = 3;
constexpr int kLastEffectPage = 7;
constexpr int kPreviewPage = 8;

enum TSource { ThisImage = 0, Scanner = 1, RawImage = 2, Clipboard = 3 };

const QString kCaption = QStringLiteral("Tuning Wizard");

struct TWizardPage {
    const char* Page;
    const char* Banner;
};
constexpr TWizardPage kWizardPages[kPageCount] = {
    {"Default", "Load From:"},
    {"Scanner (TWAIN)", "Acquire (TWAIN):"},
    {"RAW Import", "RAW(Import) Options:"},
    {"Negative", "Negative Image:"},
    {"Gamma", "Gamma Corection:"},
    {"Enhance", "Enhance Colors..."},
    {"Remove Noise", "Optimization..."},
    {"Output", "Output Style:"},
    {"Preview", "Preview:"},
};

const QString kRawFilter = QStringLiteral("RAW Image (*.raw);;Fuji Film (*.rgb);;All Files (*)");

// The number fields of the raw page: a text that is not a whole number counts as 0.
int WholeNumber(const QLineEdit* field) {
    bool ok = false;
    const int value = field->text().trimmed().toInt(&ok);
    return ok ? value : 0;
}

QSlider* NewBar(QWidget* parent, const char* name, int min, int max, int position) {
    auto* bar = new QSlider(Qt::Horizontal, parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setRange(min, max);
    bar->setValue(position);
    return bar;
}

QCheckBox* NewBox(QWidget* parent, const char* name, const QString& text) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

} // namespace

TTuningWizard::TTuningWizard(QWidget* parent) : QDialog(parent) {
    ShowMessage = [this](const QString& message) {
        QMessageBox::information(this, kCaption, message);
    };
    ShowError = [this](const QString& message) { QMessageBox::critical(this, kCaption, message); };
    AskOpenFileName = [this](const QString& filter) {
        return QFileDialog::getOpenFileName(this, QString(), QString(), filter);
    };
    BuildForm();
    FormCreate();
}

TTuningWizard::~TTuningWizard() = default;

// --- creation ---

void TTuningWizard::FormCreate() {
    UpdateInfoLabel();
    GammaBarChange();
    Enhance();
    fDirty_ = false;
}

void TTuningWizard::BuildForm() {
    setObjectName(QStringLiteral("Modification"));
    setWindowTitle(kCaption);
    setModal(true);

    InfoLabel = new QLabel(this);
    InfoLabel->setObjectName(QStringLiteral("InfoLabel"));
    InfoLabel->setAutoFillBackground(true);
    InfoLabel->setMinimumHeight(75);
    InfoLabel->setStyleSheet(QStringLiteral(
        "background: white; font-size: 14pt; font-weight: bold; padding-left: 12px"));

    Image = new TPreviewImage(this);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setFixedSize(kPreviewWidth, kPreviewHeight);
    Image->SetBackground(palette().color(QPalette::Dark));
    connect(Image, &TPreviewImage::ImageMouseDown, this, &TTuningWizard::ImageMouseDown);
    connect(Image, &TPreviewImage::ImageMouseUp, this, &TTuningWizard::ImageMouseUp);

    Pages = new QStackedWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    for (int i = 0; i < kPageCount; ++i)
        Pages->addWidget(BuildPage(i));

    BackBtn = new QPushButton(QStringLiteral("< &Back"), this);
    BackBtn->setObjectName(QStringLiteral("Back"));
    BackBtn->setEnabled(false);
    NextBtn = new QPushButton(QStringLiteral("&Next >"), this);
    NextBtn->setObjectName(QStringLiteral("Next"));
    NextBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("Cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BackBtn);
    buttons->addWidget(NextBtn);
    buttons->addWidget(CancelBtn);

    auto* middle = new QHBoxLayout;
    middle->addWidget(Image, 0, Qt::AlignTop);
    middle->addWidget(Pages, 1);
    auto* form = new QVBoxLayout(this);
    form->addWidget(InfoLabel);
    form->addLayout(middle, 1);
    form->addLayout(buttons);

    connect(NextBtn, &QPushButton::clicked, this, [this] { Guarded([this] { NextClick(); }); });
    connect(BackBtn, &QPushButton::clicked, this, [this] { Guarded([this] { BackClick(); }); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

QWidget* TTuningWizard::BuildPage(int index) {
    QWidget* page = nullptr;
    switch (index) {
    case 0:
        page = BuildSourcePage();
        break;
    case 1:
        page = BuildScannerPage();
        break;
    case 2:
        page = BuildRawPage();
        break;
    case 3:
        page = BuildNegativePage();
        break;
    case 4:
        page = BuildGammaPage();
        break;
    case 5:
        page = BuildEnhancePage();
        break;
    case 6:
        page = BuildNoisePage();
        break;
    case 7:
        page = BuildOutputPage();
        break;
    default:
        page = BuildPreviewPage();
        break;
    }
    page->setObjectName(QString::fromLatin1(kWizardPages[index].Page));
    return page;
}

QWidget* TTuningWizard::BuildSourcePage() {
    auto* page = new QWidget(this);
    auto* group = new QGroupBox(QStringLiteral("Source:"), page);
    SrcBox = new QComboBox(group);
    SrcBox->setObjectName(QStringLiteral("SrcBox"));
    SrcBox->addItems({QStringLiteral("This Image"), QStringLiteral("Acquire - TWAIN"),
                      QStringLiteral("RAW Image"), QStringLiteral("Clipboard")});
    auto* row = new QHBoxLayout(group);
    row->addWidget(new QLabel(QStringLiteral("Select:"), group));
    row->addWidget(SrcBox, 1);
    auto* column = new QVBoxLayout(page);
    column->addWidget(group);
    column->addStretch(1);
    connect(SrcBox, &QComboBox::activated, this,
            [this](int index) { Guarded([this, index] { SrcBoxChange(index); }); });
    return page;
}

QWidget* TTuningWizard::BuildScannerPage() {
    auto* page = new QWidget(this);
    AcquireBtn = new QPushButton(QStringLiteral("Acquire"), page);
    AcquireBtn->setObjectName(QStringLiteral("AcquireBtn"));
    auto* column = new QVBoxLayout(page);
    column->addWidget(AcquireBtn, 0, Qt::AlignLeft);
    column->addStretch(1);
    connect(AcquireBtn, &QPushButton::clicked, this,
            [this] { Guarded([this] { AcquireBtnClick(); }); });
    return page;
}

QWidget* TTuningWizard::BuildRawPage() {
    auto* page = new QWidget(this);
    Button2 = new QPushButton(QStringLiteral("Open"), page);
    Button2->setObjectName(QStringLiteral("Button2"));
    FlipBox = NewBox(page, "FlipBox", QStringLiteral("Top/Bottom Flip"));
    auto* format = new QGroupBox(QStringLiteral("Format"), page);
    auto* formatGrid = new QGridLayout(format);
    RawGroup = new QButtonGroup(page);
    const char* layouts[] = {"Gray", "RGB", "BGR", "CMY", "CMYK"};
    for (int i = 0; i < 5; ++i) {
        auto* item = new QRadioButton(QString::fromLatin1(layouts[i]), format);
        RawGroup->addButton(item, i);
        formatGrid->addWidget(item, i % 3, i / 3);
    }
    RawGroup->button(TRawImage::LayoutRGB)->setChecked(true);
    auto field = [page](const char* name, const char* text) {
        auto* edit = new QLineEdit(QString::fromLatin1(text), page);
        edit->setObjectName(QString::fromLatin1(name));
        return edit;
    };
    RawWidth = field("RawWidth", "1600");
    RawHeight = field("RawHeight", "1200");
    RawStart = field("RawStart", "0");
    auto* grid = new QGridLayout(page);
    grid->addWidget(Button2, 0, 0);
    grid->addWidget(FlipBox, 0, 1, 1, 2);
    grid->addWidget(format, 1, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Width:"), page), 2, 0);
    grid->addWidget(RawWidth, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("pixels"), page), 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("Height:"), page), 3, 0);
    grid->addWidget(RawHeight, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("pixels"), page), 3, 2);
    grid->addWidget(new QLabel(QStringLiteral("Start position:"), page), 4, 0);
    grid->addWidget(RawStart, 4, 1);
    grid->setRowStretch(5, 1);

    const auto rawGroupClick = [this] { Guarded([this] { RawGroupClick(); }); };
    connect(Button2, &QPushButton::clicked, this, [this] { Guarded([this] { Button2Click(); }); });
    connect(RawGroup, &QButtonGroup::idToggled, this, [rawGroupClick](int, bool on) {
        if (on) rawGroupClick();
    });
    connect(FlipBox, &QCheckBox::toggled, this, rawGroupClick);
    for (QLineEdit* edit : {RawWidth, RawHeight, RawStart})
        connect(edit, &QLineEdit::textEdited, this, rawGroupClick);
    return page;
}

QWidget* TTuningWizard::BuildNegativePage() {
    auto* page = new QWidget(this);
    InvertBox = NewBox(page, "InvertBox", QStringLiteral("Invert"));
    auto* column = new QVBoxLayout(page);
    column->addWidget(InvertBox);
    column->addStretch(1);
    connect(InvertBox, &QCheckBox::toggled, this, &TTuningWizard::EffectClick);
    return page;
}

QWidget* TTuningWizard::BuildGammaPage() {
    auto* page = new QWidget(this);
    GammaBar = NewBar(page, "GammaBar", 100, 5000, 1000);
    GammaLabel = new QLineEdit(page);
    GammaLabel->setObjectName(QStringLiteral("GammaLabel"));
    GammaLabel->setReadOnly(true);
    GammaImage = new QLabel(page);
    GammaImage->setObjectName(QStringLiteral("GammaImage"));
    GammaImage->setFixedSize(128, 128);
    auto* grid = new QGridLayout(page);
    grid->addWidget(new QLabel(QStringLiteral("0.1"), page), 0, 0);
    grid->addWidget(GammaBar, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("5.0"), page), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Gamma Value"), page), 1, 0);
    grid->addWidget(GammaLabel, 1, 1);
    auto* curve = new QGridLayout;
    curve->addWidget(new QLabel(QStringLiteral("Monitor Pixel Output"), page), 0, 0, 1, 3);
    curve->addWidget(new QLabel(QStringLiteral("255"), page), 1, 0, Qt::AlignTop);
    curve->addWidget(GammaImage, 1, 1);
    curve->addWidget(new QLabel(QStringLiteral("0"), page), 2, 0);
    curve->addWidget(new QLabel(QStringLiteral("Pixel value"), page), 2, 1, Qt::AlignCenter);
    curve->addWidget(new QLabel(QStringLiteral("255"), page), 2, 2);
    grid->addLayout(curve, 2, 0, 1, 3);
    grid->setRowStretch(3, 1);
    connect(GammaBar, &QSlider::valueChanged, this, &TTuningWizard::GammaBarChange);
    return page;
}

QWidget* TTuningWizard::BuildEnhancePage() {
    auto* page = new QWidget(this);
    EnhanceBtn = new QRadioButton(QStringLiteral("Enhance"), page);
    EnhanceBtn->setObjectName(QStringLiteral("EnhanceBtn"));
    ManualBtn = new QRadioButton(QStringLiteral("Manual Settings"), page);
    ManualBtn->setObjectName(QStringLiteral("ManualBtn"));
    ManualBtn->setChecked(true);
    HSLPanel = new QWidget(page);
    HSLPanel->setObjectName(QStringLiteral("HSLPanel"));
    HueBar = NewBar(HSLPanel, "HueBar", -32768, 32767, 0);
    SaturationBar = NewBar(HSLPanel, "SaturationBar", -32768, 32767, 255);
    LightnessBar = NewBar(HSLPanel, "LightnessBar", -32768, 32767, 0);
    HueLabel = new QLabel(QStringLiteral("Hue"), HSLPanel);
    SaturationLabel = new QLabel(QStringLiteral("Saturation"), HSLPanel);
    LightnessLabel = new QLabel(QStringLiteral("Lightness"), HSLPanel);
    auto* panelGrid = new QGridLayout(HSLPanel);
    panelGrid->addWidget(HueLabel, 0, 0);
    panelGrid->addWidget(HueBar, 0, 1);
    panelGrid->addWidget(SaturationLabel, 1, 0);
    panelGrid->addWidget(SaturationBar, 1, 1);
    panelGrid->addWidget(LightnessLabel, 2, 0);
    panelGrid->addWidget(LightnessBar, 2, 1);

    hsl1_ = HueStrip(kHueStripWidth);
    hsl2_ = hsl1_;
    HSL1 = new QLabel(page);
    HSL1->setObjectName(QStringLiteral("HSL1"));
    HSL2 = new QLabel(page);
    HSL2->setObjectName(QStringLiteral("HSL2"));
    ShowHueStrip(HSL1, hsl1_);
    ShowHueStrip(HSL2, hsl2_);

    auto* column = new QVBoxLayout(page);
    column->addWidget(EnhanceBtn);
    column->addWidget(ManualBtn);
    column->addWidget(HSLPanel);
    column->addWidget(HSL1);
    column->addWidget(HSL2);
    column->addStretch(1);
    connect(ManualBtn, &QRadioButton::toggled, this, &TTuningWizard::Enhance);
    for (QSlider* bar : {HueBar, SaturationBar, LightnessBar})
        connect(bar, &QSlider::valueChanged, this, &TTuningWizard::EffectClick);
    return page;
}

QWidget* TTuningWizard::BuildNoisePage() {
    auto* page = new QWidget(this);
    auto* group = new QGroupBox(QStringLiteral("Optimization"), page);
    OptimizeBox = NewBox(group, "OptimizeBox", QStringLiteral("Optimize"));
    RemoveNoiseBox = NewBox(group, "RemoveNoiseBox", QStringLiteral("Remove Noise"));
    AntialiasBox = NewBox(group, "AntialiasBox", QStringLiteral("Antialias"));
    HorizontalBox = NewBox(group, "HorizontalBox", QStringLiteral("Horizontal"));
    AntialiasBox->setEnabled(false);
    HorizontalBox->setEnabled(false);
    auto* groupColumn = new QVBoxLayout(group);
    for (QCheckBox* box : {OptimizeBox, RemoveNoiseBox, AntialiasBox, HorizontalBox})
        groupColumn->addWidget(box);
    auto* column = new QVBoxLayout(page);
    column->addWidget(group);
    column->addStretch(1);
    connect(RemoveNoiseBox, &QCheckBox::toggled, this, &TTuningWizard::RemoveNoiseBoxClick);
    for (QCheckBox* box : {OptimizeBox, AntialiasBox, HorizontalBox})
        connect(box, &QCheckBox::toggled, this, &TTuningWizard::EffectClick);
    return page;
}

QWidget* TTuningWizard::BuildOutputPage() {
    auto* page = new QWidget(this);
    auto* group = new QGroupBox(QStringLiteral("Photo Style"), page);
    auto* groupColumn = new QVBoxLayout(group);
    PhotoStyle = new QButtonGroup(page);
    const char* styles[] = {"Normal - Coloured", "Gray Scale", "Classic Look"};
    for (int i = 0; i < 3; ++i) {
        auto* item = new QRadioButton(QString::fromLatin1(styles[i]), group);
        PhotoStyle->addButton(item, i);
        groupColumn->addWidget(item);
    }
    PhotoStyle->button(0)->setChecked(true);
    auto* column = new QVBoxLayout(page);
    column->addWidget(group);
    column->addStretch(1);
    connect(PhotoStyle, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on) EffectClick();
    });
    return page;
}

QWidget* TTuningWizard::BuildPreviewPage() {
    auto* page = new QWidget(this);
    FullPreviewBox = NewBox(page, "FullPreviewBox", QStringLiteral("Full Preview"));
    FullPreviewBox->setChecked(true);
    auto* column = new QVBoxLayout(page);
    column->addWidget(FullPreviewBox);
    column->addStretch(1);
    connect(FullPreviewBox, &QCheckBox::toggled, this, &TTuningWizard::EffectClick);
    return page;
}

void TTuningWizard::ShowHueStrip(QLabel* strip, const TBitmap32& hues) {
    const QImage image(reinterpret_cast<const uchar*>(hues.Bits()), hues.Width(), hues.Height(),
                       hues.Width() * int(sizeof(TColor32)), QImage::Format_ARGB32);
    strip->setPixmap(QPixmap::fromImage(image.scaled(kHueStripWidth + 1, 6)));
}

// --- operations ---

void TTuningWizard::InitFromImage(const TBitmap32& image) {
    fPanX_ = fPanY_ = 0;
    fImage_ = image;
    fSource_ = image;
    fResult_ = fSource_;
    RefreshPreview();
}

void TTuningWizard::RefreshPreview() {
    fDirty_ = true;
    fChanged_[std::size_t(Pages->currentIndex())] = true;
    ShowPreview();
}

void TTuningWizard::ShowPreview() {
    const int page = Pages->currentIndex();
    TBitmap32 preview(kPreviewWidth, kPreviewHeight, kPreviewFill);
    DrawPreviewCrop(preview, fResult_, fPanX_, fPanY_);
    ApplyPage(preview, page);
    Image->Show(preview, page == kPreviewPage && FullPreviewBox->isChecked());
}

void TTuningWizard::ApplyPage(TBitmap32& bitmap, int page) {
    switch (page) {
    case 3:
        return WizardNegative(bitmap, InvertBox->isChecked());
    case 4:
        return GammaCorrection(bitmap, GammaOfBar(GammaBar->value()));
    case 5:
        WizardEnhance(bitmap, EnhanceBtn->isChecked(), HueBar->value(), SaturationBar->value(),
                      LightnessBar->value());
        if (ManualBtn->isChecked()) {
            // The lower strip shows where each hue of the upper one goes.
            hsl2_ = hsl1_;
            HueSaturation(hsl2_, HueBar->value(), SaturationBar->value(), LightnessBar->value());
            ShowHueStrip(HSL2, hsl2_);
        }
        return;
    case 6:
        return WizardRemoveNoise(bitmap, HorizontalBox->isChecked(), OptimizeBox->isChecked(),
                                 AntialiasBox->isChecked(), RemoveNoiseBox->isChecked());
    case 7:
        return WizardOutput(bitmap, static_cast<TPhotoStyle>(std::max(0, PhotoStyle->checkedId())));
    case kPreviewPage:
        // The whole result, shown scaled to fit.
        if (FullPreviewBox->isChecked()) bitmap = fResult_;
        return;
    default: // the source pages
        return;
    }
}

void TTuningWizard::UpdateInfoLabel() {
    InfoLabel->setText(QString::fromLatin1(kWizardPages[Pages->currentIndex()].Banner));
}

void TTuningWizard::NextClick() {
    const int page = Pages->currentIndex();
    const bool finishing = page == kPreviewPage;
    if (fDirty_ || fChanged_[std::size_t(page)]) {
        if (page >= kFirstEffectPage && page <= kLastEffectPage) {
            const TWaitCursor wait;
            // On a copy: a page that fails half-way leaves the result as it was.
            TBitmap32 work = fResult_;
            ApplyPage(work, page);
            fResult_ = std::move(work);
            fChanged_[std::size_t(page)] = true;
        }
        fDirty_ = false;
    }
    if (page == kLastEffectPage) NextBtn->setText(QStringLiteral("Finish"));
    int next = page;
    if (page == 0) {
        BackBtn->setEnabled(true);
        const int source = SrcBox->currentIndex();
        next = source == Scanner ? 1 : source == RawImage ? 2 : kFirstEffectPage;
    } else if (page == 1) {
        next = kFirstEffectPage;
    } else if (page < kPreviewPage) {
        next = page + 1;
    }
    Pages->setCurrentIndex(next);
    UpdateInfoLabel();
    ShowPreview();
    if (finishing) accept();
}

void TTuningWizard::BackClick() {
    const int page = Pages->currentIndex();
    if (page == 0) return;
    const int back = (page == 2 || page == 3) ? 0 : page - 1;
    // First, so a failure leaves the wizard on the page it was on.
    RebuildResult(back);
    NextBtn->setText(QStringLiteral("Next >"));
    Pages->setCurrentIndex(back);
    UpdateInfoLabel();
    ShowPreview();
    if (back == 0) BackBtn->setEnabled(false);
}

void TTuningWizard::RebuildResult(int page) {
    const int last = std::min(page - 1, kLastEffectPage);
    TBitmap32 work = fSource_;
    const TWaitCursor wait;
    for (int p = kFirstEffectPage; p <= last; ++p)
        if (fChanged_[std::size_t(p)]) ApplyPage(work, p);
    fResult_ = std::move(work);
}

void TTuningWizard::SetSource(const TBitmap32& source) {
    fSource_ = source;
    fResult_ = fSource_;
    RefreshPreview();
}

void TTuningWizard::TwainTwainAcquire(const TBitmap32& image) {
    SetSource(image);
}

void TTuningWizard::Guarded(const std::function<void()>& work) {
    try {
        work();
    } catch (const std::exception& e) {
        ShowError(QString::fromStdString(e.what()));
    }
}

// --- event handlers ---

void TTuningWizard::SrcBoxChange(int index) {
    if (index == Clipboard) {
        if (!ClipboardHasBitmap()) {
            ShowMessage(QStringLiteral("Clipboard is empty!"));
            return;
        }
        TBitmap32 pasted;
        PasteBitmap32FromClipboard(pasted);
        SetSource(pasted);
    } else if (index == ThisImage) {
        // Back to the picture the wizard was opened on, after another source.
        SetSource(fImage_);
    }
}

void TTuningWizard::EffectClick() {
    Guarded([this] { RefreshPreview(); });
}

void TTuningWizard::GammaBarChange() {
    const double gamma = GammaOfBar(GammaBar->value());
    GammaLabel->setText(QLocale().toString(gamma));
    GammaImage->setPixmap(QPixmap::fromImage(GammaCurve(gamma)));
    EffectClick();
}

void TTuningWizard::Enhance() {
    const bool manual = ManualBtn->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{HSLPanel, HueBar, SaturationBar, LightnessBar,
                                                      HueLabel, SaturationLabel, LightnessLabel})
        w->setEnabled(manual);
    EffectClick();
}

void TTuningWizard::RemoveNoiseBoxClick() {
    const bool on = RemoveNoiseBox->isChecked();
    if (!on) {
        const QSignalBlocker antialias(AntialiasBox), horizontal(HorizontalBox);
        AntialiasBox->setChecked(false);
        HorizontalBox->setChecked(false);
    }
    AntialiasBox->setEnabled(on);
    HorizontalBox->setEnabled(on);
    EffectClick();
}

void TTuningWizard::ImageMouseDown(QPoint position) {
    fDownX_ = position.x();
    fDownY_ = position.y();
}

void TTuningWizard::ImageMouseUp(QPoint position) {
    fPanX_ += position.x() - fDownX_;
    fPanY_ += position.y() - fDownY_;
    EffectClick();
}

void TTuningWizard::AcquireBtnClick() {
    if (!AcquireImages) {
        ShowMessage(QStringLiteral("Twain is not installed."));
        return;
    }
    AcquireImages(*this);
}

void TTuningWizard::Button2Click() {
    const QString name = AskOpenFileName(kRawFilter);
    if (name.isEmpty()) return;
    fRawFile_ = name;
    RawGroupClick();
}

void TTuningWizard::RawGroupClick() {
    if (fRawFile_.isEmpty() || !QFileInfo(fRawFile_).isFile()) return;
    fRaw_.Layout = static_cast<std::uint8_t>(std::max(0, RawGroup->checkedId()));
    fRaw_.DataOffset = WholeNumber(RawStart);
    fRaw_.Width = WholeNumber(RawWidth);
    fRaw_.Height = WholeNumber(RawHeight);
    fRaw_.BottomUp = FlipBox->isChecked();
    fRaw_.Arrangement = TRawImage::Interleaved;
    fRaw_.LoadRaw(QFile::encodeName(fRawFile_).toStdString());
    SetSource(PictureToBitmap32(fRaw_.Bitmap));
}

} // namespace vz
