/*
 * A modal nine-page dialog. Pages 0 to 2 choose the picture: the opened image, a scan through the
 * AcquireImages hook, a raw file or the clipboard. Pages 3 to 7 each apply one correction, and
 * page 8 shows the outcome. source_ holds the chosen picture, and result_ holds source_ with the
 * corrections of the pages already passed. The preview shows a crop of result_ with only the
 * current page's operation applied. GoNext commits that operation into result_, and GoBack
 * rebuilds result_ from source_ by replaying the changed pages before the one it returns to.
 * dirty_ and changed_ record what must be committed or replayed. InitFromImage must run before
 * exec.
 */
#include "features/tuning_wizard/TuningWizard.h"

#include "imaging/effects/EffectRecipes.h"
#include "platform/AlphaClipboard.h"
#include "platform/WaitCursor.h"
#include "widgets/DialogArt.h"
#include "widgets/DialogControls.h"
#include "widgets/PreviewCrop.h"
#include "widgets/PreviewImage.h"
#include "widgets/ProgressRun.h"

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
#include <memory>

namespace vz {

namespace {

constexpr int kPreviewWidth = 231;
constexpr int kPreviewHeight = 247;
constexpr int kHueStripWidth = 186;
constexpr TColor32 kPreviewFill = 0x00FFFFFF;
const QString kCommitProgress = QStringLiteral("Applying the corrections to the picture...");
// Page indexes equal stack positions: 0 source, 1 scanner, 2 raw, 3 to 7 the effect pages in
// commit order, 8 preview.
constexpr int kPageCount = 9;
constexpr int kFirstEffectPage = 3;
constexpr int kLastEffectPage = 7;
constexpr int kPreviewPage = 8;

// The values follow the item order of the source combo box.
enum TSource { ThisImage = 0, Scanner = 1, RawImage = 2, Clipboard = 3 };

const QString kCaption = QStringLiteral("Tuning Wizard");

struct TWizardPage {
    const char* Page;
    const char* Banner;
};
// Indexed by page number: Page becomes the page widget's object name, and Banner is the text shown
// above the pages.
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
    // With ok false the value is discarded, so text such as "12px" gives 0.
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
    // The hooks start as message boxes and a file dialog parented to the wizard; the rest of the
    // wizard reaches the user only through them.
    ShowMessage = [this](const QString& message) {
        QMessageBox::information(this, kCaption, message);
    };
    ShowError = [this](const QString& message) { QMessageBox::critical(this, kCaption, message); };
    AskOpenFileName = [this](const QString& filter) {
        return QFileDialog::getOpenFileName(this, QString(), QString(), filter);
    };
    // The form comes first, because the handlers below read its controls.
    BuildForm();
    ShowBanner();
    // The gamma page's value and curve, and the enhance page's enabled controls; no
    // preview refresh of the set-up counts as a change.
    GammaChanged();
    EnhanceModeChanged();
    // Both calls above end in RefreshPreview, which sets dirty_.
    dirty_ = false;
}

TTuningWizard::~TTuningWizard() = default;

void TTuningWizard::BuildForm() {
    setObjectName(QStringLiteral("Modification"));
    setWindowTitle(kCaption);
    setModal(true);

    bannerLabel_ = new QLabel(this);
    bannerLabel_->setObjectName(QStringLiteral("InfoLabel"));
    bannerLabel_->setAutoFillBackground(true);
    bannerLabel_->setMinimumHeight(75);
    bannerLabel_->setStyleSheet(QStringLiteral(
        "background: white; font-size: 14pt; font-weight: bold; padding-left: 12px"));

    preview_ = new TPreviewImage(this);
    preview_->setObjectName(QStringLiteral("Image"));
    preview_->setFixedSize(kPreviewWidth, kPreviewHeight);
    preview_->SetBackground(palette().color(QPalette::Dark));
    // Pressing and releasing on the preview give the drag that pans the crop.
    connect(preview_, &TPreviewImage::ImageMouseDown, this, &TTuningWizard::StartPan);
    connect(preview_, &TPreviewImage::ImageMouseUp, this, &TTuningWizard::EndPan);

    pages_ = new QStackedWidget(this);
    pages_->setObjectName(QStringLiteral("Pages"));
    for (int i = 0; i < kPageCount; ++i)
        pages_->addWidget(BuildPage(i));

    backButton_ = new QPushButton(QStringLiteral("< &Back"), this);
    backButton_->setObjectName(QStringLiteral("Back"));
    backButton_->setEnabled(false);
    nextButton_ = new QPushButton(QStringLiteral("&Next >"), this);
    nextButton_->setObjectName(QStringLiteral("Next"));
    nextButton_->setDefault(true);
    cancelButton_ = new QPushButton(QStringLiteral("&Cancel"), this);
    cancelButton_->setObjectName(QStringLiteral("Cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(backButton_);
    buttons->addWidget(nextButton_);
    buttons->addWidget(cancelButton_);

    auto* middle = new QHBoxLayout;
    middle->addWidget(preview_, 0, Qt::AlignTop);
    middle->addWidget(pages_, 1);
    auto* form = new QVBoxLayout(this);
    form->addWidget(bannerLabel_);
    form->addLayout(middle, 1);
    form->addLayout(buttons);

    // Guarded turns a std::exception from a page operation into an error message rather than
    // letting it leave the slot.
    connect(nextButton_, &QPushButton::clicked, this, [this] { Guarded([this] { GoNext(); }); });
    connect(backButton_, &QPushButton::clicked, this, [this] { Guarded([this] { GoBack(); }); });
    // Cancel only rejects; result_ never reaches the document.
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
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
    sourceBox_ = new QComboBox(group);
    sourceBox_->setObjectName(QStringLiteral("SrcBox"));
    sourceBox_->addItems({QStringLiteral("This Image"), QStringLiteral("Acquire - TWAIN"),
                          QStringLiteral("RAW Image"), QStringLiteral("Clipboard")});
    auto* row = new QHBoxLayout(group);
    row->addWidget(new QLabel(QStringLiteral("Select:"), group));
    row->addWidget(sourceBox_, 1);
    auto* column = new QVBoxLayout(page);
    column->addWidget(group);
    column->addStretch(1);
    // activated fires only for the user's choice. Choosing the scanner or raw source does nothing
    // until Next, which picks the page from the combo box.
    connect(sourceBox_, &QComboBox::activated, this,
            [this](int index) { Guarded([this, index] { ChooseSource(index); }); });
    return page;
}

QWidget* TTuningWizard::BuildScannerPage() {
    auto* page = new QWidget(this);
    acquireButton_ = new QPushButton(QStringLiteral("Acquire"), page);
    acquireButton_->setObjectName(QStringLiteral("AcquireBtn"));
    auto* column = new QVBoxLayout(page);
    column->addWidget(acquireButton_, 0, Qt::AlignLeft);
    column->addStretch(1);
    connect(acquireButton_, &QPushButton::clicked, this,
            [this] { Guarded([this] { Acquire(); }); });
    return page;
}

QWidget* TTuningWizard::BuildRawPage() {
    auto* page = new QWidget(this);
    openRawButton_ = new QPushButton(QStringLiteral("Open"), page);
    openRawButton_->setObjectName(QStringLiteral("Button2"));
    rawFlipBox_ = NewBox(page, "FlipBox", QStringLiteral("Top/Bottom Flip"));
    auto* format = new QGroupBox(QStringLiteral("Format"), page);
    auto* formatGrid = new QGridLayout(format);
    rawFormatGroup_ = new QButtonGroup(page);
    const char* layouts[] = {"Gray", "RGB", "BGR", "CMY", "CMYK"};
    for (int i = 0; i < 5; ++i) {
        auto* item = new QRadioButton(QString::fromLatin1(layouts[i]), format);
        rawFormatGroup_->addButton(item, i);
        // Three rows per column: Gray, RGB and BGR in column 0; CMY and CMYK in column 1. Each
        // button's id is its index, which LoadRaw stores as the layout.
        formatGrid->addWidget(item, i % 3, i / 3);
    }
    // This toggle happens before the signals are connected, so it loads nothing.
    rawFormatGroup_->button(TRawImage::LayoutRGB)->setChecked(true);
    auto field = [page](const char* name, const char* text) {
        auto* edit = new QLineEdit(QString::fromLatin1(text), page);
        edit->setObjectName(QString::fromLatin1(name));
        return edit;
    };
    rawWidthEdit_ = field("RawWidth", "1600");
    rawHeightEdit_ = field("RawHeight", "1200");
    rawStartEdit_ = field("RawStart", "0");
    auto* grid = new QGridLayout(page);
    grid->addWidget(openRawButton_, 0, 0);
    grid->addWidget(rawFlipBox_, 0, 1, 1, 2);
    grid->addWidget(format, 1, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Width:"), page), 2, 0);
    grid->addWidget(rawWidthEdit_, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("pixels"), page), 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("Height:"), page), 3, 0);
    grid->addWidget(rawHeightEdit_, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("pixels"), page), 3, 2);
    grid->addWidget(new QLabel(QStringLiteral("Start position:"), page), 4, 0);
    grid->addWidget(rawStartEdit_, 4, 1);
    grid->setRowStretch(5, 1);

    // Every format, flip or field change reloads the raw file. The new picture becomes the source
    // and resets result_.
    const auto loadRaw = [this] { Guarded([this] { LoadRaw(); }); };
    connect(openRawButton_, &QPushButton::clicked, this,
            [this] { Guarded([this] { OpenRawFile(); }); });
    // idToggled also fires for the button being unchecked; reacting only to the checked one loads
    // once per change.
    connect(rawFormatGroup_, &QButtonGroup::idToggled, this, [loadRaw](int, bool on) {
        if (on) loadRaw();
    });
    connect(rawFlipBox_, &QCheckBox::toggled, this, loadRaw);
    for (QLineEdit* edit : {rawWidthEdit_, rawHeightEdit_, rawStartEdit_})
        connect(edit, &QLineEdit::textEdited, this, loadRaw);
    return page;
}

QWidget* TTuningWizard::BuildNegativePage() {
    auto* page = new QWidget(this);
    invertBox_ = NewBox(page, "InvertBox", QStringLiteral("Invert"));
    auto* column = new QVBoxLayout(page);
    column->addWidget(invertBox_);
    column->addStretch(1);
    connect(invertBox_, &QCheckBox::toggled, this, &TTuningWizard::ControlChanged);
    return page;
}

QWidget* TTuningWizard::BuildGammaPage() {
    auto* page = new QWidget(this);
    gammaBar_ = NewBar(page, "GammaBar", 100, 5000, 1000);
    gammaField_ = new QLineEdit(page);
    gammaField_->setObjectName(QStringLiteral("GammaLabel"));
    gammaField_->setReadOnly(true);
    gammaCurve_ = new QLabel(page);
    gammaCurve_->setObjectName(QStringLiteral("GammaImage"));
    gammaCurve_->setFixedSize(128, 128);
    auto* grid = new QGridLayout(page);
    grid->addWidget(new QLabel(QStringLiteral("0.1"), page), 0, 0);
    grid->addWidget(gammaBar_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("5.0"), page), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Gamma Value"), page), 1, 0);
    grid->addWidget(gammaField_, 1, 1);
    auto* curve = new QGridLayout;
    curve->addWidget(new QLabel(QStringLiteral("Monitor Pixel Output"), page), 0, 0, 1, 3);
    curve->addWidget(new QLabel(QStringLiteral("255"), page), 1, 0, Qt::AlignTop);
    curve->addWidget(gammaCurve_, 1, 1);
    curve->addWidget(new QLabel(QStringLiteral("0"), page), 2, 0);
    curve->addWidget(new QLabel(QStringLiteral("Pixel value"), page), 2, 1, Qt::AlignCenter);
    curve->addWidget(new QLabel(QStringLiteral("255"), page), 2, 2);
    grid->addLayout(curve, 2, 0, 1, 3);
    grid->setRowStretch(3, 1);
    connect(gammaBar_, &QSlider::valueChanged, this, &TTuningWizard::GammaChanged);
    return page;
}

QWidget* TTuningWizard::BuildEnhancePage() {
    auto* page = new QWidget(this);
    enhanceButton_ = new QRadioButton(QStringLiteral("Enhance"), page);
    enhanceButton_->setObjectName(QStringLiteral("EnhanceBtn"));
    manualButton_ = new QRadioButton(QStringLiteral("Manual Settings"), page);
    manualButton_->setObjectName(QStringLiteral("ManualBtn"));
    manualButton_->setChecked(true);
    hslPanel_ = new QWidget(page);
    hslPanel_->setObjectName(QStringLiteral("HSLPanel"));
    hueBar_ = NewBar(hslPanel_, "HueBar", -32768, 32767, 0);
    saturationBar_ = NewBar(hslPanel_, "SaturationBar", -32768, 32767, 255);
    lightnessBar_ = NewBar(hslPanel_, "LightnessBar", -32768, 32767, 0);
    hueLabel_ = new QLabel(QStringLiteral("Hue"), hslPanel_);
    saturationLabel_ = new QLabel(QStringLiteral("Saturation"), hslPanel_);
    lightnessLabel_ = new QLabel(QStringLiteral("Lightness"), hslPanel_);
    auto* panelGrid = new QGridLayout(hslPanel_);
    panelGrid->addWidget(hueLabel_, 0, 0);
    panelGrid->addWidget(hueBar_, 0, 1);
    panelGrid->addWidget(saturationLabel_, 1, 0);
    panelGrid->addWidget(saturationBar_, 1, 1);
    panelGrid->addWidget(lightnessLabel_, 2, 0);
    panelGrid->addWidget(lightnessBar_, 2, 1);

    // hues_ stays the unshifted reference; ApplyPage recomputes shiftedHues_ from it on each
    // refresh.
    hues_ = HueStrip(kHueStripWidth);
    shiftedHues_ = hues_;
    hueStripLabel_ = new QLabel(page);
    hueStripLabel_->setObjectName(QStringLiteral("HSL1"));
    shiftedHueStripLabel_ = new QLabel(page);
    shiftedHueStripLabel_->setObjectName(QStringLiteral("HSL2"));
    ShowHueStrip(hueStripLabel_, hues_);
    ShowHueStrip(shiftedHueStripLabel_, shiftedHues_);

    auto* column = new QVBoxLayout(page);
    column->addWidget(enhanceButton_);
    column->addWidget(manualButton_);
    column->addWidget(hslPanel_);
    column->addWidget(hueStripLabel_);
    column->addWidget(shiftedHueStripLabel_);
    column->addStretch(1);
    connect(manualButton_, &QRadioButton::toggled, this, &TTuningWizard::EnhanceModeChanged);
    for (QSlider* bar : {hueBar_, saturationBar_, lightnessBar_})
        connect(bar, &QSlider::valueChanged, this, &TTuningWizard::ControlChanged);
    return page;
}

QWidget* TTuningWizard::BuildNoisePage() {
    auto* page = new QWidget(this);
    auto* group = new QGroupBox(QStringLiteral("Optimization"), page);
    optimizeBox_ = NewBox(group, "OptimizeBox", QStringLiteral("Optimize"));
    removeNoiseBox_ = NewBox(group, "RemoveNoiseBox", QStringLiteral("Remove Noise"));
    antialiasBox_ = NewBox(group, "AntialiasBox", QStringLiteral("Antialias"));
    horizontalBox_ = NewBox(group, "HorizontalBox", QStringLiteral("Horizontal"));
    // These two stay disabled and unchecked unless Remove Noise is checked; RemoveNoiseChanged
    // keeps them so.
    antialiasBox_->setEnabled(false);
    horizontalBox_->setEnabled(false);
    auto* groupColumn = new QVBoxLayout(group);
    for (QCheckBox* box : {optimizeBox_, removeNoiseBox_, antialiasBox_, horizontalBox_})
        groupColumn->addWidget(box);
    auto* column = new QVBoxLayout(page);
    column->addWidget(group);
    column->addStretch(1);
    // Remove Noise has its own handler, because it also enables or clears the two boxes below it.
    connect(removeNoiseBox_, &QCheckBox::toggled, this, &TTuningWizard::RemoveNoiseChanged);
    for (QCheckBox* box : {optimizeBox_, antialiasBox_, horizontalBox_})
        connect(box, &QCheckBox::toggled, this, &TTuningWizard::ControlChanged);
    return page;
}

QWidget* TTuningWizard::BuildOutputPage() {
    auto* page = new QWidget(this);
    auto* group = new QGroupBox(QStringLiteral("Photo Style"), page);
    auto* groupColumn = new QVBoxLayout(group);
    photoStyleGroup_ = new QButtonGroup(page);
    const char* styles[] = {"Normal - Coloured", "Gray Scale", "Classic Look"};
    for (int i = 0; i < 3; ++i) {
        auto* item = new QRadioButton(QString::fromLatin1(styles[i]), group);
        photoStyleGroup_->addButton(item, i);
        groupColumn->addWidget(item);
    }
    photoStyleGroup_->button(0)->setChecked(true);
    auto* column = new QVBoxLayout(page);
    column->addWidget(group);
    column->addStretch(1);
    // As on the raw page, only the newly checked style triggers a refresh.
    connect(photoStyleGroup_, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on) ControlChanged();
    });
    return page;
}

