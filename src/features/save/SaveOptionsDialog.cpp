#include "features/save/SaveOptionsDialog.h"

#include "features/save/SavePreviewView.h"
#include "imaging/files/FormatTable.h"
#include "imaging/files/OptionWriters.h"
#include "imaging/files/SaveOptionRules.h"
#include "imaging/files/SavePreview.h"
#include "platform/WaitCursor.h"
#include "widgets/DialogControls.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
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
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include <array>

namespace vz {

namespace {

struct TPageInfo {
    TWriteKind Kind;
    const char* Extension;
    const char* Title;
};

constexpr std::array<TPageInfo, 4> kPages{{
    {TWriteKind::Ada, ".ada", "ADA - Trevosk Advanced Image"},
    {TWriteKind::Jpeg, ".jpg", "JPEG - JFIF Compliant"},
    {TWriteKind::Jpeg2000, ".jp2", "JP2 - JPEG 2000"},
    {TWriteKind::Tiff, ".tif", "TIFF - Tagged Image File Format"},
}};

constexpr std::array<int, 3> kCodecs{2, 3, 5};
constexpr std::array<int, 3> kChannelSizes{8, 16, 32};
constexpr std::array<std::uint32_t, 5> kTiffCompressions{1, 5, 32773, 32946, 8};
constexpr int kJ2kStep = 21; // gauge positions per spin unit

template <std::size_t N> int IndexIn(const std::array<int, N>& values, int value) {
    for (std::size_t i = 0; i < N; ++i)
        if (values[i] == value) return int(i);
    return 0;
}

QImage ToQImage(const TBitmap32& bitmap) {
    if (bitmap.Empty()) return QImage();
    return QImage(reinterpret_cast<const uchar*>(bitmap.Bits()), bitmap.Width(), bitmap.Height(),
                  bitmap.Width() * 4, QImage::Format_ARGB32)
        .copy();
}

QLabel* SmallLabel(const QString& text, QWidget* parent) {
    return new QLabel(text, parent);
}

// Ends of a gauge ("0%" and "100%") around it.
QWidget* GaugeWithEnds(QSlider* gauge, QWidget* parent) {
    auto* box = new QWidget(parent);
    const bool vertical = gauge->orientation() == Qt::Vertical;
    QBoxLayout* layout = vertical ? static_cast<QBoxLayout*>(new QVBoxLayout(box))
                                  : static_cast<QBoxLayout*>(new QHBoxLayout(box));
    layout->setContentsMargins(0, 0, 0, 0);
    // A vertical gauge has its high end at the top.
    layout->addWidget(SmallLabel(vertical ? "100%" : "0%", box));
    layout->addWidget(gauge, 1);
    layout->addWidget(SmallLabel(vertical ? "0%" : "100%", box));
    return box;
}

QSlider* Gauge(Qt::Orientation orientation, int minimum, int maximum, int position,
               QWidget* parent) {
    auto* gauge = new QSlider(orientation, parent);
    gauge->setRange(minimum, maximum);
    gauge->setValue(position);
    return gauge;
}

QSpinBox* Spin(int minimum, int maximum, int value, QWidget* parent) {
    auto* spin = new QSpinBox(parent);
    spin->setRange(minimum, maximum);
    spin->setValue(value);
    return spin;
}

// Marks a spin edit light red while its number is empty (a unit text such as "%"
// does not count); true when it is empty.
bool MarkEmptySpin(QSpinBox* spin) {
    const bool empty = spin->cleanText().trimmed().isEmpty();
    QPalette palette = spin->palette();
    palette.setColor(QPalette::Base, empty
                                         ? EmptyFieldColor()
                                         : spin->style()->standardPalette().color(QPalette::Base));
    spin->setPalette(palette);
    return empty;
}

} // namespace

int PageOfWriteKind(TWriteKind kind) {
    for (std::size_t i = 0; i < kPages.size(); ++i)
        if (kPages[i].Kind == kind) return int(i);
    return -1;
}

TSaveOptionsDialog::TSaveOptionsDialog(QWidget* parent)
    : QDialog(parent), options_(DefaultSaveOptions()) {
    setWindowTitle(QStringLiteral("Save Options"));
    setFont(QFont(QStringLiteral("Verdana"), 8));
    resize(632, 397);
    ConfirmReplace = [this](const QString& fileName) {
        return QMessageBox::question(
                   this, windowTitle(),
                   QStringLiteral("%1 already exists.\nDo you want to replace it?")
                       .arg(fileName)) == QMessageBox::Yes;
    };

    TitleSave = new QLabel(this);
    TitleSave->setObjectName(QStringLiteral("TitleSave"));
    QFont titleFont = TitleSave->font();
    titleFont.setBold(true);
    TitleSave->setFont(titleFont);
    TitleSave->setAutoFillBackground(true);
    TitleSave->setBackgroundRole(QPalette::Base);
    TitleSave->setContentsMargins(8, 6, 8, 6);

    auto* previewPanel = new QWidget(this);
    previewPanel->setFixedWidth(209);
    auto* previewLayout = new QVBoxLayout(previewPanel);
    previewLayout->setContentsMargins(2, 2, 2, 2);
    SrcImg = new TPreviewView(previewPanel);
    DstImg = new TPreviewView(previewPanel);
    SrcImg->setObjectName(QStringLiteral("SrcImg"));
    DstImg->setObjectName(QStringLiteral("DstImg"));
    previewLayout->addWidget(SrcImg);
    previewLayout->addWidget(DstImg);
    previewLayout->addStretch(1);
    for (TPreviewView* view : {SrcImg, DstImg}) {
        connect(view, &TPreviewView::Pressed, this, &TSaveOptionsDialog::PreviewMouseDown);
        connect(view, &TPreviewView::Released, this, &TSaveOptionsDialog::PreviewMouseUp);
    }

    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    Pages->addTab(CreateAdaPage(), QStringLiteral("ADA"));
    Pages->addTab(CreateJpegPage(), QStringLiteral("JPEG"));
    Pages->addTab(CreateJpeg2000Page(), QStringLiteral("JPEG2000"));
    Pages->addTab(CreateTiffPage(), QStringLiteral("TIFF"));
    connect(Pages, &QTabWidget::currentChanged, this, &TSaveOptionsDialog::PagesChange);

    BSave = new QPushButton(QStringLiteral("Save"), this);
    BCancel = new QPushButton(QStringLiteral("Cancel"), this);
    BSave->setDefault(true);
    connect(BSave, &QPushButton::clicked, this, &TSaveOptionsDialog::BSaveClick);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* middle = new QHBoxLayout;
    middle->addWidget(previewPanel);
    middle->addWidget(Pages, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BSave);
    buttons->addWidget(BCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TitleSave);
    layout->addLayout(middle, 1);
    layout->addLayout(buttons);

    RefreshTitle();
}

QWidget* TSaveOptionsDialog::CreateAdaPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("ADA"));
    ADA_Alpha = new QCheckBox(QStringLiteral("Save Alpha Channel"), page);
    ADA_Alpha->setChecked(true);
    ADA_Model = new QComboBox(page);
    ADA_Model->addItems({"Gray Scale", "Paletted", "RGB", "CMY", "CMYK", "YCbCr", "YUV"});
    ADA_Model->setCurrentIndex(5);
    ADA_Codec = new QComboBox(page);
    ADA_Codec->addItems({"Standard", "Huffman", "JPEG"});
    ADA_Codec->setCurrentIndex(2);
    ADA_ChannelSize = new QComboBox(page);
    ADA_ChannelSize->addItems({"8 bit (24 bit RGB)", "16 bit (48 bit RGB)", "32 bit (96 bit RGB)"});

    ADA_JPEGFactor = Gauge(Qt::Vertical, 0, 100, 90, page);
    ADA_JPEGFactorSpin = Spin(0, 100, 90, page);
    ADA_JPEGProgressive = new QCheckBox(QStringLiteral("Progressive"), page);
    auto* jpegGroup = new QGroupBox(QStringLiteral("JPEG Codec"), page);
    auto* jpegLayout = new QGridLayout(jpegGroup);
    jpegLayout->addWidget(SmallLabel("Compression Factor", jpegGroup), 0, 0, 1, 2);
    jpegLayout->addWidget(GaugeWithEnds(ADA_JPEGFactor, jpegGroup), 1, 0, 3, 1);
    jpegLayout->addWidget(ADA_JPEGFactorSpin, 1, 1);
    jpegLayout->addWidget(ADA_JPEGProgressive, 2, 1);
    jpegLayout->setRowStretch(3, 1);
    PairGauge(ADA_JPEGFactor, ADA_JPEGFactorSpin, 1);

    auto* lists = new QGridLayout;
    lists->addWidget(SmallLabel("Color Model", page), 0, 0);
    lists->addWidget(ADA_Model, 0, 1);
    lists->addWidget(SmallLabel("Codec", page), 1, 0);
    lists->addWidget(ADA_Codec, 1, 1);
    lists->addWidget(SmallLabel("Color Channel Size", page), 2, 0);
    lists->addWidget(ADA_ChannelSize, 2, 1);
    lists->addWidget(ADA_Alpha, 3, 0, 1, 2);
    lists->setRowStretch(4, 1);
    auto* layout = new QHBoxLayout(page);
    layout->addLayout(lists, 1);
    layout->addWidget(jpegGroup);

    for (QComboBox* list : {ADA_Model, ADA_Codec, ADA_ChannelSize})
        connect(list, &QComboBox::activated, this, &TSaveOptionsDialog::RefreshPreview);
    for (QCheckBox* box : {ADA_Alpha, ADA_JPEGProgressive})
        connect(box, &QCheckBox::clicked, this, &TSaveOptionsDialog::RefreshPreview);
    return page;
}

