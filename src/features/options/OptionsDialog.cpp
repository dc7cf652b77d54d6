#include "features/options/OptionsDialog.h"

#include "base/FileError.h"
#include "features/options/FileTypes.h"
#include "platform/desktop/DesktopIntegration.h"
#include "platform/desktop/ProgramEntry.h"
#include "settings/SystemSettings.h"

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

const char* const kPageNames[] = {"Album", "File Types", "Mouse ", "Slideshow", "Viewer"};
const char* const kHeaderTexts[] = {"Album - Options", "File Types - Options", "Mouse - Options",
                                    "Slideshow - Options", "Viewer - Options"};
const char* const kGridSizes[] = {"Tiny", "Small", "Medium", "Large"};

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

QSpinBox* Spin(const char* name, int min, int max, QWidget* parent) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QString::fromLatin1(name));
    spin->setRange(min, max);
    spin->setKeyboardTracking(true);
    return spin;
}

// The spin edit's value as its bar takes it: empty or invalid text counts as the
// minimum.
int SpinValue(const QSpinBox* spin) {
    bool ok = false;
    const int value = spin->cleanText().toInt(&ok);
    return ok ? std::clamp(value, spin->minimum(), spin->maximum()) : spin->minimum();
}

// An empty spin edit turns light red until it has text again.
void MarkEmpty(QSpinBox* spin) {
    QPalette palette = spin->palette();
    palette.setColor(QPalette::Base, spin->cleanText().isEmpty()
                                         ? kEmptySpinColor
                                         : spin->style()->standardPalette().color(QPalette::Base));
    spin->setPalette(palette);
}

// The edit field of a spin edit.
QLineEdit* SpinText(const QSpinBox* spin) {
    return spin->findChild<QLineEdit*>();
}

// A bar's position copied into its spin edit. The spin edit's change handler does
// not run: setting the value does not report the edit field's new text.
void ShowInSpin(const QSlider* bar, QSpinBox* spin) {
    spin->setValue(bar->value());
    MarkEmpty(spin);
}

// The list lines alternate between a light blue and white.
void UseAlternatingLines(QListWidget* list) {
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
    FormCreate();
}

TOptionsDialog::~TOptionsDialog() = default;

// --- the form ---

void TOptionsDialog::FormCreate() {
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
    ListBox = new QListWidget(this);
    ListBox->setObjectName(QStringLiteral("ListBox"));
    for (const char* name : kPageNames)
        ListBox->addItem(QString::fromLatin1(name));
    UseAlternatingLines(ListBox);
    ListBox->setFixedWidth(130);
    left->addWidget(ListBox);
    middle->addLayout(left);

    Pages = new QStackedWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    Pages->addWidget(BuildAlbumPage());
    Pages->addWidget(BuildFileTypesPage());
    Pages->addWidget(BuildMousePage());
    Pages->addWidget(BuildSlideshowPage());
    Pages->addWidget(BuildViewerPage());
    middle->addWidget(Pages, 1);
    column->addLayout(middle, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 0, 8, 0);
    Default = new QPushButton(QStringLiteral("Default"), this);
    Default->setObjectName(QStringLiteral("Default"));
    OK = new QPushButton(QStringLiteral("OK"), this);
    OK->setObjectName(QStringLiteral("OK"));
    OK->setDefault(true);
    Cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    Cancel->setObjectName(QStringLiteral("Cancel"));
    buttons->addWidget(Default);
    buttons->addStretch(1);
    buttons->addWidget(OK);
    buttons->addWidget(Cancel);
    column->addLayout(buttons);

    ColorDialog = new QColorDialog(this);
    ColorDialog->setObjectName(QStringLiteral("ColorDialog"));

    connect(ListBox, &QListWidget::currentRowChanged, this, &TOptionsDialog::ListBoxClick);
    connect(HorizontalBar, &QSlider::valueChanged, this, &TOptionsDialog::HorizontalBarChange);
    connect(VerticalBar, &QSlider::valueChanged, this, &TOptionsDialog::VerticalBarChange);
    // The spin edits' own signals stay quiet while their text is empty or incomplete;
    // their edit fields report every keystroke.
    connect(SpinText(HorizontalSpin), &QLineEdit::textChanged, this,
            &TOptionsDialog::HorizontalSpinChange);
    connect(SpinText(VerticalSpin), &QLineEdit::textChanged, this,
            &TOptionsDialog::VerticalSpinChange);
    connect(TimeBar, &QSlider::valueChanged, this, &TOptionsDialog::TimeBarChange);
    connect(SpinText(TimeSpin), &QLineEdit::textChanged, this, &TOptionsDialog::TimeSpinChange);
    connect(CacheBox, &QCheckBox::clicked, this, &TOptionsDialog::CacheBoxClick);
    connect(All, &QPushButton::clicked, this, &TOptionsDialog::AllClick);
    connect(None, &QPushButton::clicked, this, &TOptionsDialog::NoneClick);
    connect(Default, &QPushButton::clicked, this, &TOptionsDialog::DefaultClick);
    connect(OK, &QPushButton::clicked, this, &TOptionsDialog::OKClick);
    connect(Cancel, &QPushButton::clicked, this, &TOptionsDialog::reject);
    ColorShape->installEventFilter(this);

    // 1. The wheel lists hold the twenty names in code order.
    // 2. Reading moves the vertical bar, which is no change of the user's.
    ReadSettings();
    changed_ = false;
    // 3.
    SelectPage(opAlbum);
    // 4.
    LoadExtensions();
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
    InfoLabel = new QLabel(header);
    InfoLabel->setObjectName(QStringLiteral("InfoLabel"));
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(15);
    font.setBold(true);
    InfoLabel->setFont(font);
    InfoLabel->setStyleSheet(QStringLiteral("color: white;"));
    row->addWidget(InfoLabel, 1);
    return header;
}