QWidget* TTuningWizard::BuildPreviewPage() {
    auto* page = new QWidget(this);
    fullPreviewBox_ = NewBox(page, "FullPreviewBox", QStringLiteral("Full Preview"));
    fullPreviewBox_->setChecked(true);
    auto* column = new QVBoxLayout(page);
    column->addWidget(fullPreviewBox_);
    column->addStretch(1);
    connect(fullPreviewBox_, &QCheckBox::toggled, this, &TTuningWizard::ControlChanged);
    return page;
}

void TTuningWizard::ShowHueStrip(QLabel* strip, const TBitmap32& hues) {
    // The QImage wraps the bitmap's pixels without copying them, 4 bytes per pixel per row. scaled
    // makes its own copy, so the wrapper is gone before hues could change.
    const QImage image(reinterpret_cast<const uchar*>(hues.Bits()), hues.Width(), hues.Height(),
                       hues.Width() * int(sizeof(TColor32)), QImage::Format_ARGB32);
    strip->setPixmap(QPixmap::fromImage(image.scaled(kHueStripWidth + 1, 6)));
}

// --- operations ---

void TTuningWizard::InitFromImage(const TBitmap32& image,
                                  const std::vector<std::uint8_t>& profile) {
    preview_->SetColourProfile(profile);
    panX_ = panY_ = 0;
    // Kept so choosing This Image later can bring back the opened picture and its profile.
    openedImage_ = image;
    openedProfile_ = profile;
    sourceIsThisImage_ = true;
    source_ = image;
    // No corrections have been applied yet, so the result starts equal to the source.
    result_ = source_;
    RefreshPreview();
}

