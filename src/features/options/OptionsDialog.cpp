/*
 * Builds and runs a five-page settings dialog for album thumbnails, file associations, mouse
 * actions, the slideshow interval and the viewer background. The constructor builds and connects
 * the controls, reads the stored settings, and loads the extension list from the program folder,
 * marking the extensions the store reports as associated. Change handlers keep each bar and its
 * spin edit in step, blocking the other side's signals, and changed_ records edits that make
 * cached thumbnails stale. OK writes the associations, deletes the cache files when needed and
 * writes the settings, in that order, and stays open on error; Default deletes the caches and the
 * settings key, then reads everything again.
 */
#include "features/options/OptionsDialog.h"

#include "base/FileError.h"
#include "features/options/FileTypes.h"
#include "platform/desktop/DesktopIntegration.h"
#include "platform/desktop/ProgramEntry.h"
#include "settings/SystemSettings.h"
#include "widgets/ClampingSpinBox.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace vz {
namespace {

// The program file the associations and the desktop entry start.
constexpr char kProgramFileName[] = "vistello";
// "Extensions.inf" is a short list; a larger file is not ours.
constexpr qint64 kMaxExtensionsFileSize = 1024 * 1024;

// The page names, the header texts and the pages added in BuildForm share one order, so a page
// list row is also an index into kHeaderTexts and pages_.
const char* const kPageNames[] = {"Album", "File Types", "Mouse ", "Slideshow", "Viewer"};
const char* const kHeaderTexts[] = {"Album - Options", "File Types - Options", "Mouse - Options",
                                    "Slideshow - Options", "Viewer - Options"};
// Grid size index i is stored as i + 2 (see ReadSettings and WriteSettings).
const char* const kGridSizes[] = {"Tiny", "Small", "Medium", "Large"};

// The background of a spin edit with no text, set by MarkEmpty.
const QColor kEmptySpinColor(255, 160, 160);

QLabel* BoldLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QSlider* Bar(const char* name, int min, int max, QWidget* parent) {
    auto* bar = new QSlider(Qt::Horizontal, parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setRange(min, max);
    return bar;
}

TClampingSpinBox* Spin(const char* name, int min, int max, QWidget* parent) {
    auto* spin = new TClampingSpinBox(parent);
    spin->setObjectName(QString::fromLatin1(name));
    spin->setRange(min, max);
    // With keyboard tracking on, the value follows each keystroke instead of waiting for the edit
    // to end.
    spin->setKeyboardTracking(true);
    return spin;
}

// The spin edit's value as its bar takes it: empty or invalid text counts as the
// minimum, and the box shows the same once the edit ends.
int SpinValue(const TClampingSpinBox* spin) {
    return spin->Value();
}

// An empty spin edit turns light red until it has text again.
void MarkEmpty(QSpinBox* spin) {
    QPalette palette = spin->palette();
    // Once the edit has text again, the style's standard base colour is put back, not whatever the
    // palette held before.
    palette.setColor(QPalette::Base, spin->cleanText().isEmpty()
                                         ? kEmptySpinColor
                                         : spin->style()->standardPalette().color(QPalette::Base));
    spin->setPalette(palette);
}

// The edit field of a spin edit.
QLineEdit* SpinText(const QSpinBox* spin) {
    // The spin box's first QLineEdit child, whose textChanged signal the dialog connects to.
    return spin->findChild<QLineEdit*>();
}

// A bar's position copied into its spin edit. The spin edit's change handler does
// not run: setting the value does not report the edit field's new text.
void ShowInSpin(const QSlider* bar, QSpinBox* spin) {
    spin->setValue(bar->value());
    // The colour is reset here, because the handler that would otherwise call MarkEmpty does not
    // run.
    MarkEmpty(spin);
}

// The list lines alternate between a light blue and white.
void UseAlternatingLines(QListWidget* list) {
    // With alternating row colours on, row 0 gets Base (light blue) and row 1 AlternateBase
    // (white); the highlight is the same grey-blue as TStripedListBox::SelectedColor.
    QPalette palette = list->palette();
    palette.setColor(QPalette::Base, QColor(227, 233, 240));
    palette.setColor(QPalette::AlternateBase, Qt::white);
    palette.setColor(QPalette::Highlight, QColor(184, 194, 220));
    palette.setColor(QPalette::HighlightedText, Qt::black);
    list->setPalette(palette);
    list->setAlternatingRowColors(true);
}

// Patterns of the extensions the desktop does not know at all (no file name pattern
// of its MIME database matches them), for the types the program gives them. An
// extension the desktop gives another type keeps it.
TMimeGlobs UnknownGlobs(const QStringList& extensions) {
    // Each extension is tested with a sample name: for "JXL" with a type known to the program,
    // "x.JXL" is tested, and if no pattern of the database matches it, "*.jxl" is filed under that
    // type. Extensions the program has no type for are skipped.
    const QMimeDatabase database;
    TMimeGlobs globs;
    for (const QString& extension : extensions) {
        const QString type = QString::fromStdString(MimeTypeOfExtension(extension.toStdString()));
        const QString pattern = QStringLiteral("*.") + extension.toLower();
        if (!type.isEmpty() &&
            database.mimeTypesForFileName(QStringLiteral("x.") + extension).isEmpty())
            globs[type] << pattern;
    }
    return globs;
}

} // namespace

QStringList ActionNames() {
    // A name's position is the index the wheel combo boxes store, so inserting or moving a name
    // changes what the stored settings mean.
    return {QStringLiteral("Acquire Image"),
            QStringLiteral("Application Options"),
            QStringLiteral("Center Image"),
            QStringLiteral("Effect Browser"),
            QStringLiteral("Full View Image "),
            QStringLiteral("FullScreen Image"),
            QStringLiteral("Change Next Image"),
            QStringLiteral("Change Previous Image"),
            QStringLiteral("Modification Wizard"),
            QStringLiteral("Move Image to Down"),
            QStringLiteral("Move Image to Left"),
            QStringLiteral("Move Image to Right"),
            QStringLiteral("Move Image to Up"),
            QStringLiteral("Print Image"),
            QStringLiteral("Recycle Image"),
            QStringLiteral("Rename Image"),
            QStringLiteral("Save Image"),
            QStringLiteral("Send Mail"),
            QStringLiteral("Zoom In"),
            QStringLiteral("Zoom Out")};
}

TOptionsDialog::TOptionsDialog(const QString& programFolder, const QString& dataFolder,
                               QWidget* parent)
    : QDialog(parent), programFolder_(programFolder), dataFolder_(dataFolder) {
    // BuildForm creates every control the later steps use. ConnectControls runs before
    // ReadSettings, so reading runs the bar handlers, and changed_ is cleared only after that.
    BuildForm();
    ConnectControls();
    // Reading moves the vertical bar, which is no change of the user's.
    ReadSettings();
    changed_ = false;
    // The dialog always starts on the album page; callers choose another page with SelectPage.
    SelectPage(opAlbum);
    // Loaded last; a missing or oversized file leaves the File Types list empty.
    LoadExtensions();
}

TOptionsDialog::~TOptionsDialog() = default;

// --- the form ---

void TOptionsDialog::BuildForm() {
    setObjectName(QStringLiteral("Options"));
    setWindowTitle(QStringLiteral("Options"));
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(11);
    setFont(font);
    setFixedSize(537, 409);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 8);
    column->addWidget(BuildHeader());

    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(8, 8, 8, 0);
    auto* left = new QVBoxLayout;
    left->setSpacing(0);
    auto* select = new QLabel(QStringLiteral("Select"), this);
    select->setStyleSheet(
        QStringLiteral("background: rgb(96, 112, 160); color: white; padding: 3px;"));
    left->addWidget(select);
    pageList_ = new QListWidget(this);
    pageList_->setObjectName(QStringLiteral("ListBox"));
    for (const char* name : kPageNames)
        pageList_->addItem(QString::fromLatin1(name));
    UseAlternatingLines(pageList_);
    pageList_->setFixedWidth(130);
    left->addWidget(pageList_);
    middle->addLayout(left);