QWidget* TOptionsDialog::BuildAlbumPage() {
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    grid->addWidget(BoldLabel(QStringLiteral("Cache"), page), 0, 0, 1, 3);
    CacheBox = new QCheckBox(QStringLiteral("Clear Cache"), page);
    CacheBox->setObjectName(QStringLiteral("CacheBox"));
    grid->addWidget(CacheBox, 1, 0, 1, 3);
    grid->addWidget(BoldLabel(QStringLiteral("Thumbnail Size"), page), 2, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Horizontal"), page), 3, 0);
    HorizontalBar = Bar("HorizontalBar", 25, 500, page);
    HorizontalSpin = Spin("HorizontalSpin", 25, 500, page);
    grid->addWidget(HorizontalBar, 3, 1);
    grid->addWidget(HorizontalSpin, 3, 2);
    grid->addWidget(new QLabel(QStringLiteral("Vertical"), page), 4, 0);
    VerticalBar = Bar("VerticalBar", 25, 500, page);
    VerticalSpin = Spin("VerticalSpin", 25, 500, page);
    grid->addWidget(VerticalBar, 4, 1);
    grid->addWidget(VerticalSpin, 4, 2);
    SymmetricBox = new QCheckBox(QStringLiteral("Symmetric"), page);
    SymmetricBox->setObjectName(QStringLiteral("SymmetricBox"));
    grid->addWidget(SymmetricBox, 5, 0, 1, 3);
    grid->setRowStretch(6, 1);
    return page;
}

QWidget* TOptionsDialog::BuildFileTypesPage() {
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    grid->addWidget(BoldLabel(QStringLiteral("Associated File Types"), page), 0, 0, 1, 3);
    Extensions = new QListWidget(page);
    Extensions->setObjectName(QStringLiteral("Extensions"));
    Extensions->setSortingEnabled(true);
    grid->addWidget(Extensions, 1, 0, 1, 3);
    All = new QPushButton(QStringLiteral("All"), page);
    All->setObjectName(QStringLiteral("All"));
    None = new QPushButton(QStringLiteral("None"), page);
    None->setObjectName(QStringLiteral("None"));
    grid->addWidget(All, 2, 0);
    grid->addWidget(None, 2, 1);
    grid->setColumnStretch(2, 1);
    return page;
}

QWidget* TOptionsDialog::BuildMousePage() {
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    grid->addWidget(BoldLabel(QStringLiteral("Buttons"), page), 0, 0, 1, 2);
    FlipBox = new QCheckBox(QStringLiteral("Flip Buttons"), page);
    FlipBox->setObjectName(QStringLiteral("FlipBox"));
    grid->addWidget(FlipBox, 1, 0, 1, 2);
    grid->addWidget(BoldLabel(QStringLiteral("Mouse Wheel"), page), 2, 0, 1, 2);
    const QStringList names = ActionNames();
    auto addList = [&](const char* caption, const char* name, int row) {
        auto* box = new QComboBox(page);
        box->setObjectName(QString::fromLatin1(name));
        box->addItems(names);
        grid->addWidget(new QLabel(QString::fromLatin1(caption), page), row, 0);
        grid->addWidget(box, row, 1);
        return box;
    };
    BoxUp = addList("Roll up", "BoxUp", 3);
    BoxDown = addList("Roll down", "BoxDown", 4);
    BoxClick = addList("Click", "BoxClick", 5);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(6, 1);
    return page;
}

QWidget* TOptionsDialog::BuildSlideshowPage() {
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    grid->addWidget(BoldLabel(QStringLiteral("Slideshow Interval"), page), 0, 0, 1, 3);
    TimeBar = Bar("TimeBar", 100, 20000, page);
    grid->addWidget(TimeBar, 1, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Wait time"), page), 2, 0);
    TimeSpin = Spin("TimeSpin", 100, 20000, page);
    grid->addWidget(TimeSpin, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("ms"), page), 2, 2);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(3, 1);
    return page;
}

QWidget* TOptionsDialog::BuildViewerPage() {
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    grid->addWidget(BoldLabel(QStringLiteral("Background Style"), page), 0, 0, 1, 2);
    SolidBox = new QRadioButton(QStringLiteral("Solid Color"), page);
    SolidBox->setObjectName(QStringLiteral("SolidBox"));
    GirdBox = new QRadioButton(QStringLiteral("Color Grid"), page);
    GirdBox->setObjectName(QStringLiteral("GirdBox"));
    grid->addWidget(SolidBox, 1, 0, 1, 2);
    grid->addWidget(GirdBox, 2, 0, 1, 2);
    grid->addWidget(BoldLabel(QStringLiteral("Grid Style"), page), 3, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Background Color"), page), 4, 0);
    ColorShape = new QFrame(page);
    ColorShape->setObjectName(QStringLiteral("ColorShape"));
    ColorShape->setFrameStyle(QFrame::Box | QFrame::Plain);
    ColorShape->setFixedSize(60, 22);
    ColorShape->setAutoFillBackground(true);
    ColorShape->setCursor(Qt::PointingHandCursor);
    grid->addWidget(ColorShape, 4, 1, Qt::AlignLeft);
    grid->addWidget(new QLabel(QStringLiteral("Grid Size"), page), 5, 0);
    GirdSize = new QComboBox(page);
    GirdSize->setObjectName(QStringLiteral("GirdSize"));
    for (const char* size : kGridSizes)
        GirdSize->addItem(QString::fromLatin1(size));
    grid->addWidget(GirdSize, 5, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(6, 1);
    return page;
}

bool TOptionsDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ColorShape && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        ColorShapeMouseUp();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// --- reading ---

void TOptionsDialog::ReadSettings() {
    // The bars take their stored sizes one by one before they are linked again.
    SymmetricBox->setChecked(false);
    HorizontalBar->setValue(settings_.Read(kAlbumThumbSizeHorizontal));
    VerticalBar->setValue(settings_.Read(kAlbumThumbSizeVertical));
    ShowInSpin(HorizontalBar, HorizontalSpin);
    ShowInSpin(VerticalBar, VerticalSpin);
    SymmetricBox->setChecked(settings_.Read(kAlbumThumbSizeSymmetric));
    FlipBox->setChecked(settings_.Read(kMouseFlipButtons));
    BoxUp->setCurrentIndex(settings_.Read(kMouseWheelUp));
    BoxDown->setCurrentIndex(settings_.Read(kMouseWheelDown));
    BoxClick->setCurrentIndex(settings_.Read(kMouseWheelClick));
    TimeBar->setValue(settings_.Read(kSlideshowTime));
    ShowInSpin(TimeBar, TimeSpin);
    GirdSize->setCurrentIndex(settings_.Read(kCheckerboardSize) - 2);
    SetSwatchColor(QColor::fromRgb(settings_.Read(kCheckerboardColor) & 0x00FFFFFFu));
    const bool grid = settings_.Read(kCheckerboardEnabled);
    GirdBox->setChecked(grid);
    SolidBox->setChecked(!grid);
}

void TOptionsDialog::LoadExtensions() {
    QFile file(programFolder_ + QString::fromLatin1(kExtensionsFileName));
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxExtensionsFileSize) return;
    const QByteArray text = file.read(kMaxExtensionsFileSize);
    for (const std::string& line : ExtensionsFileLines(text.toStdString())) {
        const QString extension = QString::fromStdString(line);
        if (!Extensions->findItems(extension, Qt::MatchFixedString | Qt::MatchCaseSensitive)
                 .isEmpty())
            continue;
        auto* item = new QListWidgetItem(extension, Extensions);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    MarkAssociations();
}

void TOptionsDialog::MarkAssociations() {
    if (Extensions->count() == 0) return;
    const TSystemSettings system(settings_.Store());
    const bool known = system.ProgramFileTypeExists();
    for (int i = 0; i < Extensions->count(); ++i) {
        QListWidgetItem* item = Extensions->item(i);
        const bool associated = !known || system.IsAssociated(item->text());
        item->setCheckState(associated ? Qt::Checked : Qt::Unchecked);
    }
}

QStringList TOptionsDialog::CheckedExtensions() const {
    QStringList checked;
    for (int i = 0; i < Extensions->count(); ++i)
        if (Extensions->item(i)->checkState() == Qt::Checked)
            checked << Extensions->item(i)->text();
    return checked;
}

// --- pages ---

void TOptionsDialog::SelectPage(int index) {
    if (index < 0 || index >= ListBox->count()) index = opAlbum;
    ListBox->setCurrentRow(index);
    ListBoxClick();
}

void TOptionsDialog::ListBoxClick() {
    const int index = std::max(ListBox->currentRow(), 0);
    Pages->setCurrentIndex(index);
    InfoLabel->setText(QString::fromLatin1(kHeaderTexts[index]));
}

// --- linked controls ---

void TOptionsDialog::HorizontalBarChange() {
    ShowInSpin(HorizontalBar, HorizontalSpin);
    if (SymmetricBox->isChecked()) VerticalBar->setValue(HorizontalBar->value());
}

void TOptionsDialog::VerticalBarChange() {
    ShowInSpin(VerticalBar, VerticalSpin);
    if (SymmetricBox->isChecked()) HorizontalBar->setValue(VerticalBar->value());
    changed_ = true;
}

void TOptionsDialog::HorizontalSpinChange() {
    MarkEmpty(HorizontalSpin);
    const int value = SpinValue(HorizontalSpin);
    {
        const QSignalBlocker quiet(HorizontalBar);
        HorizontalBar->setValue(value);
    }
    if (SymmetricBox->isChecked()) VerticalBar->setValue(value);
}

void TOptionsDialog::VerticalSpinChange() {
    MarkEmpty(VerticalSpin);
    const int value = SpinValue(VerticalSpin);
    // A new height typed here changes the thumbnails as much as one set on the bar.
    if (value != VerticalBar->value()) changed_ = true;
    {
        const QSignalBlocker quiet(VerticalBar);
        VerticalBar->setValue(value);
    }
    if (SymmetricBox->isChecked()) HorizontalBar->setValue(value);
}

void TOptionsDialog::TimeBarChange() {
    ShowInSpin(TimeBar, TimeSpin);
}

void TOptionsDialog::TimeSpinChange() {
    MarkEmpty(TimeSpin);
    const QSignalBlocker quiet(TimeBar);
    TimeBar->setValue(SpinValue(TimeSpin));
}

void TOptionsDialog::CacheBoxClick() {
    changed_ = true;
}

void TOptionsDialog::SetSwatchColor(const QColor& color) {
    swatch_ = color.toRgb();
    swatch_.setAlpha(255);
    QPalette palette = ColorShape->palette();
    palette.setColor(QPalette::Window, swatch_);
    ColorShape->setPalette(palette);
}

void TOptionsDialog::ColorShapeMouseUp() {
    ColorDialog->setCurrentColor(swatch_);
    if (ColorDialog->exec() == QDialog::Accepted) SetSwatchColor(ColorDialog->currentColor());
}

void TOptionsDialog::AllClick() {
    for (int i = 0; i < Extensions->count(); ++i)
        Extensions->item(i)->setCheckState(Qt::Checked);
}

void TOptionsDialog::NoneClick() {
    for (int i = 0; i < Extensions->count(); ++i)
        Extensions->item(i)->setCheckState(Qt::Unchecked);
}

// --- Default and OK ---

void TOptionsDialog::DeleteCacheFiles() const {
    const QDir folder(dataFolder_);
    // The album names its cache "Thumbnails.Cache": the pattern ignores letter case.
    const QStringList names =
        folder.entryList({QStringLiteral("*.cache")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        QFile file(folder.filePath(name));
        if (!file.remove())
            throw EFileError(QStringLiteral("Cannot delete %1: %2")
                                 .arg(file.fileName(), file.errorString())
                                 .toStdString());
    }
}

void TOptionsDialog::DefaultClick() {
    try {
        DeleteCacheFiles();
        settings_.DeleteKey();
    } catch (const std::exception& e) {
        ShowError(QString::fromStdString(e.what()));
    }
    ReadSettings();
}

void TOptionsDialog::WriteAssociations() {
    if (Extensions->count() == 0) return;
    TSystemSettings system(settings_.Store());
    const QStringList checked = CheckedExtensions();
    for (const QString& extension : checked)
        system.SetFileTypeOf(extension, QString::fromLatin1(kProgramFileType));
    const QString program = programFolder_ + QString::fromLatin1(kProgramFileName);
    system.SetProgramIcon(program + QStringLiteral(",0"));
    system.SetProgramOpenCommand(program + QStringLiteral(" \"%1\""));

    // The desktop opens the checked types with the program from now on.
    std::vector<std::string> readable = ReadableExtensions();
    QStringList defaults;
    for (const QString& extension : checked) {
        const std::string type = MimeTypeOfExtension(extension.toStdString());
        if (!type.empty() && !defaults.contains(QString::fromStdString(type)))
            defaults << QString::fromStdString(type);
    }
    QStringList types;
    for (const std::string& type : MimeTypesOf(readable))
        types << QString::fromStdString(type);
    AddMimeDefinitions(UnknownGlobs(checked));
    RegisterDesktopApplication(program, types + defaults, defaults);
}

void TOptionsDialog::WriteSettings() {
    settings_.Write(kAlbumThumbSizeHorizontal, HorizontalBar->value());
    settings_.Write(kAlbumThumbSizeVertical, VerticalBar->value());
    settings_.Write(kAlbumThumbSizeSymmetric, SymmetricBox->isChecked());
    if (changed_) settings_.Write(kAlbumRebuildTree, true);
    settings_.Write(kMouseFlipButtons, FlipBox->isChecked());
    settings_.Write(kMouseWheelUp, BoxUp->currentIndex());
    settings_.Write(kMouseWheelDown, BoxDown->currentIndex());
    settings_.Write(kMouseWheelClick, BoxClick->currentIndex());
    settings_.Write(kSlideshowTime, TimeBar->value());
    settings_.Write(kCheckerboardSize, GirdSize->currentIndex() + 2);
    settings_.Write(kCheckerboardColor, 0xFF000000u | (swatch_.rgb() & 0x00FFFFFFu));
    settings_.Write(kCheckerboardEnabled, GirdBox->isChecked());
}

void TOptionsDialog::OKClick() {
    try {
        // 1.
        WriteAssociations();
        // 2.
        if (CacheBox->isChecked() || changed_) DeleteCacheFiles();
        // 3. and 4.
        WriteSettings();
    } catch (const std::exception& e) {
        ShowError(QString::fromStdString(e.what()));
        return;
    }
    accept();
}

void TOptionsDialog::ShowError(const QString& message) {
    auto* box = new QMessageBox(QMessageBox::Critical, QStringLiteral("Vistello Zavo"), message,
                                QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("ErrorMessage"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

} // namespace vz
