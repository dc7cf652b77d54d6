/*
 * Implements the save options dialog: four tabbed pages of format controls, a title naming the
 * format and the target file, and two views that show a panned window of the picture before and
 * after PreviewRoundTrip. Most control changes run RefreshPreview, which first calls
 * CollectOptions to read the showing page into options_. Changing the tab sets writeKind_ and
 * swaps the extension of fileName_. accept() asks before a renamed target replaces an existing
 * file, closes the dialog and, in save mode, runs the writer, keeping any exception for
 * RethrowWriteError. ShowSaveOptionsDialog calls the setters in order and returns the final file
 * name.
 */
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

// One tab's write kind, the extension ChangePage puts on the file name, and the heading
// RefreshTitle shows.
struct TPageInfo {
    TWriteKind Kind;
    const char* Extension;
    const char* Title;
};

// Ordered by tab index: the position in this array must match the addTab order in the constructor
// and the kPage constants, because kPages is indexed with the tab index directly.
constexpr std::array<TPageInfo, 4> kPages{{
    {TWriteKind::Ada, ".ada", "ADA - Trevosk Advanced Image"},
    {TWriteKind::Jpeg, ".jpg", "JPEG - JFIF Compliant"},
    {TWriteKind::Jpeg2000, ".jp2", "JP2 - JPEG 2000"},
    {TWriteKind::Tiff, ".tif", "TIFF - Tagged Image File Format"},
}};

// Values for the three rows of the ADA codec list, in row order; CollectAdaOptions maps the
// selected row through this table.
constexpr std::array<int, 3> kCodecs{2, 3, 5};
// Bit sizes for the three rows of the ADA channel size list, in row order; IndexIn maps a
// corrected size back to its row.
constexpr std::array<int, 3> kChannelSizes{8, 16, 32};
// TIFF compression values indexed by the radio button id 0 to 4, in the order of the button
// labels.
constexpr std::array<std::uint32_t, 5> kTiffCompressions{1, 5, 32773, 32946, 8};
// The JPEG 2000 gauge runs 21..2100 and its spin 0..100: spin value v moves the gauge to v*21, and
// gauge position p shows p/21 by integer division, so 756 shows 36.
constexpr int kJ2kStep = 21; // gauge positions per spin unit

// Returns the index of value, or 0 when it is absent, so an unknown value falls back to the first
// row.
template <std::size_t N> int IndexIn(const std::array<int, N>& values, int value) {
    for (std::size_t i = 0; i < N; ++i)
        if (values[i] == value) return int(i);
    return 0;
}

// The wrapping QImage only points at the bitmap's pixels (stride width*4), so copy() gives an
// image that outlives the bitmap; an empty bitmap gives a null image, which the view does not
// draw.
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

// Linear search of kPages; the index found is also the tab index, and kinds without an options
// page give -1.
int PageOfWriteKind(TWriteKind kind) {
    for (std::size_t i = 0; i < kPages.size(); ++i)
        if (kPages[i].Kind == kind) return int(i);
    return -1;
}

