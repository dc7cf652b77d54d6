/*
 * Tests of the batch convert dialog, driven as a user would drive it. Each test writes pictures
 * into a fresh temporary folder with "in", "in/sub" and "out" subfolders, builds the dialog over a
 * file list through MakeForm, and picks a target folder and format. It then clicks Convert and
 * waits for the button to read "Finish". Settings live in an ini file inside the same temporary
 * folder, and init and cleanup rebuild folder, settings and dialog for every test, so a stored
 * folder or format never leaks from one test into the next. The checks cover the stored choices,
 * name collisions, unreadable inputs, one options prompt per batch and cancelling mid-batch.
 */
#include "features/save/BatchConvertDialog.h"

#include "features/save/SaveOptionsDialog.h"
#include "features/save/SavePreviewView.h"
#include "imaging/files/FormatDispatcher.h"
#include "settings/Settings.h"
#include "ui/ModalDialogs.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <random>
#include <tiffio.h>

using namespace vz;
using namespace vz::test;

namespace {

// A noisy picture, so that its files take a moment to encode.
void WriteNoise(const QString& path, int width, int height, unsigned seed) {
    QImage image(width, height, QImage::Format_RGB32);
    // A fixed seed gives the same picture on every run, and seeding with the file index gives each
    // file different content.
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y) {
        // In Format_RGB32 each scan line is a row of 32-bit QRgb values, so the loop writes pixels
        // straight into the buffer instead of calling setPixel for each one.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = 0xFF000000u | (random() & 0xFFFFFFu);
    }
    // Inside a void helper a failed QVERIFY only returns from the helper. The test is marked
    // failed, but the caller keeps running.
    QVERIFY(image.save(path));
}

void WriteColour(const QString& path, int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QVERIFY2(image.save(path), qPrintable(path));
}

// Entries are matched by prefix because each carries a description after its short name, as in
// "PNG - ...". The function returns -1 when nothing matches, and setCurrentIndex(-1) then leaves
// the combo box with no selection.
int IndexOfFormat(const TBatchConvertDialog& form, const QString& prefix) {
    for (int i = 0; i < form.FormatBox()->count(); ++i)
        if (form.FormatBox()->itemText(i).startsWith(prefix)) return i;
    return -1;
}

} // namespace

class BatchConvertDialogTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void StartsFromTheSettings();
    void OneEntryShowsFinishAndStoresTheSettings();
    void MissingFolderIsReported();
    void SameNamesDoNotOverwriteEachOther();
    void UnreadableFileIsSkippedAndListed();
    void OptionsAreAskedOnceForTheFormatsPage();
    void CancelStopsTheBatch();

private:
    TBatchConvertDialog& MakeForm(const TListFile& files);
    // qWaitFor keeps processing events while it polls, so the conversion advances during the wait.
    // The button text turning into "Finish" marks the end of the batch; the wait gives up after 30
    // seconds.
    bool WaitForFinish() {
        return QTest::qWaitFor([this] { return form_->ConvertButton()->text() == "Finish"; },
                               30000);
    }
    // In(QString()) yields the "in/" folder with a trailing slash, which MakeForm hands to the
    // dialog as its current folder.
    QString In(const QString& name) const { return folder_->path() + "/in/" + name; }
    QString Out(const QString& name = QString()) const { return folder_->path() + "/out/" + name; }

    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<TSettings> settings_;
    std::unique_ptr<TBatchConvertDialog> form_;
};

void BatchConvertDialogTest::init() {
    folder_ = std::make_unique<QTemporaryDir>();
    QDir(folder_->path()).mkpath("in/sub");
    QDir(folder_->path()).mkpath("out");
    // The key store is an ini file inside the temporary folder, so each test starts with no stored
    // convert folder or format.
    settings_ = std::make_unique<TSettings>(TKeyStore(folder_->path() + "/registry.ini"));
}

void BatchConvertDialogTest::cleanup() {
    // The dialog goes first because it was built over *settings_. The settings go before the
    // folder that holds their ini file.
    form_.reset();
    settings_.reset();
    folder_.reset();
}

TBatchConvertDialog& BatchConvertDialogTest::MakeForm(const TListFile& files) {
    // Assigning form_ destroys any earlier dialog, so a reference returned by a previous call must
    // not be used after the next call.
    form_ = std::make_unique<TBatchConvertDialog>(*settings_, In(QString()));
    form_->SetFiles(files);
    form_->show();
    return *form_;
}

