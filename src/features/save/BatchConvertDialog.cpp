/*
 * Drives a batch conversion from a form built in the constructor. "Convert" checks the folder, may
 * ask the save options over a preview of the first file, then hands a plan to a TBatchConverter.
 * Each file is one Step run on a pool thread through QtConcurrent::run. The watcher's finished
 * signal brings control back to FileDone on the dialog's thread, which records any failure, moves
 * the bar and calls NextFile, so the two alternate until the converter reports Finished.
 * cancelled_ breaks that loop, and reject and the destructor wait for the running step before
 * converter_ goes away.
 */
#include "features/save/BatchConvertDialog.h"

#include "features/save/SaveOptionsDialog.h"
#include "imaging/files/FormatDispatcher.h"
#include "imaging/files/FormatTable.h"
#include "imaging/files/SaveOptionRules.h"
#include "settings/Settings.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <utility>
#include <vector>

namespace vz {

namespace {

// At most this many failure lines go into the informative text; the detailed text holds them all.
constexpr int kShownFailures = 10;

// ".ada" from the mask "*.ada".
std::string ExtensionOfMask(const QString& mask) {
    // The last dot is used, so "*.ada" gives dot 1 and ".ada"; a mask without a dot gives an empty
    // string.
    const qsizetype dot = mask.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? std::string() : mask.mid(dot).toStdString();
}

} // namespace

// settings_ is a reference, so the settings object must outlive the dialog.
TBatchConvertDialog::TBatchConvertDialog(TSettings& settings, const QString& currentFolder,
                                         QWidget* parent)
    : QDialog(parent), settings_(settings) {
    BuildForm(currentFolder);
}

void TBatchConvertDialog::BuildForm(const QString& currentFolder) {
    setObjectName(QStringLiteral("ConvertForm"));
    setWindowTitle(QStringLiteral("Batch Convert"));
    setFont(QFont(QStringLiteral("Verdana"), 8));
    setFixedSize(533, 277);

    auto* directoryLabel = new QLabel(QStringLiteral("Output Directory"), this);
    directoryEdit_ = new QLineEdit(this);
    directoryEdit_->setObjectName(QStringLiteral("Directory"));
    const QString stored = settings_.Read(kAppConvertDir);
    // A stored folder wins; only an empty stored value falls back to currentFolder.
    directoryEdit_->setText(stored.isEmpty() ? currentFolder : stored);
    browseButton_ = new QPushButton(QStringLiteral("Browse"), this);
    connect(browseButton_, &QPushButton::clicked, this, &TBatchConvertDialog::BrowseFolder);

    auto* formatLabel = new QLabel(QStringLiteral("Image Format"), this);
    formatBox_ = new QComboBox(this);
    formatBox_->setObjectName(QStringLiteral("Filter"));
    // Each item carries its pattern as data, which ConvertOrFinish reads back through currentData.
    for (const TFilterEntry& entry : SaveFilters())
        formatBox_->addItem(QString::fromStdString(entry.Label),
                            QString::fromStdString(entry.Pattern));

    progressBar_ = new QProgressBar(this);
    progressBar_->setTextVisible(false);
    progressBar_->setValue(0);

    convertButton_ = new QPushButton(QStringLiteral("Convert"), this);
    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), this);
    connect(convertButton_, &QPushButton::clicked, this, &TBatchConvertDialog::ConvertOrFinish);
    connect(cancelButton_, &QPushButton::clicked, this, &TBatchConvertDialog::reject);
    // Connected once; each setFuture in NextFile makes this fire FileDone when that step returns.
    connect(&step_, &QFutureWatcher<TConvertOutcome>::finished, this,
            &TBatchConvertDialog::FileDone);

    auto* fields = new QGridLayout;
    fields->addWidget(directoryLabel, 0, 0, 1, 2);
    fields->addWidget(directoryEdit_, 1, 0);
    fields->addWidget(browseButton_, 1, 1);
    fields->addWidget(formatLabel, 2, 0, 1, 2);
    fields->addWidget(formatBox_, 3, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(convertButton_);
    buttons->addWidget(cancelButton_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(BuildHeader());
    auto* body = new QVBoxLayout;
    body->setContentsMargins(10, 4, 10, 0);
    body->addLayout(fields);
    body->addStretch(1);
    body->addWidget(progressBar_);
    body->addLayout(buttons);
    layout->addLayout(body, 1);
}

QWidget* TBatchConvertDialog::BuildHeader() {
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("InfoPanel"));
    panel->setStyleSheet(
        QStringLiteral("#InfoPanel { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, "
                       "stop:0 #2c4a7a, stop:0.6 #6f8fc0, stop:1 white); }"));
    auto* title = new QLabel(QStringLiteral("Convert to..."), panel);
    title->setObjectName(QStringLiteral("InfoLabel"));
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSize(12);
    title->setFont(bold);
    title->setStyleSheet(QStringLiteral("color: white;"));
    auto* banner = new QHBoxLayout(panel);
    banner->setContentsMargins(12, 10, 12, 10);
    banner->addWidget(title);
    banner->addStretch(1);
    return panel;
}