QWidget* TSaveOptionsDialog::CreateJpegPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("JPEG"));
    JPEG_Factor = Gauge(Qt::Horizontal, 0, 100, 90, page);
    JPEG_FactorSpin = Spin(0, 100, 90, page);
    JPEG_FactorSpin->setSuffix(QStringLiteral("%"));
    JPEG_Progressive = new QCheckBox(QStringLiteral("Progressive"), page);
    PairGauge(JPEG_Factor, JPEG_FactorSpin, 1);
    connect(JPEG_Progressive, &QCheckBox::clicked, this, &TSaveOptionsDialog::RefreshPreview);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(SmallLabel("Compression Factor", page));
    auto* row = new QHBoxLayout;
    row->addWidget(GaugeWithEnds(JPEG_Factor, page), 1);
    row->addWidget(JPEG_FactorSpin);
    layout->addLayout(row);
    layout->addWidget(JPEG_Progressive);
    layout->addStretch(1);
    return page;
}

QWidget* TSaveOptionsDialog::CreateJpeg2000Page() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("JPEG2000"));
    J2K_Factor = Gauge(Qt::Horizontal, 21, 2100, 756, page);
    J2K_FactorSpin = Spin(0, 100, 756 / kJ2kStep, page);
    J2K_FactorSpin->setSuffix(QStringLiteral("%"));
    PairGauge(J2K_Factor, J2K_FactorSpin, kJ2kStep);

    auto* marks = new QHBoxLayout;
    marks->addWidget(SmallLabel("Low Quality", page));
    marks->addStretch(1);
    marks->addWidget(SmallLabel("Standard Quality", page));
    marks->addStretch(1);
    marks->addWidget(SmallLabel("High Quality", page));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(SmallLabel("Compression Factor", page));
    auto* row = new QHBoxLayout;
    row->addWidget(GaugeWithEnds(J2K_Factor, page), 1);
    row->addWidget(J2K_FactorSpin);
    layout->addLayout(row);
    layout->addLayout(marks);
    layout->addStretch(1);
    return page;
}