// options_ starts from DefaultSaveOptions, so each new dialog opens with defaults rather than the
// last choice.
TSaveOptionsDialog::TSaveOptionsDialog(QWidget* parent)
    : QDialog(parent), options_(DefaultSaveOptions()) {
    setWindowTitle(QStringLiteral("Save Options"));
    setFont(QFont(QStringLiteral("Verdana"), 8));
    resize(632, 397);
    // Default confirmation: a Yes/No box with the dialog's title; only Yes lets the replace go
    // ahead.
    ConfirmReplace = [this](const QString& fileName) {
        return QMessageBox::question(
                   this, windowTitle(),
                   QStringLiteral("%1 already exists.\nDo you want to replace it?")
                       .arg(fileName)) == QMessageBox::Yes;
    };

    titleLabel_ = new QLabel(this);
    titleLabel_->setObjectName(QStringLiteral("TitleSave"));
    QFont titleFont = titleLabel_->font();
    titleFont.setBold(true);
    titleLabel_->setFont(titleFont);
    titleLabel_->setAutoFillBackground(true);
    titleLabel_->setBackgroundRole(QPalette::Base);
    titleLabel_->setContentsMargins(8, 6, 8, 6);

    auto* previewPanel = new QWidget(this);
    previewPanel->setFixedWidth(209);
    auto* previewLayout = new QVBoxLayout(previewPanel);
    previewLayout->setContentsMargins(2, 2, 2, 2);
    sourcePreview_ = new TPreviewView(previewPanel);
    resultPreview_ = new TPreviewView(previewPanel);
    sourcePreview_->setObjectName(QStringLiteral("SrcImg"));
    resultPreview_->setObjectName(QStringLiteral("DstImg"));
    previewLayout->addWidget(sourcePreview_);
    previewLayout->addWidget(resultPreview_);
    previewLayout->addStretch(1);
    // Press records the start point and release applies the drag, so dragging on either view moves
    // the one shared offset.
    for (TPreviewView* view : {sourcePreview_, resultPreview_}) {
        connect(view, &TPreviewView::Pressed, this, &TSaveOptionsDialog::StartPan);
        connect(view, &TPreviewView::Released, this, &TSaveOptionsDialog::EndPan);
    }

    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("Pages"));
    pages_->addTab(CreateAdaPage(), QStringLiteral("ADA"));
    pages_->addTab(CreateJpegPage(), QStringLiteral("JPEG"));
    pages_->addTab(CreateJpeg2000Page(), QStringLiteral("JPEG2000"));
    pages_->addTab(CreateTiffPage(), QStringLiteral("TIFF"));
    // Connected only after all tabs exist: the first addTab emits currentChanged, and ChangePage
    // run then would reach CollectOptions before tiffCompressionGroup_ exists.
    connect(pages_, &QTabWidget::currentChanged, this, &TSaveOptionsDialog::ChangePage);

    saveButton_ = new QPushButton(QStringLiteral("Save"), this);
    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), this);
    saveButton_->setDefault(true);
    connect(saveButton_, &QPushButton::clicked, this, &TSaveOptionsDialog::accept);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);

    auto* middle = new QHBoxLayout;
    middle->addWidget(previewPanel);
    middle->addWidget(pages_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(saveButton_);
    buttons->addWidget(cancelButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(titleLabel_);
    layout->addLayout(middle, 1);
    layout->addLayout(buttons);

    // Shows the first tab's heading with an empty file name until SetFileName runs.
    RefreshTitle();
}

QWidget* TSaveOptionsDialog::CreateAdaPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("ADA"));
    adaAlphaBox_ = new QCheckBox(QStringLiteral("Save Alpha Channel"), page);
    adaAlphaBox_->setChecked(true);
    adaModelBox_ = new QComboBox(page);
    adaModelBox_->addItems({"Gray Scale", "Paletted", "RGB", "CMY", "CMYK", "YCbCr", "YUV"});
    // CollectAdaOptions sends currentIndex()+1, so rows 0..6 become model numbers 1..7; row 5 is
    // the starting model.
    adaModelBox_->setCurrentIndex(5);
    adaCodecBox_ = new QComboBox(page);
    adaCodecBox_->addItems({"Standard", "Huffman", "JPEG"});
    adaCodecBox_->setCurrentIndex(2);
    adaChannelSizeBox_ = new QComboBox(page);
    adaChannelSizeBox_->addItems(
        {"8 bit (24 bit RGB)", "16 bit (48 bit RGB)", "32 bit (96 bit RGB)"});

    // Vertical, so GaugeWithEnds puts 100% at the top; gauge and spin share the 0..100 scale
    // (spinScale 1).
    adaJpegFactorBar_ = Gauge(Qt::Vertical, 0, 100, 90, page);
    adaJpegFactorSpin_ = Spin(0, 100, 90, page);
    adaJpegProgressiveBox_ = new QCheckBox(QStringLiteral("Progressive"), page);
    auto* jpegGroup = new QGroupBox(QStringLiteral("JPEG Codec"), page);
    auto* jpegLayout = new QGridLayout(jpegGroup);
    jpegLayout->addWidget(SmallLabel("Compression Factor", jpegGroup), 0, 0, 1, 2);
    jpegLayout->addWidget(GaugeWithEnds(adaJpegFactorBar_, jpegGroup), 1, 0, 3, 1);
    jpegLayout->addWidget(adaJpegFactorSpin_, 1, 1);
    jpegLayout->addWidget(adaJpegProgressiveBox_, 2, 1);
    jpegLayout->setRowStretch(3, 1);
    PairGauge(adaJpegFactorBar_, adaJpegFactorSpin_, 1);

    auto* lists = new QGridLayout;
    lists->addWidget(SmallLabel("Color Model", page), 0, 0);
    lists->addWidget(adaModelBox_, 0, 1);
    lists->addWidget(SmallLabel("Codec", page), 1, 0);
    lists->addWidget(adaCodecBox_, 1, 1);
    lists->addWidget(SmallLabel("Color Channel Size", page), 2, 0);
    lists->addWidget(adaChannelSizeBox_, 2, 1);
    lists->addWidget(adaAlphaBox_, 3, 0, 1, 2);
    lists->setRowStretch(4, 1);
    auto* layout = new QHBoxLayout(page);
    layout->addLayout(lists, 1);
    layout->addWidget(jpegGroup);

    // activated fires only on a user choice, so the setCurrentIndex corrections in
    // CollectAdaOptions do not start another preview.
    for (QComboBox* list : {adaModelBox_, adaCodecBox_, adaChannelSizeBox_})
        connect(list, &QComboBox::activated, this, &TSaveOptionsDialog::RefreshPreview);
    for (QCheckBox* box : {adaAlphaBox_, adaJpegProgressiveBox_})
        connect(box, &QCheckBox::clicked, this, &TSaveOptionsDialog::RefreshPreview);
    return page;
}