void TTuningWizard::RefreshPreview() {
    dirty_ = true;
    // Marks the current page as edited, which makes GoNext commit it and RebuildResult replay it.
    changed_[std::size_t(pages_->currentIndex())] = true;
    ShowPreview();
}

void TTuningWizard::ShowPreview() {
    const int page = pages_->currentIndex();
    TBitmap32 preview(kPreviewWidth, kPreviewHeight, kPreviewFill);
    // Only a preview-sized crop of result_, panned by panX_ and panY_, gets the page's operation,
    // so a refresh costs a small bitmap's work and never touches result_.
    DrawPreviewCrop(preview, result_, panX_, panY_);
    ApplyPage(preview, page);
    preview_->Show(preview, page == kPreviewPage && fullPreviewBox_->isChecked());
}

TTuningWizard::TPageOperation TTuningWizard::PageOperation(int page) const {
    switch (page) {
    case 3:
        // Each operation copies its control values when it is made, so a commit running under a
        // progress dialog is unaffected by later control changes.
        return [invert = invertBox_->isChecked()](TBitmap32& b) { WizardNegative(b, invert); };
    case 4:
        return
            [gamma = GammaOfBar(gammaBar_->value())](TBitmap32& b) { GammaCorrection(b, gamma); };
    case 5:
        return [enhance = enhanceButton_->isChecked(), hue = hueBar_->value(),
                saturation = saturationBar_->value(), lightness = lightnessBar_->value()](
                   TBitmap32& b) { WizardEnhance(b, enhance, hue, saturation, lightness); };
    case 6:
        return [horizontal = horizontalBox_->isChecked(), optimize = optimizeBox_->isChecked(),
                antialias = antialiasBox_->isChecked(), remove = removeNoiseBox_->isChecked()](
                   TBitmap32& b) { WizardRemoveNoise(b, horizontal, optimize, antialias, remove); };
    case 7:
        // checkedId is -1 when no style is checked, which is read as style 0.
        return [style = static_cast<TPhotoStyle>(std::max(0, photoStyleGroup_->checkedId()))](
                   TBitmap32& b) { WizardOutput(b, style); };
    case kPreviewPage:
        // The whole result, shown scaled to fit.
        if (fullPreviewBox_->isChecked()) return [result = result_](TBitmap32& b) { b = result; };
        return {};
    default: // the source pages
        return {};
    }
}

