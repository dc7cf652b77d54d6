/*
 * Tests of InstallSaveDialogs on a window fixture. Once the dialogs are installed, saving through
 * the document opens the save options dialog parented to the main window, and the batch convert
 * menu item becomes enabled. That item chains the image list dialog into the batch converter, and
 * metadata from a loaded file reaches whatever file the options dialog finally writes.
 * Installation sets a default options dialog on TFormatDispatcher that later dispatchers also pick
 * up, so tests that install it clear it again with SetDefaultSaveOptionsDialog({}) at the end.
 */
#include "features/save/InstallSaveDialogs.h"

#include "features/lists/ImageListDialog.h"
#include "features/lists/StripedListBox.h"
#include "features/save/BatchConvertDialog.h"
#include "features/save/SaveOptionsDialog.h"
#include "imaging/files/FormatDispatcher.h"
#include "settings/Settings.h"
#include "ui/ModalDialogs.h"
#include "ui/app/window/WindowFixture.h"

#include <exiv2/exiv2.hpp>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

using namespace vz;
using namespace vz::test;

class InstallSaveDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void DocumentSavesThroughTheDialog();
    void BatchConvertStartsFromTheCurrentFile();
    void TheDialogsFileGetsTheMetadata();
};

void InstallSaveDialogsTest::DocumentSavesThroughTheDialog() {
    test::TWindowFixture fixture;
    TDocument& document = *fixture.document;
    // Installation must precede every SaveToFile call below, or no options dialog would open.
    InstallSaveDialogs(*fixture.window, document);

    // "&Save"/"Save &As..." reach TFormatDispatcher::SaveImage through SaveToFile.
    const QString jpeg = fixture.Picture("copy.jpg");
    QString title;
    // The handler is armed before SaveToFile because the dialog opens modally inside that call.
    OnModal<TSaveOptionsDialog>([&](TSaveOptionsDialog* form) {
        title = form->TitleLabel()->text();
        QCOMPARE(form->parentWidget(), static_cast<QWidget*>(fixture.window.get()));
        form->SaveButton()->click();
    });
    QVERIFY(document.SaveToFile(jpeg));
    // The title is the format's description followed by the target path.
    QCOMPARE(title, "JPEG - JFIF Compliant - " + jpeg);
    // The fixture's document picture is 40 x 30.
    QCOMPARE(QImage(jpeg).size(), QSize(40, 30));

    // Cancelled: nothing is written.
    const QString tiff = fixture.Picture("copy.tif");
    OnModal<TSaveOptionsDialog>([](TSaveOptionsDialog* form) { form->CancelButton()->click(); });
    // The return value is not checked here; what matters is that a cancelled dialog leaves no file
    // behind.
    document.SaveToFile(tiff);
    QVERIFY(!QFileInfo::exists(tiff));

    // Every new registry object asks the dialog too.
    TFormatDispatcher other;
    // A dispatcher created after installation already carries the dialog hook.
    QVERIFY(other.SaveOptionsDialog);

    // Formats without options are written directly.
    QVERIFY(document.SaveToFile(fixture.Picture("copy.bmp")));
    QCOMPARE(QImage(fixture.Picture("copy.bmp")).size(), QSize(40, 30));
    // The default hook is shared state, so it is cleared before the next test builds its own
    // fixture.
    TFormatDispatcher::SetDefaultSaveOptionsDialog({});
}