QWidget* TSaveOptionsDialog::CreateJpegPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("JPEG"));
    jpegFactorBar_ = Gauge(Qt::Horizontal, 0, 100, 90, page);
    jpegFactorSpin_ = Spin(0, 100, 90, page);
    jpegFactorSpin_->setSuffix(QStringLiteral("%"));
    jpegProgressiveBox_ = new QCheckBox(QStringLiteral("Progressive"), page);
    PairGauge(jpegFactorBar_, jpegFactorSpin_, 1);
    connect(jpegProgressiveBox_, &QCheckBox::clicked, this, &TSaveOptionsDialog::RefreshPreview);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(SmallLabel("Compression Factor", page));
    auto* row = new QHBoxLayout;
    row->addWidget(GaugeWithEnds(jpegFactorBar_, page), 1);
    row->addWidget(jpegFactorSpin_);
    layout->addLayout(row);
    layout->addWidget(jpegProgressiveBox_);
    layout->addStretch(1);
    return page;
}

QWidget* TSaveOptionsDialog::CreateJpeg2000Page() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("JPEG2000"));
    // A spin value of 0 asks for gauge position 0, which the slider clamps to its minimum of 21.
    jpeg2000FactorBar_ = Gauge(Qt::Horizontal, 21, 2100, 756, page);
    jpeg2000FactorSpin_ = Spin(0, 100, 756 / kJ2kStep, page);
    jpeg2000FactorSpin_->setSuffix(QStringLiteral("%"));
    PairGauge(jpeg2000FactorBar_, jpeg2000FactorSpin_, kJ2kStep);

    auto* marks = new QHBoxLayout;
    marks->addWidget(SmallLabel("Low Quality", page));
    marks->addStretch(1);
    marks->addWidget(SmallLabel("Standard Quality", page));
    marks->addStretch(1);
    marks->addWidget(SmallLabel("High Quality", page));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(SmallLabel("Compression Factor", page));
    auto* row = new QHBoxLayout;
    row->addWidget(GaugeWithEnds(jpeg2000FactorBar_, page), 1);
    row->addWidget(jpeg2000FactorSpin_);
    layout->addLayout(row);
    layout->addLayout(marks);
    layout->addStretch(1);
    return page;
}

QWidget* TSaveOptionsDialog::CreateTiffPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TIFF"));
    auto* compression = new QGroupBox(QStringLiteral("Compression"), page);
    // The group belongs to the dialog, not the page; button ids 0..4 index kTiffCompressions.
    tiffCompressionGroup_ = new QButtonGroup(this);
    auto* group = new QVBoxLayout(compression);
    const char* items[] = {"None", "LZW", "Packbits (Macintosh RLE)", "Deflate", "Adobe Deflate"};
    for (int i = 0; i < 5; ++i) {
        auto* button = new QRadioButton(QString::fromLatin1(items[i]), compression);
        tiffCompressionGroup_->addButton(button, i);
        group->addWidget(button);
    }
    // Starts on id 1, the same index CollectOptions uses when no button is checked.
    tiffCompressionGroup_->button(1)->setChecked(true);
    tiffAlphaBox_ = new QCheckBox(QStringLiteral("Save Alpha Channel"), page);
    tiffAlphaBox_->setChecked(true);
    // Only the alpha box refreshes the preview; choosing a compression button does not.
    connect(tiffAlphaBox_, &QCheckBox::clicked, this, &TSaveOptionsDialog::RefreshPreview);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(compression);
    layout->addWidget(tiffAlphaBox_);
    layout->addStretch(1);
    return page;
}