void BatchConvertDialogTest::StartsFromTheSettings() {
    TListFile files;
    // Add takes the name to show and the full path of the file to read.
    files.Add("a.png", In("a.png").toStdString());
    {
        TBatchConvertDialog& form = MakeForm(files);
        QCOMPARE(form.windowTitle(), QStringLiteral("Batch Convert"));
        QCOMPARE(form.DirectoryEdit()->text(), In(QString())); // nothing stored: the current folder
        QCOMPARE(form.FormatBox()->currentIndex(), 0);
        QCOMPARE(form.ConvertButton()->text(), QStringLiteral("Convert"));
        const auto* header = form.findChild<QLabel*>("InfoLabel");
        QVERIFY(header);
        QCOMPARE(header->text(), QStringLiteral("Convert to..."));
        // The save dialog's formats, in its order.
        QCOMPARE(form.FormatBox()->itemText(0),
                 QStringLiteral("ADA - Trevosk Advanced Image (32 bit)"));
        // The XPM entry must be the last one in the list.
        QVERIFY(IndexOfFormat(form, "XPM - XWindow Icon (8 bit)") == form.FormatBox()->count() - 1);
    }
    // The dialog reads the stored folder and format when it is constructed, so the values are
    // written before MakeForm.
    settings_->Write(kAppConvertDir, Out());
    settings_->Write(kAppConvertFilter, 3);
    TBatchConvertDialog& form = MakeForm(files);
    QCOMPARE(form.DirectoryEdit()->text(), Out());
    QCOMPARE(form.FormatBox()->currentIndex(), 3);
    settings_->Write(kAppConvertFilter, 999); // out of range: the first entry
    TBatchConvertDialog& again = MakeForm(files);
    QCOMPARE(again.FormatBox()->currentIndex(), 0);
}

void BatchConvertDialogTest::OneEntryShowsFinishAndStoresTheSettings() {
    WriteColour(In("a.bmp"), 12, 9, Qt::red);
    TListFile files;
    files.Add("a.bmp", In("a.bmp").toStdString());
    TBatchConvertDialog& form = MakeForm(files);
    // The title checked below shows Out("a.png"), which proves the dialog adds the missing
    // separator itself.
    form.DirectoryEdit()->setText(folder_->path() + "/out"); // no trailing "/"
    const int png = IndexOfFormat(form, "PNG - ");
    form.FormatBox()->setCurrentIndex(png);
    QTest::mouseClick(form.ConvertButton(), Qt::LeftButton);
    QVERIFY(WaitForFinish());
    QVERIFY(form.ConvertButton()->isEnabled());
    // A single-file batch still runs the progress bar up to its maximum.
    QCOMPARE(form.ProgressBar()->value(), form.ProgressBar()->maximum());
    QCOMPARE(form.windowTitle(), "Convert To... [" + Out("a.png") + "]");
    QImage written(Out("a.png"));
    QCOMPARE(written.size(), QSize(12, 9));
    QCOMPARE(written.pixel(3, 3), qRgb(255, 0, 0));
    QVERIFY(form.Failures().isEmpty());
    QVERIFY(!form.FailureBox());
    QVERIFY(!settings_->ValueExists("App", "ConvertDir")); // only "Finish" stores

    // The second click on the same button, now "Finish", accepts the dialog and only then stores
    // the folder and format.
    QTest::mouseClick(form.ConvertButton(), Qt::LeftButton);
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(settings_->Read(kAppConvertDir), folder_->path() + "/out");
    // The stored format is the combo box index, not the entry text.
    QCOMPARE(settings_->Read(kAppConvertFilter), png);
}

void BatchConvertDialogTest::MissingFolderIsReported() {
    WriteColour(In("a.bmp"), 4, 4, Qt::red);
    TListFile files;
    files.Add("a.bmp", In("a.bmp").toStdString());
    TBatchConvertDialog& form = MakeForm(files);
    const QString missing = folder_->path() + "/nowhere";
    form.DirectoryEdit()->setText(missing);
    form.FormatBox()->setCurrentIndex(IndexOfFormat(form, "BMP - "));
    QString message;
    // The handler is armed before the click because the message box is modal and opens inside the
    // click.
    OnModal<QMessageBox>([&](QMessageBox* box) {
        message = box->text();
        box->accept();
    });
    QTest::mouseClick(form.ConvertButton(), Qt::LeftButton);
    QCOMPARE(message, "Path \"" + missing + "\" not exists!");
    QCOMPARE(form.ConvertButton()->text(), QStringLiteral("Convert"));
    QVERIFY(!form.Converting());
    // The dialog reports a missing target folder and never creates it.
    QVERIFY(!QFileInfo::exists(missing));
    QCOMPARE(QDir(Out()).entryList(QDir::Files).size(), 0);
}