    pages_ = new QStackedWidget(this);
    pages_->setObjectName(QStringLiteral("Pages"));
    pages_->addWidget(BuildAlbumPage());
    pages_->addWidget(BuildFileTypesPage());
    pages_->addWidget(BuildMousePage());
    pages_->addWidget(BuildSlideshowPage());
    pages_->addWidget(BuildViewerPage());
    middle->addWidget(pages_, 1);
    column->addLayout(middle, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 0, 8, 0);
    defaultButton_ = new QPushButton(QStringLiteral("Default"), this);
    defaultButton_->setObjectName(QStringLiteral("Default"));
    okButton_ = new QPushButton(QStringLiteral("OK"), this);
    okButton_->setObjectName(QStringLiteral("OK"));
    // OK is the default button, so Enter in the dialog runs accept.
    okButton_->setDefault(true);
    cancelButton_ = new QPushButton(QStringLiteral("&Cancel"), this);
    cancelButton_->setObjectName(QStringLiteral("Cancel"));
    buttons->addWidget(defaultButton_);
    buttons->addStretch(1);
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);
    column->addLayout(buttons);

    // One colour dialog is kept and reused for every swatch click; it opens at the current swatch
    // colour.
    colorDialog_ = new QColorDialog(this);
    colorDialog_->setObjectName(QStringLiteral("ColorDialog"));

    // The filter can only be installed here, because colorSwatch_ exists once BuildViewerPage has
    // run; clicks are handled in eventFilter.
    colorSwatch_->installEventFilter(this);
}