QWidget* TSaveOptionsDialog::CreateTiffPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TIFF"));
    TIFFCompression = new QGroupBox(QStringLiteral("Compression"), page);
    TIFFCompressionItems = new QButtonGroup(this);
    auto* group = new QVBoxLayout(TIFFCompression);
    const char* items[] = {"None", "LZW", "Packbits (Macintosh RLE)", "Deflate", "Adobe Deflate"};
    for (int i = 0; i < 5; ++i) {
        auto* button = new QRadioButton(QString::fromLatin1(items[i]), TIFFCompression);
        TIFFCompressionItems->addButton(button, i);
        group->addWidget(button);
    }
    TIFFCompressionItems->button(1)->setChecked(true);
    TIFF_Alpha = new QCheckBox(QStringLiteral("Save Alpha Channel"), page);
    TIFF_Alpha->setChecked(true);
    connect(TIFF_Alpha, &QCheckBox::clicked, this, &TSaveOptionsDialog::RefreshPreview);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(TIFFCompression);
    layout->addWidget(TIFF_Alpha);
    layout->addStretch(1);
    return page;
}

void TSaveOptionsDialog::PairGauge(QSlider* gauge, QSpinBox* spin, int spinScale) {
    connect(gauge, &QSlider::valueChanged, this, [this, spin, spinScale](int position) {
        // A change the spin edit asked for leaves the spin edit as the user typed it.
        if (!spinDriving_) {
            const QSignalBlocker quiet(spin);
            spin->setValue(position / spinScale);
            MarkEmptySpin(spin);
        }
        RefreshPreview();
    });
    connect(spin, &QSpinBox::valueChanged, this, [this, gauge, spin, spinScale](int value) {
        if (MarkEmptySpin(spin)) return;
        spinDriving_ = true;
        gauge->setValue(value * spinScale);
        spinDriving_ = false;
    });
    // The spin edit tells nothing of a text that is no number; its editor does.
    if (auto* editor = spin->findChild<QLineEdit*>())
        connect(editor, &QLineEdit::textChanged, this, [spin] { MarkEmptySpin(spin); });
}