void TTuningWizard::ApplyPage(TBitmap32& bitmap, int page) {
    if (const TPageOperation operation = PageOperation(page)) operation(bitmap);
    // In Enhance mode the sliders are disabled, and the lower strip keeps its last picture.
    if (page == 5 && manualButton_->isChecked()) {
        // The lower strip shows where each hue of the upper one goes.
        shiftedHues_ = hues_;
        HueSaturation(shiftedHues_, hueBar_->value(), saturationBar_->value(),
                      lightnessBar_->value());
        ShowHueStrip(shiftedHueStripLabel_, shiftedHues_);
    }
}

bool TTuningWizard::ApplyToResult(TBitmap32 start, const std::vector<TPageOperation>& operations) {
    // On a copy: a page that fails half-way, or a cancelled run, leaves the result as
    // it was.
    auto work = std::make_shared<TBitmap32>(std::move(start));
    if (operations.empty()) {
        result_ = std::move(*work);
        return true;
    }
    const auto run = [work, operations] {
        for (const TPageOperation& operation : operations)
            operation(*work);
    };
    // The pixel count is formed in 64 bits, so large pictures cannot overflow an int. Smaller
    // pictures run inline under a wait cursor; larger ones run with a progress dialog that can be
    // cancelled, which returns false.
    if (qint64(work->Width()) * work->Height() < kBackgroundPixels) {
        const TWaitCursor wait;
        run();
    } else if (!RunWithProgress(this, kCommitProgress, run)) {
        return false;
    }
    result_ = std::move(*work);
    return true;
}