void BatchConvertDialogTest::SameNamesDoNotOverwriteEachOther() {
    WriteColour(In("a.bmp"), 5, 5, Qt::red);
    WriteColour(In("sub/a.bmp"), 6, 6, Qt::green);
    TListFile files;
    files.Add("a.bmp", In("a.bmp").toStdString());
    files.Add("sub/a.bmp", In("sub/a.bmp").toStdString());
    TBatchConvertDialog& form = MakeForm(files);
    form.DirectoryEdit()->setText(Out());
    form.FormatBox()->setCurrentIndex(IndexOfFormat(form, "PNG - "));
    QTest::mouseClick(form.ConvertButton(), Qt::LeftButton);
    QVERIFY(WaitForFinish());
    QCOMPARE(QImage(Out("a.png")).pixel(0, 0), qRgb(255, 0, 0));
    // The file listed first keeps the plain name; the second one with the same base name gets "
    // (2)". The colours show which source ended up in which file.
    QCOMPARE(QImage(Out("a (2).png")).pixel(0, 0), qRgb(0, 255, 0));
    QCOMPARE(QDir(Out()).entryList(QDir::Files).size(), 2);
}

void BatchConvertDialogTest::UnreadableFileIsSkippedAndListed() {
    WriteColour(In("one.bmp"), 7, 7, Qt::blue);
    QFile broken(In("two.jpg"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    // The file gets a ".jpg" name but contents that no reader can decode.
    broken.write("\xFF\xD8 this is no JPEG");
    broken.close();
    WriteColour(In("three.bmp"), 3, 3, Qt::yellow);
    TListFile files;
    for (const char* name : {"one.bmp", "two.jpg", "three.bmp"})
        files.Add(name, In(name).toStdString());
    TBatchConvertDialog& form = MakeForm(files);
    form.DirectoryEdit()->setText(Out());
    form.FormatBox()->setCurrentIndex(IndexOfFormat(form, "PNG - "));
    QTest::mouseClick(form.ConvertButton(), Qt::LeftButton);
    QVERIFY(WaitForFinish());
    QCOMPARE(QImage(Out("one.png")).pixel(0, 0), qRgb(0, 0, 255));
    QCOMPARE(QImage(Out("three.png")).pixel(0, 0), qRgb(255, 255, 0));
    QVERIFY(!QFileInfo::exists(Out("two.png"))); // no stale picture under its name
    // Exactly one entry is expected, naming the full path of the file that failed.
    QCOMPARE(form.Failures().size(), 1);
    QVERIFY(form.Failures().front().contains(In("two.jpg")));
    QVERIFY(form.FailureBox() && form.FailureBox()->isVisible());
    // The count refers to all files in the batch, converted or not.
    QCOMPARE(form.FailureBox()->text(), QStringLiteral("1 of 3 files could not be converted."));
    QVERIFY(form.FailureBox()->informativeText().contains(In("two.jpg")));
    // The failure box is closed before the Finish click that accepts the dialog.
    form.FailureBox()->accept();
    QTest::mouseClick(form.ConvertButton(), Qt::LeftButton);
    QCOMPARE(form.result(), int(QDialog::Accepted));
}

void BatchConvertDialogTest::OptionsAreAskedOnceForTheFormatsPage() {
    for (const char* name : {"p.bmp", "q.bmp", "r.bmp"})
        WriteColour(In(name), 16, 16, Qt::cyan);
    TListFile files;
    for (const char* name : {"p.bmp", "q.bmp", "r.bmp"})
        files.Add(name, In(name).toStdString());
    TBatchConvertDialog& form = MakeForm(files);
    form.DirectoryEdit()->setText(Out());
    form.FormatBox()->setCurrentIndex(IndexOfFormat(form, "TIF - "));
    int asked = 0;
    QString button;
    int page = -1;
    bool hasPreview = false;
    // The handler counts every opening of the options dialog, so one prompt for three files shows
    // the choice is reused across the batch.
    OnModal<TSaveOptionsDialog>([&](TSaveOptionsDialog* options) {
        ++asked;
        button = options->SaveButton()->text();
        page = options->Pages()->currentIndex();
        hasPreview = !options->SourcePreview()->Image().isNull();
        // Button 0 of the compression group is "None". The comparison at the end of the loop
        // expects libtiff's compression tag value 1 for it.
        options->TiffCompressionGroup()->button(0)->setChecked(true); // None
        options->SaveButton()->click();
    });
    QTest::mouseClick(form.ConvertButton(), Qt::LeftButton);
    QVERIFY(WaitForFinish());
    QCOMPARE(asked, 1);
    // "OK" rather than "Save" means the converter opens the options dialog in options mode.
    QCOMPARE(button, QStringLiteral("OK"));
    QCOMPARE(page, int(TSaveOptionsDialog::kPageTiff));
    QVERIFY(hasPreview);
    for (const char* name : {"p.tif", "q.tif", "r.tif"}) {
        TIFF* file = TIFFOpen(Out(name).toLocal8Bit().constData(), "r");
        QVERIFY2(file, name);
        std::uint16_t compression = 0;
        TIFFGetField(file, TIFFTAG_COMPRESSION, &compression);
        TIFFClose(file);
        QCOMPARE(int(compression), 1); // "None" as chosen
        TFormatDispatcher images;
        // Each written file must also load back through the program's own format dispatcher.
        QVERIFY(images.LoadImage(Out(name).toStdString()));
    }

    // Cancelled options convert nothing.
    TBatchConvertDialog& other = MakeForm(files);
    // This time the target is the input folder, so the missing p.jpg below shows that nothing was
    // written there.
    other.DirectoryEdit()->setText(folder_->path() + "/in");
    other.FormatBox()->setCurrentIndex(IndexOfFormat(other, "JPG - "));
    OnModal<TSaveOptionsDialog>(
        [](TSaveOptionsDialog* options) { options->CancelButton()->click(); });
    QTest::mouseClick(other.ConvertButton(), Qt::LeftButton);
    // Cancelling the options dialog returns the dialog to its idle state instead of starting the
    // batch.
    QCOMPARE(other.ConvertButton()->text(), QStringLiteral("Convert"));
    QVERIFY(other.ConvertButton()->isEnabled());
    QVERIFY(!QFileInfo::exists(In("p.jpg")));
}

void BatchConvertDialogTest::CancelStopsTheBatch() {
    // 24 noisy 900 x 900 pictures keep the batch running long enough to cancel it part way
    // through.
    constexpr int kFiles = 24;
    TListFile files;
    for (int i = 0; i < kFiles; ++i) {
        const QString name = QStringLiteral("n%1.bmp").arg(i);
        WriteNoise(In(name), 900, 900, unsigned(i));
        files.Add(name.toStdString(), In(name).toStdString());
    }
    TBatchConvertDialog& form = MakeForm(files);
    form.DirectoryEdit()->setText(Out());
    form.FormatBox()->setCurrentIndex(IndexOfFormat(form, "PNG - "));
    QTest::mouseClick(form.ConvertButton(), Qt::LeftButton);
    // The Convert button is disabled while files are being converted.
    QVERIFY(!form.ConvertButton()->isEnabled());
    // The window keeps handling events while the files are converted.
    QVERIFY(QTest::qWaitFor([&] { return form.ProgressBar()->value() >= 2; }, 30000));
    // During the batch the title names the output file that is being written.
    QVERIFY(form.windowTitle().startsWith("Convert To... [" + Out("n")));
    QTest::mouseClick(form.CancelButton(), Qt::LeftButton);
    // Cancel rejects and hides the dialog, even in the middle of a batch.
    QCOMPARE(form.result(), int(QDialog::Rejected));
    QVERIFY(!form.isVisible());
    // The output is counted, and after a further 500 ms it is counted again. An unchanged count
    // shows that no writing carries on after the cancel.
    const int written = int(QDir(Out()).entryList(QDir::Files).size());
    QTest::qWait(500);
    QCOMPARE(int(QDir(Out()).entryList(QDir::Files).size()), written);
    // Fewer files than the whole batch must exist.
    QVERIFY2(written < kFiles, qPrintable(QString::number(written)));
    // Every file there is whole: no temporary files, each one readable.
    for (const QString& name : QDir(Out()).entryList(QDir::Files)) {
        QVERIFY2(name.endsWith(".png"), qPrintable(name));
        QCOMPARE(QImage(Out(name)).size(), QSize(900, 900));
    }
    // A cancelled batch stores no convert folder.
    QVERIFY(!settings_->ValueExists("App", "ConvertDir"));
}

QTEST_MAIN(BatchConvertDialogTest)
#include "BatchConvertDialogTest.moc"
