/*
 * Checks that after InstallSaveDialogs the document's saves stop in a save options form.
 * OnSaveForm polls for that modal form and acts on it from inside the modal loop that SaveToFile
 * runs. A JPEG save records the form's title and parent and presses Save, a TIFF save presses
 * Cancel, and a BMP save needs no form. The test ends by clearing the default dialog that every
 * new TImages picks up.
 */
#include "imaging/files/ui/SaveDialogsInstall.h"

#include "imaging/files/Images.h"
#include "imaging/files/ui/USave.h"
#include "ui/app/WindowFixture.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

using namespace vz;

namespace {

// Runs `handle` on the save options dialog once it is shown.
void OnSaveForm(std::function<void(TSaveForm*)> handle) {
    // Polling is needed because SaveToFile returns only after the form closes; the timer is
    // started first and removes itself through deleteLater once it has found a visible form.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, handle] {
        auto* form = qobject_cast<TSaveForm*>(QApplication::activeModalWidget());
        if (!form || !form->isVisible()) return;
        // Stopped before the handler runs, so a later tick cannot hand the same form over a second
        // time.
        timer->stop();
        timer->deleteLater();
        handle(form);
    });
    timer->start();
}

} // namespace

class SaveDialogsInstallTest : public QObject {
    Q_OBJECT
private slots:
    void DocumentSavesThroughTheDialog();
};

void SaveDialogsInstallTest::DocumentSavesThroughTheDialog() {
    test::TWindowFixture fixture;
    TMainClass& document = *fixture.document;
    InstallSaveDialogs(*fixture.window, document);

    // "&Save"/"Save &As..." reach TImages::SaveImage through SaveToFile.
    const QString jpeg = fixture.Picture("copy.jpg");
    QString title;
    OnSaveForm([&](TSaveForm* form) {
        title = form->TitleSave->text();
        // The form must be parented to the fixture's main window.
        QCOMPARE(form->parentWidget(), static_cast<QWidget*>(fixture.window.get()));
        form->BSave->click();
    });
    QVERIFY(document.SaveToFile(jpeg));
    QCOMPARE(title, "JPEG - JFIF Compliant - " + jpeg);
    QCOMPARE(QImage(jpeg).size(), QSize(40, 30));

    // Cancelled: nothing is written.
    const QString tiff = fixture.Picture("copy.tif");
    OnSaveForm([](TSaveForm* form) { form->BCancel->click(); });
    document.SaveToFile(tiff);
    QVERIFY(!QFileInfo::exists(tiff));

    // Every new registry object asks the dialog too.
    TImages other;
    QVERIFY(other.SaveOptionsDialog);

    // Formats without options are written directly.
    QVERIFY(document.SaveToFile(fixture.Picture("copy.bmp")));
    QCOMPARE(QImage(fixture.Picture("copy.bmp")).size(), QSize(40, 30));
    // Clears the default the install set, so it does not reach registry objects made after this
    // test.
    TImages::SetDefaultSaveOptionsDialog({});
}

QTEST_MAIN(SaveDialogsInstallTest)
#include "SaveDialogsInstallTest.moc"