void TTuningWizard::ShowBanner() {
    bannerLabel_->setText(QString::fromLatin1(kWizardPages[pages_->currentIndex()].Banner));
}

void TTuningWizard::GoNext() {
    const int page = pages_->currentIndex();
    // Taken before the page changes, so only a Next pressed on the preview page closes the dialog.
    const bool finishing = page == kPreviewPage;
    // A page is committed if it changed now (dirty_) or was changed on an earlier visit
    // (changed_). GoBack rebuilds result_ only up to the page before the one it returns to, so
    // that page must be applied again on the way forward.
    if (dirty_ || changed_[std::size_t(page)]) {
        if (page >= kFirstEffectPage && page <= kLastEffectPage) {
            // Cancelled: the wizard stays on the page with the result unchanged.
            if (!ApplyToResult(result_, {PageOperation(page)})) return;
            // Recorded so that a later GoBack past this page replays it.
            changed_[std::size_t(page)] = true;
        }
        // On the source pages nothing is applied; clearing dirty_ is all they need.
        dirty_ = false;
    }
    // Next on page 7 leads to the preview page, where the button finishes.
    if (page == kLastEffectPage) nextButton_->setText(QStringLiteral("Finish"));
    int next = page;
    if (page == 0) {
        backButton_->setEnabled(true);
        const int source = sourceBox_->currentIndex();
        // The combo box picks the page after page 0: scanner to 1, raw to 2, this image or
        // clipboard straight to 3. From the scanner page, Next skips the raw page.
        next = source == Scanner ? 1 : source == RawImage ? 2 : kFirstEffectPage;
    } else if (page == 1) {
        next = kFirstEffectPage;
    } else if (page < kPreviewPage) {
        next = page + 1;
    }
    pages_->setCurrentIndex(next);
    ShowBanner();
    ShowPreview();
    // On the preview page next stays 8, and result_ already holds every committed page.
    if (finishing) accept();
}