void TOptionsDialog::ConnectControls() {
    // SelectPage also calls ShowSelectedPage itself, for the case where the row does not change
    // and no signal comes.
    connect(pageList_, &QListWidget::currentRowChanged, this, &TOptionsDialog::ShowSelectedPage);
    connect(horizontalBar_, &QSlider::valueChanged, this, &TOptionsDialog::HorizontalBarChange);
    connect(verticalBar_, &QSlider::valueChanged, this, &TOptionsDialog::VerticalBarChange);
    // The spin edits' own signals stay quiet while their text is empty or incomplete;
    // their edit fields report every keystroke.
    connect(SpinText(horizontalSpin_), &QLineEdit::textChanged, this,
            &TOptionsDialog::HorizontalSpinChange);
    connect(SpinText(verticalSpin_), &QLineEdit::textChanged, this,
            &TOptionsDialog::VerticalSpinChange);
    connect(timeBar_, &QSlider::valueChanged, this, &TOptionsDialog::TimeBarChange);
    connect(SpinText(timeSpin_), &QLineEdit::textChanged, this, &TOptionsDialog::TimeSpinChange);
    // Ticking Clear Cache sets changed_, and unticking it again does not clear the flag, so OK
    // then also sets the rebuild flag.
    connect(clearCacheBox_, &QCheckBox::clicked, this, [this] { changed_ = true; });
    // The album's cached thumbnails were made under the old choice.
    connect(orientationBox_, &QCheckBox::clicked, this, [this] { changed_ = true; });
    // All and None only set check states; nothing reaches the store before OK.
    connect(allButton_, &QPushButton::clicked, this, [this] { CheckAllExtensions(true); });
    connect(noneButton_, &QPushButton::clicked, this, [this] { CheckAllExtensions(false); });
    connect(defaultButton_, &QPushButton::clicked, this, &TOptionsDialog::RestoreDefaults);
    // accept is overridden, so OK writes everything first and may keep the dialog open.
    connect(okButton_, &QPushButton::clicked, this, &TOptionsDialog::accept);
    connect(cancelButton_, &QPushButton::clicked, this, &TOptionsDialog::reject);
}

QWidget* TOptionsDialog::BuildHeader() {
    auto* header = new QFrame(this);
    header->setObjectName(QStringLiteral("Header"));
    header->setFixedHeight(75);
    header->setStyleSheet(QStringLiteral(
        "#Header { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 rgb(40, 64, 128), "
        "stop:0.6 rgb(120, 150, 210), stop:1 white); }"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 0, 16, 0);
    auto* picture = new QLabel(header);
    picture->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(40, 40));
    row->addWidget(picture);
    headerLabel_ = new QLabel(header);
    headerLabel_->setObjectName(QStringLiteral("InfoLabel"));
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(15);
    font.setBold(true);
    headerLabel_->setFont(font);
    headerLabel_->setStyleSheet(QStringLiteral("color: white;"));
    row->addWidget(headerLabel_, 1);
    return header;
}