TBatchConvertDialog::~TBatchConvertDialog() {
    // The running step works on converter_, which goes with the form.
    cancelled_ = true;
    step_.waitForFinished();
}

void TBatchConvertDialog::SetFiles(const TListFile& files) {
    files_.Assign(files);
}

// converter_ exists from StartBatch until reject resets it, and finished_ is set at the batch's
// end, so this holds only while steps remain.
bool TBatchConvertDialog::Converting() const {
    return converter_ && !finished_;
}

void TBatchConvertDialog::showEvent(QShowEvent* event) {
    // The stored index is applied on the first show only, so showing the dialog again keeps the
    // user's choice; an index out of range, such as 7 with 5 formats, falls back to 0.
    if (firstActivation_) {
        firstActivation_ = false;
        const int index = settings_.Read(kAppConvertFilter);
        formatBox_->setCurrentIndex(index >= 0 && index < formatBox_->count() ? index : 0);
    }
    QDialog::showEvent(event);
}

void TBatchConvertDialog::BrowseFolder() {
    const QString folder = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Output Directory"), directoryEdit_->text());
    // An empty result means the chooser was cancelled and the field is left as it was.
    if (folder.isEmpty()) return;
    // The folder gets a trailing slash, so "/tmp/out" becomes "/tmp/out/".
    directoryEdit_->setText(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

void TBatchConvertDialog::ConvertOrFinish() {
    // Once a batch has ended the same button means "Finish".
    if (finished_) {
        StoreSettings();
        accept();
        return;
    }
    if (Converting()) return;
    const QString folder = directoryEdit_->text();
    // A missing or non-folder path only shows a message; nothing starts.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        QMessageBox::information(this, QStringLiteral("Batch Convert"),
                                 QStringLiteral("Path \"") + folder +
                                     QStringLiteral("\" not exists!"));
        return;
    }
    const std::string extension = ExtensionOfMask(formatBox_->currentData().toString());
    TSaveOptions options = DefaultSaveOptions();
    // Declining the options dialog leaves the form ready for another try.
    if (!AskSaveOptions(extension, options)) return;
    StartBatch(extension, options);
}

bool TBatchConvertDialog::AskSaveOptions(const std::string& extension, TSaveOptions& options) {
    TFormatDispatcher images;
    // A dummy file name such as "x.ada" lets the dispatcher judge the format by its extension.
    const std::string probe = "x" + extension;
    // Without options for the format, or with no files to preview, the defaults are kept.
    if (!images.HasSaveOptions(probe) || files_.Count() == 0) return true;
    const TListFileEntry& first = files_.Items().front();
    TSaveOptionsDialog form(this);
    form.SetSaveMode(false);
    form.SetFileName(first.key);
    form.SetWriteKind(images.WriteKindOf(probe));
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (images.LoadImage(first.value)) form.SetPicture(images.Picture);
    } catch (const std::exception&) {
        // The preview stays blank; the batch reports the file when it reaches it.
    }
    // Restored outside the try so a throwing load still gives back the normal cursor.
    QApplication::restoreOverrideCursor();
    if (form.exec() != QDialog::Accepted) return false;
    options = form.SaveOptions();
    return true;
}