void TTuningWizard::GoBack() {
    const int page = pages_->currentIndex();
    if (page == 0) return;
    // The raw page and the first effect page both return to page 0, and the others step back one.
    // From page 3 the scanner and raw pages are skipped.
    const int back = (page == 2 || page == 3) ? 0 : page - 1;
    // First, so a failure or a cancel leaves the wizard on the page it was on.
    if (!RebuildResult(back)) return;
    nextButton_->setText(QStringLiteral("Next >"));
    pages_->setCurrentIndex(back);
    ShowBanner();
    ShowPreview();
    if (back == 0) backButton_->setEnabled(false);
}

bool TTuningWizard::RebuildResult(int page) {
    // Replays the changed pages before the target. Going back to 5 replays pages 3 and 4; going
    // back to 0 gives last = -1, so result_ becomes source_ unchanged.
    const int last = std::min(page - 1, kLastEffectPage);
    std::vector<TPageOperation> operations;
    for (int p = kFirstEffectPage; p <= last; ++p)
        if (changed_[std::size_t(p)]) operations.push_back(PageOperation(p));
    return ApplyToResult(source_, operations);
}

void TTuningWizard::SetSource(const TBitmap32& source, bool thisImage,
                              const std::vector<std::uint8_t>& profile) {
    sourceIsThisImage_ = thisImage;
    preview_->SetColourProfile(profile);
    source_ = source;
    // A new source drops every committed correction from the result.
    result_ = source_;
    RefreshPreview();
}