QWidget* TOptionsDialog::BuildAlbumPage() {
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    grid->addWidget(BoldLabel(QStringLiteral("Cache"), page), 0, 0, 1, 3);
    clearCacheBox_ = new QCheckBox(QStringLiteral("Clear Cache"), page);
    clearCacheBox_->setObjectName(QStringLiteral("CacheBox"));
    grid->addWidget(clearCacheBox_, 1, 0, 1, 3);
    grid->addWidget(BoldLabel(QStringLiteral("Thumbnail Size"), page), 2, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Horizontal"), page), 3, 0);
    // Both the thumbnail bars and their spin edits span 25 to 500, so a value from one always fits
    // the other.
    horizontalBar_ = Bar("HorizontalBar", 25, 500, page);
    horizontalSpin_ = Spin("HorizontalSpin", 25, 500, page);
    grid->addWidget(horizontalBar_, 3, 1);
    grid->addWidget(horizontalSpin_, 3, 2);
    grid->addWidget(new QLabel(QStringLiteral("Vertical"), page), 4, 0);
    verticalBar_ = Bar("VerticalBar", 25, 500, page);
    verticalSpin_ = Spin("VerticalSpin", 25, 500, page);
    grid->addWidget(verticalBar_, 4, 1);
    grid->addWidget(verticalSpin_, 4, 2);
    symmetricBox_ = new QCheckBox(QStringLiteral("Symmetric"), page);
    symmetricBox_->setObjectName(QStringLiteral("SymmetricBox"));
    grid->addWidget(symmetricBox_, 5, 0, 1, 3);
    grid->setRowStretch(6, 1);
    return page;
}

QWidget* TOptionsDialog::BuildFileTypesPage() {
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    grid->addWidget(BoldLabel(QStringLiteral("Associated File Types"), page), 0, 0, 1, 3);
    extensionList_ = new QListWidget(page);
    extensionList_->setObjectName(QStringLiteral("Extensions"));
    // With sorting on, the extensions are listed alphabetically, whatever order the file gives
    // them in.
    extensionList_->setSortingEnabled(true);
    grid->addWidget(extensionList_, 1, 0, 1, 3);
    allButton_ = new QPushButton(QStringLiteral("All"), page);
    allButton_->setObjectName(QStringLiteral("All"));
    noneButton_ = new QPushButton(QStringLiteral("None"), page);
    noneButton_->setObjectName(QStringLiteral("None"));
    grid->addWidget(allButton_, 2, 0);
    grid->addWidget(noneButton_, 2, 1);
    grid->setColumnStretch(2, 1);
    return page;
}

QWidget* TOptionsDialog::BuildMousePage() {
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    grid->addWidget(BoldLabel(QStringLiteral("Buttons"), page), 0, 0, 1, 2);
    flipBox_ = new QCheckBox(QStringLiteral("Flip Buttons"), page);
    flipBox_->setObjectName(QStringLiteral("FlipBox"));
    grid->addWidget(flipBox_, 1, 0, 1, 2);
    grid->addWidget(BoldLabel(QStringLiteral("Mouse Wheel"), page), 2, 0, 1, 2);
    const QStringList names = ActionNames();
    // Every box gets the full ActionNames list, so an index means the same action in all three
    // boxes.
    auto addList = [&](const char* caption, const char* name, int row) {
        auto* box = new QComboBox(page);
        box->setObjectName(QString::fromLatin1(name));
        box->addItems(names);
        grid->addWidget(new QLabel(QString::fromLatin1(caption), page), row, 0);
        grid->addWidget(box, row, 1);
        return box;
    };
    wheelUpBox_ = addList("Roll up", "BoxUp", 3);
    wheelDownBox_ = addList("Roll down", "BoxDown", 4);
    wheelClickBox_ = addList("Click", "BoxClick", 5);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(6, 1);
    return page;
}

QWidget* TOptionsDialog::BuildSlideshowPage() {
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    grid->addWidget(BoldLabel(QStringLiteral("Slideshow Interval"), page), 0, 0, 1, 3);
    // The slideshow bar and its spin edit both span 100 to 20000 ms.
    timeBar_ = Bar("TimeBar", 100, 20000, page);
    grid->addWidget(timeBar_, 1, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Wait time"), page), 2, 0);
    timeSpin_ = Spin("TimeSpin", 100, 20000, page);
    grid->addWidget(timeSpin_, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("ms"), page), 2, 2);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(3, 1);
    return page;
}

QWidget* TOptionsDialog::BuildViewerPage() {
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    grid->addWidget(BoldLabel(QStringLiteral("Background Style"), page), 0, 0, 1, 2);
    solidButton_ = new QRadioButton(QStringLiteral("Solid Color"), page);
    solidButton_->setObjectName(QStringLiteral("SolidBox"));
    gridButton_ = new QRadioButton(QStringLiteral("Color Grid"), page);
    gridButton_->setObjectName(QStringLiteral("GirdBox"));
    grid->addWidget(solidButton_, 1, 0, 1, 2);
    grid->addWidget(gridButton_, 2, 0, 1, 2);
    grid->addWidget(BoldLabel(QStringLiteral("Grid Style"), page), 3, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Background Color"), page), 4, 0);
    colorSwatch_ = new QFrame(page);
    colorSwatch_->setObjectName(QStringLiteral("ColorShape"));
    colorSwatch_->setFrameStyle(QFrame::Box | QFrame::Plain);
    colorSwatch_->setFixedSize(60, 22);
    // With auto-fill on, the frame paints its palette's Window colour, which SetSwatchColor sets.
    colorSwatch_->setAutoFillBackground(true);
    colorSwatch_->setCursor(Qt::PointingHandCursor);
    grid->addWidget(colorSwatch_, 4, 1, Qt::AlignLeft);
    grid->addWidget(new QLabel(QStringLiteral("Grid Size"), page), 5, 0);
    gridSizeBox_ = new QComboBox(page);
    gridSizeBox_->setObjectName(QStringLiteral("GirdSize"));
    for (const char* size : kGridSizes)
        gridSizeBox_->addItem(QString::fromLatin1(size));
    grid->addWidget(gridSizeBox_, 5, 1, Qt::AlignLeft);
    grid->addWidget(BoldLabel(QStringLiteral("Animation"), page), 6, 0, 1, 2);
    animationBox_ = new QCheckBox(QStringLiteral("Play animated pictures"), page);
    animationBox_->setObjectName(QStringLiteral("AnimationBox"));
    grid->addWidget(animationBox_, 7, 0, 1, 2);
    grid->addWidget(BoldLabel(QStringLiteral("Orientation"), page), 8, 0, 1, 2);
    orientationBox_ =
        new QCheckBox(QStringLiteral("Rotate pictures by their orientation tag"), page);
    orientationBox_->setObjectName(QStringLiteral("OrientationBox"));
    grid->addWidget(orientationBox_, 9, 0, 1, 2);
    askDiscardBox_ = new QCheckBox(QStringLiteral("Ask before discarding changes"), page);
    askDiscardBox_->setObjectName(QStringLiteral("AskDiscardBox"));
    grid->addWidget(askDiscardBox_, 10, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(11, 1);
    return page;
}

bool TOptionsDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == colorSwatch_ && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        ChooseSwatchColor();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// --- reading ---

void TOptionsDialog::ReadSettings() {
    // The bars take their stored sizes one by one before they are linked again.
    symmetricBox_->setChecked(false);
    horizontalBar_->setValue(settings_.Read(kAlbumThumbSizeHorizontal));
    verticalBar_->setValue(settings_.Read(kAlbumThumbSizeVertical));
    ShowInSpin(horizontalBar_, horizontalSpin_);
    ShowInSpin(verticalBar_, verticalSpin_);
    symmetricBox_->setChecked(settings_.Read(kAlbumThumbSizeSymmetric));
    flipBox_->setChecked(settings_.Read(kMouseFlipButtons));
    askDiscardBox_->setChecked(settings_.Read(kViewAskBeforeDiscarding));
    wheelUpBox_->setCurrentIndex(settings_.Read(kMouseWheelUp));
    wheelDownBox_->setCurrentIndex(settings_.Read(kMouseWheelDown));
    wheelClickBox_->setCurrentIndex(settings_.Read(kMouseWheelClick));
    timeBar_->setValue(settings_.Read(kSlideshowTime));
    ShowInSpin(timeBar_, timeSpin_);
    // A stored size of 2 selects "Tiny" and 5 selects "Large"; WriteSettings adds the 2 back.
    gridSizeBox_->setCurrentIndex(settings_.Read(kCheckerboardSize) - 2);
    // The mask drops the stored alpha byte; SetSwatchColor forces full opacity anyway.
    SetSwatchColor(QColor::fromRgb(settings_.Read(kCheckerboardColor) & 0x00FFFFFFu));
    const bool grid = settings_.Read(kCheckerboardEnabled);
    // Exactly one of the two radio buttons is set from the stored flag.
    gridButton_->setChecked(grid);
    solidButton_->setChecked(!grid);
    animationBox_->setChecked(settings_.Read(kViewAnimation));
    orientationBox_->setChecked(settings_.Read(kViewRotateByOrientation));
}

void TOptionsDialog::LoadExtensions() {
    QFile file(programFolder_ + QString::fromLatin1(kExtensionsFileName));
    // A file that is missing, cannot be opened or is larger than 1 MiB leaves the list empty, and
    // MarkAssociations is not reached.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxExtensionsFileSize) return;
    // read takes at most the limit, matching the size check above.
    const QByteArray text = file.read(kMaxExtensionsFileSize);
    for (const std::string& line : ExtensionsFileLines(text.toStdString())) {
        const QString extension = QString::fromStdString(line);
        // The match is exact and case-sensitive, so a repeated "jpg" is skipped, but "JPG" and
        // "jpg" both stay.
        if (!extensionList_->findItems(extension, Qt::MatchFixedString | Qt::MatchCaseSensitive)
                 .isEmpty())
            continue;
        auto* item = new QListWidgetItem(extension, extensionList_);
        // Items start unchecked; MarkAssociations sets their real state once all of them are in.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    MarkAssociations();
}

void TOptionsDialog::MarkAssociations() {
    // With no extensions, the store is not opened at all.
    if (extensionList_->count() == 0) return;
    const TSystemSettings system(settings_.Store());
    // When the program's file type is not in the store yet, every extension is shown checked, so
    // pressing OK associates them all.
    const bool known = system.ProgramFileTypeExists();
    for (int i = 0; i < extensionList_->count(); ++i) {
        QListWidgetItem* item = extensionList_->item(i);
        const bool associated = !known || system.IsAssociated(item->text());
        item->setCheckState(associated ? Qt::Checked : Qt::Unchecked);
    }
}

QStringList TOptionsDialog::CheckedExtensions() const {
    QStringList checked;
    for (int i = 0; i < extensionList_->count(); ++i)
        if (extensionList_->item(i)->checkState() == Qt::Checked)
            checked << extensionList_->item(i)->text();
    return checked;
}

// --- pages ---

void TOptionsDialog::SelectPage(int index) {
    // An out-of-range page, such as 7, opens the album page instead.
    if (index < 0 || index >= pageList_->count()) index = opAlbum;
    pageList_->setCurrentRow(index);
    // Called directly, because setCurrentRow on the row that is already current emits no
    // currentRowChanged.
    ShowSelectedPage();
}

void TOptionsDialog::ShowSelectedPage() {
    // currentRow is -1 when no row is current; max keeps the index valid for kHeaderTexts and
    // pages_.
    const int index = std::max(pageList_->currentRow(), 0);
    pages_->setCurrentIndex(index);
    headerLabel_->setText(QString::fromLatin1(kHeaderTexts[index]));
}

// --- linked controls ---

void TOptionsDialog::HorizontalBarChange() {
    ShowInSpin(horizontalBar_, horizontalSpin_);
    // With Symmetric on, the vertical bar follows; its own handler then updates its spin edit and
    // sets changed_.
    if (symmetricBox_->isChecked()) verticalBar_->setValue(horizontalBar_->value());
}

void TOptionsDialog::VerticalBarChange() {
    ShowInSpin(verticalBar_, verticalSpin_);
    if (symmetricBox_->isChecked()) horizontalBar_->setValue(verticalBar_->value());
    // Any change of the vertical bar marks the thumbnails as changed; a horizontal change does so
    // only through the Symmetric path.
    changed_ = true;
}

void TOptionsDialog::HorizontalSpinChange() {
    MarkEmpty(horizontalSpin_);
    // While the text is empty, the value is the clamped minimum.
    const int value = SpinValue(horizontalSpin_);
    {
        // Blocking keeps HorizontalBarChange from calling ShowInSpin, which would overwrite the
        // text being typed.
        const QSignalBlocker quiet(horizontalBar_);
        horizontalBar_->setValue(value);
    }
    // The vertical bar is not blocked here, so VerticalBarChange updates its spin edit and sets
    // changed_.
    if (symmetricBox_->isChecked()) verticalBar_->setValue(value);
}

void TOptionsDialog::VerticalSpinChange() {
    MarkEmpty(verticalSpin_);
    const int value = SpinValue(verticalSpin_);
    // A new height typed here changes the thumbnails as much as one set on the bar.
    if (value != verticalBar_->value()) changed_ = true;
    {
        // Blocked for the same reason as the horizontal bar: its handler would rewrite the text
        // being typed.
        const QSignalBlocker quiet(verticalBar_);
        verticalBar_->setValue(value);
    }
    if (symmetricBox_->isChecked()) horizontalBar_->setValue(value);
}

void TOptionsDialog::TimeBarChange() {
    // Changes to the interval never set changed_.
    ShowInSpin(timeBar_, timeSpin_);
}

void TOptionsDialog::TimeSpinChange() {
    MarkEmpty(timeSpin_);
    // Blocked so that TimeBarChange does not rewrite the spin edit while the user is typing in it.
    const QSignalBlocker quiet(timeBar_);
    timeBar_->setValue(SpinValue(timeSpin_));
}

void TOptionsDialog::SetSwatchColor(const QColor& color) {
    // toRgb converts other colour specs and the alpha is forced to 255, so swatch_.rgb() always
    // carries full opacity.
    swatch_ = color.toRgb();
    swatch_.setAlpha(255);
    QPalette palette = colorSwatch_->palette();
    palette.setColor(QPalette::Window, swatch_);
    colorSwatch_->setPalette(palette);
}

void TOptionsDialog::ChooseSwatchColor() {
    colorDialog_->setCurrentColor(swatch_);
    // Cancelling the colour dialog leaves the swatch as it was.
    if (colorDialog_->exec() == QDialog::Accepted) SetSwatchColor(colorDialog_->currentColor());
}

void TOptionsDialog::CheckAllExtensions(bool checked) {
    for (int i = 0; i < extensionList_->count(); ++i)
        extensionList_->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// --- Default and OK ---

void TOptionsDialog::DeleteCacheFiles() const {
    const QDir folder(dataFolder_);
    // The album names its cache "Thumbnails.Cache": the pattern ignores letter case.
    const QStringList names =
        folder.entryList({QStringLiteral("*.cache")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        QFile file(folder.filePath(name));
        // The first file that cannot be removed throws, and the files after it are not tried.
        if (!file.remove())
            throw EFileError(QStringLiteral("Cannot delete %1: %2")
                                 .arg(file.fileName(), file.errorString())
                                 .toStdString());
    }
}

void TOptionsDialog::RestoreDefaults() {
    try {
        // If a cache file cannot be deleted, the settings key is not deleted either; the error is
        // shown, and the form is read again in both cases.
        DeleteCacheFiles();
        settings_.DeleteKey();
    } catch (const std::exception& e) {
        ShowError(QString::fromStdString(e.what()));
    }
    // ReadSettings may move the vertical bar, which sets changed_, so a later OK deletes the
    // caches again and sets the rebuild flag.
    ReadSettings();
}

void TOptionsDialog::WriteAssociations() {
    // With no extension list, nothing is written, not even the program's icon or open command.
    if (extensionList_->count() == 0) return;
    TSystemSettings system(settings_.Store());
    const QStringList checked = CheckedExtensions();
    for (const QString& extension : checked)
        system.SetFileTypeOf(extension, QString::fromLatin1(kProgramFileType));
    const QString program = programFolder_ + QString::fromLatin1(kProgramFileName);
    system.SetProgramIcon(program + QStringLiteral(",0"));
    // In the open command, "%1" stands for the file to open, quoted so that paths with spaces stay
    // one argument.
    system.SetProgramOpenCommand(program + QStringLiteral(" \"%1\""));

    // The desktop opens the checked types with the program from now on.
    std::vector<std::string> readable = ReadableExtensions();
    QStringList defaults;
    for (const QString& extension : checked) {
        const std::string type = MimeTypeOfExtension(extension.toStdString());
        // defaults holds each checked extension's type once, skipping extensions the program has
        // no type for.
        if (!type.empty() && !defaults.contains(QString::fromStdString(type)))
            defaults << QString::fromStdString(type);
    }
    QStringList types;
    for (const std::string& type : MimeTypesOf(readable))
        types << QString::fromStdString(type);
    // MIME definitions are added only for checked extensions the database does not know; see
    // UnknownGlobs.
    AddMimeDefinitions(UnknownGlobs(checked));
    // The program is registered for the types of all readable extensions plus the checked ones,
    // and made the default handler only for the checked ones' types.
    RegisterDesktopApplication(program, types + defaults, defaults);
}

void TOptionsDialog::WriteSettings() {
    // The bar values are written, not the spin values; the change handlers keep the two equal.
    settings_.Write(kAlbumThumbSizeHorizontal, horizontalBar_->value());
    settings_.Write(kAlbumThumbSizeVertical, verticalBar_->value());
    settings_.Write(kAlbumThumbSizeSymmetric, symmetricBox_->isChecked());
    // changed_ can only set the rebuild flag; when nothing changed, the stored flag is left as it
    // was.
    if (changed_) settings_.Write(kAlbumRebuildTree, true);
    settings_.Write(kMouseFlipButtons, flipBox_->isChecked());
    settings_.Write(kMouseWheelUp, wheelUpBox_->currentIndex());
    settings_.Write(kMouseWheelDown, wheelDownBox_->currentIndex());
    settings_.Write(kMouseWheelClick, wheelClickBox_->currentIndex());
    settings_.Write(kSlideshowTime, timeBar_->value());
    settings_.Write(kCheckerboardSize, gridSizeBox_->currentIndex() + 2);
    // The stored colour always has a full alpha byte, so a swatch of (128, 128, 128) is written as
    // 0xFF808080.
    settings_.Write(kCheckerboardColor, 0xFF000000u | (swatch_.rgb() & 0x00FFFFFFu));
    settings_.Write(kCheckerboardEnabled, gridButton_->isChecked());
    settings_.Write(kViewAnimation, animationBox_->isChecked());
    settings_.Write(kViewRotateByOrientation, orientationBox_->isChecked());
    settings_.Write(kViewAskBeforeDiscarding, askDiscardBox_->isChecked());
}

void TOptionsDialog::accept() {
    try {
        // The steps run in order: associations, caches, settings. An exception stops the remaining
        // steps, shows its message and keeps the dialog open; steps already done stay done.
        WriteAssociations();
        // Ticking Clear Cache, or any change that sets changed_, makes the cache files go.
        if (clearCacheBox_->isChecked() || changed_) DeleteCacheFiles();
        WriteSettings();
    } catch (const std::exception& e) {
        ShowError(QString::fromStdString(e.what()));
        return;
    }
    QDialog::accept();
}

void TOptionsDialog::ShowError(const QString& message) {
    auto* box = new QMessageBox(QMessageBox::Critical, QStringLiteral("Vistello Zavo"), message,
                                QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("ErrorMessage"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    // open() shows the box window-modal and returns at once; WA_DeleteOnClose frees the box when
    // it closes.
    box->open();
}

} // namespace vz
