#include "features/effect_browser/InstallEffectBrowser.h"
#include "features/tuning_wizard/InstallTuningWizard.h"

#include "app/document/AppFolders.h"
#include "app/document/Document.h"
#include "app/window/MainWindow.h"
#include "features/effect_browser/EffectBrowserDialog.h"
#include "features/tuning_wizard/TuningWizard.h"
#include "imaging/effects/EffectRecipes.h"
#include "imaging/effects/UserFilter.h"
#include "settings/Settings.h"

#include <QCheckBox>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

using namespace vz;

namespace {

// The program's window on a document showing a 40 x 30 picture, in a home of its own,
// with the image dialogs installed as the program installs them.
struct TProgram {
    TProgram() {
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
        qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
        QImage picture(40, 30, QImage::Format_RGB32);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                picture.setPixel(x, y, qRgb(x * 6, y * 8, (x * y) & 255));
        file = home.path() + "/shot.png";
        picture.save(file);
        folders = std::make_unique<TAppFolders>(qEnvironmentVariable("VZ_BIN_DIR") + "/");
        document = std::make_unique<TDocument>(QStringList{"vistello", file}, *folders);
        window = std::make_unique<TMainWindow>(*document);
        InstallEffectBrowser(*window, *document);
        InstallTuningWizard(*window, *document);
    }
    ~TProgram() {
        window.reset();
        document.reset();
    }

    QTemporaryDir home;
    QString file;
    std::unique_ptr<TAppFolders> folders;
    std::unique_ptr<TDocument> document;
    std::unique_ptr<TMainWindow> window;
};

// Runs `drive` on the modal dialog of type Dialog once it is open.
template <typename Dialog> void WhenOpen(std::function<void(Dialog&)> drive) {
    QTimer::singleShot(0, [drive] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        drive(*dialog);
    });
}

} // namespace

class ImageDialogsTest : public QObject {
    Q_OBJECT

private slots:
    void effectItemsOpenTheBrowserOnTheirEffectAndOkKeepsAnUndoCopy() {
        TProgram p;
        const TBitmap32 original = p.document->Bitmap;
        QCOMPARE(original.Width(), 40);
        QAction* sharpen = p.window->MenuItem("Sharpen");
        QVERIFY(sharpen->isEnabled());
        int opened = -1;
        WhenOpen<TEffectBrowserDialog>([&](TEffectBrowserDialog& fb) {
            opened = fb.EffectIndex();
            fb.OkButton()->click();
        });
        sharpen->trigger();
        QCOMPARE(opened, 9);
        TBitmap32 expected = original;
        Convolve3x3(expected, Kernel3Entry(3));
        QVERIFY(p.document->Bitmap == expected);
        QVERIFY(p.document->UndoBitmap == original);
        p.document->Undo();
        QVERIFY(p.document->Bitmap == original);
    }

    void everyMenuItemPassesItsTag() {
        TProgram p;
        const QStringList items{
            "&Effect Browser", "Brightness/Contrast", "Glass Satin", "Vibrate", "Resize", "Rotate"};
        const QList<int> tags{0, 0, 6, 15, 16, 17};
        for (int i = 0; i < items.size(); ++i) {
            int opened = -1;
            WhenOpen<TEffectBrowserDialog>([&](TEffectBrowserDialog& fb) {
                opened = fb.EffectIndex();
                fb.CancelButton()->click();
            });
            p.window->MenuItem(items[i])->trigger();
            QCOMPARE(opened, tags[i]);
        }
        int opened = -1;
        WhenOpen<TEffectBrowserDialog>([&](TEffectBrowserDialog& fb) {
            opened = fb.EffectIndex();
            fb.CancelButton()->click();
        });
        p.window->MainFrame->RunAction(acEffectBrowser, 13);
        QCOMPARE(opened, 13);
    }

    void cancelAfterACommitLeavesTheDocumentUntouched() {
        TProgram p;
        const TBitmap32 original = p.document->Bitmap;
        WhenOpen<TEffectBrowserDialog>([](TEffectBrowserDialog& fb) {
            fb.ChangeAndApplyBox()->setChecked(true);
            fb.ContrastBar()->setValue(200);
            fb.EffectList()->setCurrentRow(5); // committed to the browser's copy
            fb.CancelButton()->click();
        });
        p.window->MainFrame->RunAction(acEffectBrowser, 0);
        QVERIFY(p.document->Bitmap == original);
        QVERIFY(!p.document->CanUndo());
        // The browser wrote its boxes back to the document's settings.
        QVERIFY(p.document->Settings->Read(kFiltersChangeAndApply));
    }

    void tuningWizardFinishesIntoTheDocument() {
        TProgram p;
        const TBitmap32 original = p.document->Bitmap;
        QAction* tuning = p.window->MenuItem("Tuning Wizard");
        QVERIFY(tuning->isEnabled());
        WhenOpen<TTuningWizard>([](TTuningWizard& w) {
            w.NextButton()->click();
            w.InvertBox()->click();
            for (int i = 0; i < 6; ++i)
                w.NextButton()->click();
        });
        tuning->trigger();
        TBitmap32 expected = original;
        WizardNegative(expected, true);
        QVERIFY(p.document->Bitmap == expected);
        QVERIFY(p.document->UndoBitmap == original);

        WhenOpen<TTuningWizard>([](TTuningWizard& w) {
            w.NextButton()->click();
            w.InvertBox()->click();
            w.CancelButton()->click();
        });
        p.window->MainFrame->RunAction(acModificationWizard);
        QVERIFY(p.document->Bitmap == expected);
    }
};

QTEST_MAIN(ImageDialogsTest)
#include "ImageDialogsTest.moc"