void InstallSaveDialogsTest::BatchConvertStartsFromTheCurrentFile() {
    test::TWindowFixture fixture;
    QAction* item = fixture.window->Item(TMenuCommand::BatchConvert);
    // Before installation the Batch Convert item exists but is disabled.
    QVERIFY(item && !item->isEnabled());
    InstallSaveDialogs(*fixture.window, *fixture.document);
    QVERIFY(item->isEnabled());

    // The list dialog starts with the current file; its list goes to the converter.
    QDir().mkpath(fixture.Picture("out"));
    int listed = -1;
    // The converter's handler is registered inside the list dialog's handler. It is armed only
    // once the list is up, because the converter opens after OK.
    OnModal<TImageListDialog>([&](TImageListDialog* select) {
        listed = select->ListBox()->count();
        OnModal<TBatchConvertDialog>([&](TBatchConvertDialog* convert) {
            QCOMPARE(convert->Files().Count(), 1);
            // The converter opens on the folder of the document's current file.
            QCOMPARE(convert->DirectoryEdit()->text(), fixture.pictures); // the current folder
            convert->DirectoryEdit()->setText(fixture.Picture("out"));
            for (int i = 0; i < convert->FormatBox()->count(); ++i)
                if (convert->FormatBox()->itemText(i).startsWith("BMP - "))
                    convert->FormatBox()->setCurrentIndex(i);
            convert->ConvertButton()->click();
            QVERIFY(QTest::qWaitFor(
                [convert] { return convert->ConvertButton()->text() == "Finish"; }, 10000));
            // Clicking "Finish" accepts the converter and stores the target folder, which is
            // checked after trigger returns.
            convert->ConvertButton()->click();
        });
        select->OkButton()->click();
    });
    item->trigger();
    // The list dialog starts with one file, the current one.
    QCOMPARE(listed, 1);
    QCOMPARE(QImage(fixture.Picture("out/a.bmp")).size(), QSize(40, 30));
    QCOMPARE(fixture.document->Settings->Read(kAppConvertDir), fixture.Picture("out"));

    // A cancelled list converts nothing.
    bool converterShown = false;
    OnModal<TImageListDialog>([](TImageListDialog* select) { select->CancelButton()->click(); });
    // This handler only sets a flag if a converter ever opens after the list is cancelled.
    OnModal<TBatchConvertDialog>([&](TBatchConvertDialog* convert) {
        converterShown = true;
        convert->reject();
    });
    QVERIFY(!BatchConvert(*fixture.window, *fixture.document));
    // The short wait lets any pending handler fire, so a false flag proves that no converter was
    // shown.
    QTest::qWait(100);
    QVERIFY(!converterShown);
}

void InstallSaveDialogsTest::TheDialogsFileGetsTheMetadata() {
    test::TWindowFixture fixture;
    TDocument& document = *fixture.document;
    InstallSaveDialogs(*fixture.window, document);
    const QString photo = fixture.Picture("photo.jpg");
    // A blank 30 x 20 JPEG is enough, since only its metadata is checked.
    QImage(30, 20, QImage::Format_RGB32).save(photo, "JPEG");
    {
        // The scope closes the Exiv2 image before the document loads the file.
        auto image = Exiv2::ImageFactory::open(photo.toStdString());
        image->readMetadata();
        Exiv2::ExifData exif;
        exif["Exif.Image.Make"] = "Phone Maker";
        image->setExifData(exif);
        image->writeMetadata();
    }
    // Loading the file gives the document the metadata that a later save should carry over.
    document.LoadFile(photo);
    // Choosing the TIFF page renames the target: the file written gets the metadata.
    OnModal<TSaveOptionsDialog>([](TSaveOptionsDialog* form) {
        // Switching to the TIFF page renames copy.jpg to copy.tif before the dialog writes.
        form->Pages()->setCurrentIndex(TSaveOptionsDialog::kPageTiff);
        form->SaveButton()->click();
    });
    QVERIFY(document.SaveToFile(fixture.Picture("copy.jpg")));
    // Only the renamed file is written, and the metadata is read back from it.
    QVERIFY(!QFileInfo::exists(fixture.Picture("copy.jpg")));
    auto image = Exiv2::ImageFactory::open(fixture.Picture("copy.tif").toStdString());
    image->readMetadata();
    const auto make = image->exifData().findKey(Exiv2::ExifKey("Exif.Image.Make"));
    QVERIFY(make != image->exifData().end());
    QCOMPARE(QString::fromStdString(make->toString()), QString("Phone Maker"));
    TFormatDispatcher::SetDefaultSaveOptionsDialog({});
}

QTEST_MAIN(InstallSaveDialogsTest)
#include "InstallSaveDialogsTest.moc"