void TSaveOptionsDialog::SetSaveMode(bool save) {
    saveMode_ = save;
    BSave->setText(save ? QStringLiteral("Save") : QStringLiteral("OK"));
}

void TSaveOptionsDialog::SetFileName(const std::string& name) {
    fileName_ = name;
    givenName_ = name;
    RefreshTitle();
}

void TSaveOptionsDialog::SetWriteKind(TWriteKind kind) {
    writeKind_ = kind;
    const int page = PageOfWriteKind(kind);
    if (page >= 0) {
        const QSignalBlocker quiet(Pages);
        Pages->setCurrentIndex(page);
    }
    RefreshTitle();
}

void TSaveOptionsDialog::SetPicture(const TPicture& picture) {
    picture_ = picture;
    picture32_ = PictureToBitmap32(picture_);
    offset_ = QPoint();
    RefreshPreview();
}

TSaveOptions TSaveOptionsDialog::SaveOptions() {
    CollectOptions();
    return options_;
}

void TSaveOptionsDialog::RethrowWriteError() const {
    if (writeError_) std::rethrow_exception(writeError_);
}

void TSaveOptionsDialog::CollectAdaOptions() {
    const TAdaChoice chosen{ADA_Model->currentIndex() + 1, kCodecs[ADA_Codec->currentIndex()],
                            kChannelSizes[ADA_ChannelSize->currentIndex()]};
    const TAdaChoice corrected = CorrectAdaChoice(chosen);
    // The corrections show in the lists (they are not user clicks, so no preview runs).
    ADA_Model->setCurrentIndex(corrected.Model - 1);
    ADA_ChannelSize->setCurrentIndex(IndexIn(kChannelSizes, corrected.ChannelSize));
    SetAdaChoice(options_, corrected);
    options_.JpegQuality = std::uint8_t(ADA_JPEGFactor->value());
    options_.JpegProgressive = ADA_JPEGProgressive->isChecked();
    options_.AdaAlpha = ADA_Alpha->isChecked();
}

