/*
 * Checks that the effect browser and tuning wizard, once installed on the main window, open from
 * menu items and actions on the right effect and change the document only when confirmed. Each
 * test builds a TProgram, arms WhenOpen with a driver for the modal dialog, then triggers the
 * item. The zero-delay timer fires inside the dialog's own event loop, so the driver clicks its
 * buttons, and the trigger returns once the dialog has closed. The document's bitmap and undo copy
 * are then compared with the same effect applied directly to a copy of the original.
 */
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
        // Set before the document is built, so config and data paths resolved from these variables
        // fall inside the temporary directory and no run sees another's settings.
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
        qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
        QImage picture(40, 30, QImage::Format_RGB32);
        // Values stay in range: red reaches 39 * 6 = 234 and green 29 * 8 = 232, while blue wraps,
        // e.g. 39 * 29 = 1131 gives 107. The gradient makes any effect change many pixels.
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                picture.setPixel(x, y, qRgb(x * 6, y * 8, (x * y) & 255));
        file = home.path() + "/shot.png";
        picture.save(file);
        folders = std::make_unique<TAppFolders>(qEnvironmentVariable("VZ_BIN_DIR") + "/");
        // The document gets an argument list of a program name and the saved picture's path.
        document = std::make_unique<TDocument>(QStringList{"vistello", file}, *folders);
        window = std::make_unique<TMainWindow>(*document);
        InstallEffectBrowser(*window, *document);
        InstallTuningWizard(*window, *document);
    }
    ~TProgram() {
        // The window is released before the document it was built on, and both before the
        // temporary home is removed.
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
    // A zero-delay timer runs only once events are processed, which first happens inside the modal
    // dialog's loop, so activeModalWidget is the dialog.
    QTimer::singleShot(0, [drive] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        drive(*dialog);
    });
}

} // namespace

// Every slot builds its own TProgram, so no test sees another's home, settings or document.
class ImageDialogsTest : public QObject {
    Q_OBJECT

private slots:
    void effectItemsOpenTheBrowserOnTheirEffectAndOkKeepsAnUndoCopy() {
        TProgram p;
        const TBitmap32 original = p.document->Bitmap;
        QCOMPARE(original.Width(), 40);
        QAction* sharpen = p.window->EffectItem(9);
        QCOMPARE(sharpen->text(), QStringLiteral("Sharpen"));
        QVERIFY(sharpen->isEnabled());
        int opened = -1;
        // opened stays -1 if the dialog never opens, which the later compare catches.
        WhenOpen<TEffectBrowserDialog>([&](TEffectBrowserDialog& fb) {
            opened = fb.EffectIndex();
            fb.OkButton()->click();
        });
        // Blocks until the driver's OK click closes the dialog.
        sharpen->trigger();
        QCOMPARE(opened, 9);
        TBitmap32 expected = original;
        Convolve3x3(expected, Kernel3Entry(3));
        QVERIFY(p.document->Bitmap == expected);
        // The undo copy holds the bitmap from before the effect, so Undo restores it.
        QVERIFY(p.document->UndoBitmap == original);
        p.document->Undo();
        QVERIFY(p.document->Bitmap == original);
    }

    void everyMenuItemPassesItsTag() {
        TProgram p;
        // The item, its text, and the effect the browser opens on with its list text.
        struct TCase {
            QAction* Item;
            const char* Text;
            int Effect;
            const char* ListItem;
        };
        TMainWindow& w = *p.window;
        // The browser's own item carries no effect and opens on the first, so its list shows the
        // same text as Brightness/Contrast.
        const TCase cases[] = {
            {w.Item(TMenuCommand::EffectBrowser), "&Effect Browser", 0, "Brightness & Contrast"},
            {w.EffectItem(0), "Brightness/Contrast", 0, "Brightness & Contrast"},
            {w.EffectItem(6), "Glass Satin", 6, "Glass Satin"},
            {w.EffectItem(15), "Vibrate", 15, "Vibrate"},
            {w.EffectItem(16), "Resize", 16, "Resize"},
            {w.EffectItem(17), "Rotate", 17, "Rotate"},
        };
        for (const TCase& c : cases) {
            QCOMPARE(c.Item->text(), QString::fromLatin1(c.Text));
            int opened = -1;
            QString listItem;
            WhenOpen<TEffectBrowserDialog>([&](TEffectBrowserDialog& fb) {
                opened = fb.EffectIndex();
                listItem = fb.EffectList()->currentItem()->text();
                fb.CancelButton()->click();
            });
            c.Item->trigger();
            QCOMPARE(opened, c.Effect);
            QCOMPARE(listItem, QString::fromLatin1(c.ListItem));
        }
        int opened = -1;
        WhenOpen<TEffectBrowserDialog>([&](TEffectBrowserDialog& fb) {
            opened = fb.EffectIndex();
            fb.CancelButton()->click();
        });
        // The action run directly carries its own index, opening on effect 13 with no menu item
        // involved.
        p.window->ViewerFrame().RunAction(acEffectBrowser, 13);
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
        // Starts on effect 0, whose contrast bar the driver moves before switching rows.
        p.window->ViewerFrame().RunAction(acEffectBrowser, 0);
        QVERIFY(p.document->Bitmap == original);
        // Cancel discards the browser's copy, so no undo step is recorded either.
        QVERIFY(!p.document->CanUndo());
        // The browser wrote its boxes back to the document's settings.
        QVERIFY(p.document->Settings->Read(kFiltersChangeAndApply));
    }

    void tuningWizardFinishesIntoTheDocument() {
        TProgram p;
        const TBitmap32 original = p.document->Bitmap;
        QAction* tuning = p.window->Item(TMenuCommand::TuningWizard);
        QVERIFY(tuning->isEnabled());
        // One Next, the invert box, then six more Next clicks walk to the end, where the last one
        // finishes the wizard.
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

        // Toggling invert again and cancelling must leave the first result in place.
        WhenOpen<TTuningWizard>([](TTuningWizard& w) {
            w.NextButton()->click();
            w.InvertBox()->click();
            w.CancelButton()->click();
        });
        p.window->ViewerFrame().RunAction(acModificationWizard);
        QVERIFY(p.document->Bitmap == expected);
    }
};

QTEST_MAIN(ImageDialogsTest)
#include "ImageDialogsTest.moc"