void TBatchConvertDialog::StartBatch(const std::string& extension, const TSaveOptions& options) {
    // The list's name and path pairs are copied in order for PlanConversion.
    std::vector<std::pair<std::string, std::string>> entries;
    for (const TListFileEntry& item : files_.Items())
        entries.emplace_back(item.key, item.value);
    const std::string folder = directoryEdit_->text().toStdString();
    converter_ =
        std::make_unique<TBatchConverter>(PlanConversion(entries, folder, extension), options);
    failures_.clear();
    convertButton_->setEnabled(false);
    // These stay disabled after the batch, since only "Finish" or "Cancel" follow it.
    for (QWidget* control :
         std::initializer_list<QWidget*>{directoryEdit_, browseButton_, formatBox_})
        control->setEnabled(false);
    // The maximum is at least 1, so an empty batch gets a valid range that FinishBatch fills.
    progressBar_->setRange(0, std::max(1, converter_->Count()));
    progressBar_->setValue(0);
    // Starts the first step; each later one is started by FileDone.
    NextFile();
}

void TBatchConvertDialog::NextFile() {
    // After a cancel no new step is started.
    if (cancelled_) return;
    if (converter_->Finished()) {
        FinishBatch();
        return;
    }
    // Position indexes the job about to run, whose target the caption shows.
    const TConvertJob& job = converter_->Jobs()[std::size_t(converter_->Position())];
    setWindowTitle(QStringLiteral("Convert To... [") + QString::fromStdString(job.Target) +
                   QLatin1Char(']'));
    TBatchConverter* converter = converter_.get();
    // The lambda holds a raw pointer, so converter_ must live until this future ends; reject and
    // the destructor wait for it.
    step_.setFuture(QtConcurrent::run([converter] { return converter->Step(); }));
}

void TBatchConvertDialog::FileDone() {
    if (cancelled_) return;
    const TConvertOutcome outcome = step_.result();
    // Each failed step adds its error text, so failures_ keeps list order.
    if (!outcome.Ok()) failures_ << QString::fromStdString(outcome.Error);
    // The bar follows the converter's position as it stands after the step.
    progressBar_->setValue(converter_->Position());
    NextFile();
}

void TBatchConvertDialog::FinishBatch() {
    finished_ = true;
    // With zero jobs the bar sits at 0 of 1, so it is filled here.
    if (converter_->Count() == 0) progressBar_->setValue(progressBar_->maximum());
    convertButton_->setText(QStringLiteral("Finish"));
    convertButton_->setEnabled(true);
    // Without failures no box is made and FailureBox stays null.
    if (failures_.isEmpty()) return;
    failureBox_ = new QMessageBox(QMessageBox::Warning, QStringLiteral("Batch Convert"),
                                  QStringLiteral("%1 of %2 files could not be converted.")
                                      .arg(failures_.size())
                                      .arg(converter_->Count()),
                                  QMessageBox::Ok, this);
    // With 13 failures, for example, the first 10 are listed, then "...".
    QStringList shown = failures_.mid(0, kShownFailures);
    if (failures_.size() > kShownFailures) shown << QStringLiteral("...");
    failureBox_->setInformativeText(shown.join(QLatin1Char('\n')));
    failureBox_->setDetailedText(failures_.join(QLatin1Char('\n')));
    // Closing only hides the box, so the pointer FailureBox returns stays valid; the dialog owns
    // it as its parent.
    failureBox_->setAttribute(Qt::WA_DeleteOnClose, false);
    // open() shows the box without blocking, so the "Finish" button is already live.
    failureBox_->open();
}

void TBatchConvertDialog::StoreSettings() {
    // Called only from "Finish", so a cancelled dialog stores neither value.
    settings_.Write(kAppConvertDir, directoryEdit_->text());
    settings_.Write(kAppConvertFilter, formatBox_->currentIndex());
}

void TBatchConvertDialog::reject() {
    // Stops after the files being written; their targets are complete or untouched.
    cancelled_ = true;
    // Waits out the running step before converter_ is freed, showing a wait cursor meanwhile.
    if (step_.isRunning()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        step_.waitForFinished();
        QApplication::restoreOverrideCursor();
    }
    // With converter_ gone, Converting() returns false.
    converter_.reset();
    QDialog::reject();
}

} // namespace vz