void TSaveOptionsDialog::CollectOptions() {
    switch (Pages->currentIndex()) {
    case kPageAda:
        CollectAdaOptions();
        break;
    case kPageJpeg:
        options_.JpegQuality = std::uint8_t(JPEG_Factor->value());
        options_.JpegProgressive = JPEG_Progressive->isChecked();
        break;
    case kPageJpeg2000:
        options_.Jpeg2000Rate = Jpeg2000RateText(J2K_Factor->value());
        break;
    default:
        break;
    }
    const int tiff = TIFFCompressionItems->checkedId();
    options_.TiffCompression = kTiffCompressions[tiff < 0 ? 1 : tiff];
    options_.TiffWithoutAlpha = !TIFF_Alpha->isChecked();
}

void TSaveOptionsDialog::RefreshTitle() {
    const int page = Pages->currentIndex();
    const QString title = page >= 0 ? QString::fromLatin1(kPages[page].Title) : QString();
    TitleSave->setText(title + QStringLiteral(" - ") + QString::fromStdString(fileName_));
}

void TSaveOptionsDialog::RefreshPreview() {
    const TBitmap32 source = PreviewWindow(picture32_, offset_.x(), offset_.y());
    SrcImg->SetImage(ToQImage(source));
    work_ = source;
    CollectOptions();
    TBitmap32 result;
    try {
        result = PreviewRoundTrip(work_, writeKind_, options_);
    } catch (const std::exception&) {
        // A preview that cannot be made stays blank; saving reports the error.
        result = TBitmap32();
    }
    DstImg->SetImage(ToQImage(result));
}

void TSaveOptionsDialog::PagesChange(int index) {
    if (index < 0) return;
    const TPageInfo& page = kPages[index];
    writeKind_ = page.Kind;
    const std::string extension = ExtensionOf(fileName_);
    fileName_ = fileName_.substr(0, fileName_.size() - extension.size()) + page.Extension;
    RefreshTitle();
    RefreshPreview();
}

void TSaveOptionsDialog::PreviewMouseDown(QPoint point) {
    down_ = point;
}

void TSaveOptionsDialog::PreviewMouseUp(QPoint point) {
    offset_ += point - down_;
    RefreshPreview();
}

void TSaveOptionsDialog::BSaveClick() {
    // A page change may have renamed the target onto another file; it is not replaced
    // without asking, and a "No" keeps the dialog open.
    const QString target = QString::fromStdString(fileName_);
    if (saveMode_ && fileName_ != givenName_ && QFileInfo::exists(target) &&
        !ConfirmReplace(target))
        return;
    // The dialog is confirmed whatever the writer does; its error is kept for the caller.
    accept();
    CollectOptions();
    if (!saveMode_) return;
    const TWaitCursor wait;
    try {
        TSaveOptions options = options_;
        options.Preview = false;
        TPicture picture = picture_;
        RunOptionWriter(writeKind_, fileName_, picture, options);
    } catch (...) {
        writeError_ = std::current_exception();
    }
}

void ShowSaveOptionsDialog(const std::string& fileName, TWriteKind writeKind,
                           const TPicture& picture, QWidget* parent) {
    TSaveOptionsDialog form(parent);
    form.SetSaveMode(true);
    form.SetFileName(fileName);
    form.SetWriteKind(writeKind);
    form.SetPicture(picture);
    if (form.exec() == QDialog::Accepted) form.RethrowWriteError();
}

} // namespace vz