void TTuningWizard::TakeScannedImage(const TBitmap32& image) {
    // Scanned pictures become the source the same way as the other sources.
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

void TTuningWizard::ChooseSource(int index) {
    // The clipboard is checked first, so an empty one leaves the current source in place.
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
        SetSource(openedImage_, true, openedProfile_);
    }
}

void TTuningWizard::ControlChanged() {
    Guarded([this] { RefreshPreview(); });
}

void TTuningWizard::GammaChanged() {
    const double gamma = GammaOfBar(gammaBar_->value());
    // The default locale decides the decimal separator shown.
    gammaField_->setText(QLocale().toString(gamma));
    gammaCurve_->setPixmap(QPixmap::fromImage(GammaCurve(gamma)));
    ControlChanged();
}

void TTuningWizard::EnhanceModeChanged() {
    const bool manual = manualButton_->isChecked();
    // Enhance mode disables the whole manual panel; only Manual Settings enables it.
    for (QWidget* w :
         std::initializer_list<QWidget*>{hslPanel_, hueBar_, saturationBar_, lightnessBar_,
                                         hueLabel_, saturationLabel_, lightnessLabel_})
        w->setEnabled(manual);
    ControlChanged();
}

void TTuningWizard::RemoveNoiseChanged() {
    const bool on = removeNoiseBox_->isChecked();
    if (!on) {
        // The signals are blocked so clearing the two boxes does not trigger two extra refreshes;
        // the single ControlChanged below covers them.
        const QSignalBlocker antialias(antialiasBox_), horizontal(horizontalBox_);
        antialiasBox_->setChecked(false);
        horizontalBox_->setChecked(false);
    }
    antialiasBox_->setEnabled(on);
    horizontalBox_->setEnabled(on);
    ControlChanged();
}

void TTuningWizard::StartPan(QPoint position) {
    downX_ = position.x();
    downY_ = position.y();
}

void TTuningWizard::EndPan(QPoint position) {
    // The pan moves by the drag from press to release: a press at (10, 20) and a release at (40,
    // 25) add 30 to panX_ and 5 to panY_.
    panX_ += position.x() - downX_;
    panY_ += position.y() - downY_;
    ControlChanged();
}

void TTuningWizard::Acquire() {
    // An empty AcquireImages hook means no scanner support, and the user gets a message instead.
    if (!AcquireImages) {
        ShowMessage(QStringLiteral("Twain is not installed."));
        return;
    }
    AcquireImages(*this);
}

void TTuningWizard::OpenRawFile() {
    const QString name = AskOpenFileName(kRawFilter);
    // A cancelled dialog returns an empty name and keeps the previous file.
    if (name.isEmpty()) return;
    rawFile_ = name;
    LoadRaw();
}

void TTuningWizard::LoadRaw() {
    // Until a file that exists is chosen, edits to the format controls load nothing.
    if (rawFile_.isEmpty() || !QFileInfo(rawFile_).isFile()) return;
    // A layout with no checked button is read as 0, Gray.
    raw_.Layout = static_cast<std::uint8_t>(std::max(0, rawFormatGroup_->checkedId()));
    raw_.DataOffset = WholeNumber(rawStartEdit_);
    raw_.Width = WholeNumber(rawWidthEdit_);
    raw_.Height = WholeNumber(rawHeightEdit_);
    raw_.BottomUp = rawFlipBox_->isChecked();
    raw_.Arrangement = TRawImage::Interleaved;
    // The name is encoded the way the file system expects before it is handed on as a std::string.
    raw_.LoadRaw(QFile::encodeName(rawFile_).toStdString());
    // Each reload replaces the source and resets result_.
    SetSource(PictureToBitmap32(raw_.Bitmap));
}

} // namespace vz