// Links a gauge and a spin both ways with spinScale between them: with scale 21, spin 37 moves the
// gauge to 777, and gauge 800 shows 800/21 = 38 in the spin.
void TSaveOptionsDialog::PairGauge(QSlider* gauge, QSpinBox* spin, int spinScale) {
    connect(gauge, &QSlider::valueChanged, this, [this, spin, spinScale](int position) {
        // A change the spin edit asked for leaves the spin edit as the user typed it.
        if (!spinDriving_) {
            // Blocking the spin's signals keeps this write out of the spin handler, which would
            // otherwise move the gauge back to a rounded position (800 would become 38*21 = 798).
            const QSignalBlocker quiet(spin);
            spin->setValue(position / spinScale);
            MarkEmptySpin(spin);
        }
        RefreshPreview();
    });
    connect(spin, &QSpinBox::valueChanged, this, [this, gauge, spin, spinScale](int value) {
        // An empty spin leaves the gauge, and so the collected value, where it was.
        if (MarkEmptySpin(spin)) return;
        // The gauge's handler runs synchronously inside setValue, so the flag is set only for that
        // call; it still refreshes the preview but leaves the spin alone.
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
    saveButton_->setText(save ? QStringLiteral("Save") : QStringLiteral("OK"));
}

void TSaveOptionsDialog::SetFileName(const std::string& name) {
    fileName_ = name;
    // givenName_ keeps the name the caller confirmed, so accept() can tell whether a page change
    // renamed the target.
    givenName_ = name;
    RefreshTitle();
}

void TSaveOptionsDialog::SetWriteKind(TWriteKind kind) {
    writeKind_ = kind;
    const int page = PageOfWriteKind(kind);
    if (page >= 0) {
        // Blocking currentChanged keeps ChangePage from rewriting the extension of the name handed
        // in; this setter refreshes no preview, so SetPicture has to come after it.
        const QSignalBlocker quiet(pages_);
        pages_->setCurrentIndex(page);
    }
    RefreshTitle();
}

void TSaveOptionsDialog::SetPicture(const TPicture& picture) {
    picture_ = picture;
    // The 32-bit copy is made once here, and each refresh only cuts a window from it; resetting
    // offset_ starts the pan at the picture's origin.
    picture32_ = PictureToBitmap32(picture_);
    offset_ = QPoint();
    RefreshPreview();
}

TSaveOptions TSaveOptionsDialog::SaveOptions() {
    CollectOptions();
    return options_;
}

void TSaveOptionsDialog::RethrowWriteError() const {
    // Does nothing when no error was stored, as after options mode or a cancel.
    if (writeError_) std::rethrow_exception(writeError_);
}

void TSaveOptionsDialog::CollectAdaOptions() {
    // Model rows map to model numbers by +1; codec and channel size rows go through kCodecs and
    // kChannelSizes.
    const TAdaChoice chosen{adaModelBox_->currentIndex() + 1, kCodecs[adaCodecBox_->currentIndex()],
                            kChannelSizes[adaChannelSizeBox_->currentIndex()]};
    // Only the model and channel size corrections are written back to the lists; the codec list is
    // left as chosen.
    const TAdaChoice corrected = CorrectAdaChoice(chosen);
    // The corrections show in the lists (they are not user clicks, so no preview runs).
    adaModelBox_->setCurrentIndex(corrected.Model - 1);
    adaChannelSizeBox_->setCurrentIndex(IndexIn(kChannelSizes, corrected.ChannelSize));
    SetAdaChoice(options_, corrected);
    // Quality comes from the gauge, not the spin, since the spin can be empty while the gauge
    // keeps the last number.
    options_.JpegQuality = std::uint8_t(adaJpegFactorBar_->value());
    options_.JpegProgressive = adaJpegProgressiveBox_->isChecked();
    options_.AdaAlpha = adaAlphaBox_->isChecked();
}

void TSaveOptionsDialog::CollectOptions() {
    // Only the showing page's format fields are updated; other pages' fields keep their last
    // collected or default values, while the TIFF fields below are read whatever page shows.
    switch (pages_->currentIndex()) {
    case kPageAda:
        CollectAdaOptions();
        break;
    case kPageJpeg:
        options_.JpegQuality = std::uint8_t(jpegFactorBar_->value());
        options_.JpegProgressive = jpegProgressiveBox_->isChecked();
        break;
    case kPageJpeg2000:
        options_.Jpeg2000Rate = Jpeg2000RateText(jpeg2000FactorBar_->value());
        break;
    default:
        break;
    }
    const int tiff = tiffCompressionGroup_->checkedId();
    // checkedId() gives -1 when no button is checked, and that case takes index 1.
    options_.TiffCompression = kTiffCompressions[tiff < 0 ? 1 : tiff];
    options_.TiffWithoutAlpha = !tiffAlphaBox_->isChecked();
}

void TSaveOptionsDialog::RefreshTitle() {
    const int page = pages_->currentIndex();
    // With no tab, the title is just the separator and the file name.
    const QString title = page >= 0 ? QString::fromLatin1(kPages[page].Title) : QString();
    titleLabel_->setText(title + QStringLiteral(" - ") + QString::fromStdString(fileName_));
}

void TSaveOptionsDialog::RefreshPreview() {
    const TBitmap32 source = PreviewWindow(picture32_, offset_.x(), offset_.y());
    sourcePreview_->SetImage(ToQImage(source));
    // work_ keeps the cut window for the round trip.
    work_ = source;
    CollectOptions();
    TBitmap32 result;
    try {
        result = PreviewRoundTrip(work_, writeKind_, options_);
    } catch (const std::exception&) {
        // A preview that cannot be made stays blank; saving reports the error.
        result = TBitmap32();
    }
    resultPreview_->SetImage(ToQImage(result));
}

void TSaveOptionsDialog::ChangePage(int index) {
    if (index < 0) return;
    // The index comes from the tab widget, whose tabs are in kPages order.
    const TPageInfo& page = kPages[index];
    writeKind_ = page.Kind;
    const std::string extension = ExtensionOf(fileName_);
    // The length of ExtensionOf's result is cut from the end and the page's extension, dot
    // included, is appended.
    fileName_ = fileName_.substr(0, fileName_.size() - extension.size()) + page.Extension;
    RefreshTitle();
    RefreshPreview();
}

void TSaveOptionsDialog::StartPan(QPoint point) {
    // Only the press point is kept; nothing moves during the drag, and the preview jumps on
    // release.
    down_ = point;
}

void TSaveOptionsDialog::EndPan(QPoint point) {
    // The drag vector is added to the offset: a press at (10,10) and a release at (40,25) move it
    // by (30,15).
    offset_ += point - down_;
    RefreshPreview();
}

void TSaveOptionsDialog::accept() {
    // A page change may have renamed the target onto another file; it is not replaced
    // without asking, and a "No" keeps the dialog open.
    const QString target = QString::fromStdString(fileName_);
    if (saveMode_ && fileName_ != givenName_ && QFileInfo::exists(target) &&
        !ConfirmReplace(target))
        return;
    // The dialog is confirmed whatever the writer does; its error is kept for the caller.
    QDialog::accept();
    // Collecting again catches changes that ran no preview, such as a TIFF compression button,
    // before options mode reads options_ or save mode writes.
    CollectOptions();
    if (!saveMode_) return;
    const TWaitCursor wait;
    try {
        // The writer gets copies with Preview cleared, so options_ and picture_ are left as they
        // were.
        TSaveOptions options = options_;
        options.Preview = false;
        TPicture picture = picture_;
        write_(writeKind_, fileName_, picture, options);
    } catch (...) {
        // catch (...) stores any exception, not only std::exception, for ShowSaveOptionsDialog to
        // raise after exec returns.
        writeError_ = std::current_exception();
    }
}

std::string ShowSaveOptionsDialog(const std::string& fileName, TWriteKind writeKind,
                                  const TPicture& picture, QWidget* parent,
                                  const TOptionWriter& write) {
    // SetWriteKind runs before SetPicture so the first preview uses the right kind, and
    // SetFileName before it so the title names the file.
    TSaveOptionsDialog form(parent);
    form.SetWriter(write);
    form.SetSaveMode(true);
    form.SetFileName(fileName);
    form.SetWriteKind(writeKind);
    form.SetPicture(picture);
    // A cancel returns an empty name without raising; only a confirmed save can have stored an
    // error.
    if (form.exec() != QDialog::Accepted) return {};
    form.RethrowWriteError();
    return form.FileName();
}

} // namespace vz
