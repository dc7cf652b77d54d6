/*
 * Checks the options dialog end to end. Each test arms a poller for the modal dialog, opens it
 * through the window's options action, and works the controls as a user would. It then reads back
 * the stored settings, the key store, the desktop's association files and the live state of the
 * window and document. A fresh window fixture, with the options, effect browser and tuning wizard
 * installed, is built before every test and dropped after it. The poller must be armed before the
 * dialog is opened, because opening runs the dialog modally and returns only once it closes.
 */
#include "features/options/OptionsDialog.h"
#include "app/album/AlbumList.h"
#include "app/album/AlbumPage.h"
#include "app/view/ImageView.h"
#include "features/effect_browser/EffectBrowserDialog.h"
#include "features/effect_browser/InstallEffectBrowser.h"
#include "features/options/FileTypes.h"
#include "features/options/InstallOptions.h"
#include "features/tuning_wizard/InstallTuningWizard.h"
#include "imaging/files/ImagePlugins.h"
#include "platform/DataFolder.h"
#include "platform/KeyStore.h"
#include "platform/desktop/MimePackage.h"
#include "settings/Settings.h"
#include "settings/SystemSettings.h"
#include "ui/app/window/WindowFixture.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeDatabase>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <functional>

namespace vz {
namespace {

// Runs `act` on the next modal dialog of class T once it is open; the dialog is
// closed afterwards if `act` left it open.
template <typename T> void WhenOpen(std::function<void(T&)> act) {
    // Polls every 10 ms because the caller goes on to open the dialog modally, which blocks; the
    // timeouts are then handled inside the dialog's own event loop.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        // A modal widget of another class, or one not yet shown, is passed over, and the next tick
        // tries again.
        if (!dialog || !dialog->isVisible()) return;
        // Stopped before act runs, so a nested event loop started by act (a click that opens
        // another dialog) can't fire this timer again on the same dialog; deleteLater is used
        // because the timer is still inside its own timeout.
        timer->stop();
        timer->deleteLater();
        act(*dialog);
        // A failed check returns early: the dialog must not hold up the test.
        if (dialog->isVisible()) dialog->reject();
    });
    timer->start();
}

// Returns the file's contents as UTF-8 text, or an empty string when it can't be opened, so a
// missing file shows up as a failed contains check.
QString Text(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Creates the parent folders first, so files under XDG and data folders that don't exist yet can
// be written; a failed open ends the helper through QVERIFY, which records the failure.
void WriteText(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// Clears the spin edit and types `text`, as the user does.
void TypeInto(QSpinBox* spin, const QString& text) {
    // Emptying the edit first makes the typed digits replace the current value instead of adding
    // to it; the edit gets the same key events as from a user, so the spin's own checks run on
    // each one.
    auto* edit = spin->findChild<QLineEdit*>();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// Reads a string from the key store's ClassesRoot hive, where the association tests look for an
// extension's file type, the icon and the open command.
QString ClassesRoot(const QString& key) {
    return TKeyStore().ReadString(THive::ClassesRoot, key, QString(), QStringLiteral("-"));
}

class OptionsDialogTest : public QObject {
    Q_OBJECT
private:
    // Rebuilt by init for every test, so no window, document or dialog state carries over between
    // tests.
    std::unique_ptr<test::TWindowFixture> fixture_;
    // Handed to the options as the program folder; the extension list is read from here and the
    // registered program path points here.
    QTemporaryDir programFolder_;

    QString ProgramFolder() const { return programFolder_.path() + "/"; }
    TMainWindow& Window() { return *fixture_->window; }
    TDocument& Document() { return *fixture_->document; }
    // Writes the settings of an earlier run, so this start is not the first one, and
    // shows the window.
    void NotFirstRun() {
        // A stored last picture makes the settings count as an earlier run, so showing the window
        // does not open the File Types page by itself.
        TSettings().Write(kAppLast, fixture_->Picture("a.png"));
        Window().show();
        QVERIFY(QTest::qWaitForWindowExposed(&Window()));
    }
    // Blocks while the dialog runs; the page argument picks the page that is current when it
    // opens, the Album page unless another is given.
    void Open(int page = opAlbum) { fixture_->Frame().RunAction(acApplicationOptions, page); }

private slots:
    void init() {
        fixture_ = std::make_unique<test::TWindowFixture>();
        InstallOptions(Window(), Document(), ProgramFolder());
        // The effect browser is installed because the wheel-click test expects it to open from the
        // viewer.
        InstallEffectBrowser(Window(), Document());
        InstallTuningWizard(Window(), Document());
        // Starts each test without an extension list; tests that need one copy or write it
        // themselves.
        QFile::remove(ProgramFolder() + kExtensionsFileName);
    }
    void cleanup() { fixture_.reset(); }

    void symmetricSizesFollowTheTypedWidthAndClearTheCache() {
        NotFirstRun();
        // Two cache files differing only in case, and one file that is not a cache, show that
        // clearing matches the extension in any case and leaves other files.
        const QString data = MakeDataFolder();
        WriteText(data + "old.cache", "x");
        WriteText(data + "Other.CACHE", "x");
        WriteText(data + "keep.txt", "x");
        bool checked = false;
        WhenOpen<TOptionsDialog>([&](TOptionsDialog& options) {
            QCOMPARE(options.HeaderLabel()->text(), QString("Album - Options"));
            QVERIFY(options.SymmetricBox()->isChecked());
            QCOMPARE(options.HorizontalBar()->value(), 130);
            QCOMPARE(options.VerticalSpin()->value(), 130);
            QVERIFY(!options.Changed());
            // The width is emptied through the line edit inside the spin, so the colour and the
            // bar can be checked between the deletion and the typing.
            auto* edit = options.HorizontalSpin()->findChild<QLineEdit*>();
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Backspace);
            // Empty: light red, and the bars at the minimum.
            QCOMPARE(options.HorizontalSpin()->palette().color(QPalette::Base),
                     QColor(255, 160, 160));
            // With the box empty the bar drops to 25, its lowest value.
            QCOMPARE(options.HorizontalBar()->value(), 25);
            QTest::keyClicks(edit, "200");
            QVERIFY(options.HorizontalSpin()->palette().color(QPalette::Base) !=
                    QColor(255, 160, 160));
            // With the symmetric box on, the typed width is copied to the height bar and spin.
            QCOMPARE(options.HorizontalBar()->value(), 200);
            QCOMPARE(options.VerticalBar()->value(), 200);
            QCOMPARE(options.VerticalSpin()->value(), 200);
            QVERIFY(options.Changed());
            TypeInto(options.TimeSpin(), "2500");
            QCOMPARE(options.TimeBar()->value(), 2500);
            checked = true;
            QTest::mouseClick(options.OkButton(), Qt::LeftButton);
        });
        Open();
        QVERIFY(checked);
        TSettings settings;
        // Read after Open returns, because OK writes the settings as it closes the dialog.
        QCOMPARE(settings.Read(kAlbumThumbSizeHorizontal), 200);
        QCOMPARE(settings.Read(kAlbumThumbSizeVertical), 200);
        QCOMPARE(settings.Read(kSlideshowTime), 2500);
        // The window took the request to rebuild the album and answered it.
        QVERIFY(settings.ValueExists("Album", "Rebuild_Tree"));
        QVERIFY(!settings.Read(kAlbumRebuildTree));
        QCOMPARE(Window().AlbumPage().Album->ThumbnailSize(), QSize(200, 200));
        QCOMPARE(Window().SlideshowInterval(), 2500);
        // Both differently cased cache files are gone and the text file stays.
        QVERIFY(!QFile::exists(data + "old.cache"));
        QVERIFY(!QFile::exists(data + "Other.CACHE"));
        QVERIFY(QFile::exists(data + "keep.txt"));
        QVERIFY(Document().Settings);
    }

    void typingANewHeightAloneAsksForARebuild() {
        NotFirstRun();
        // With the sizes unlinked, only the height follows the typed number, and that alone marks
        // the dialog as changed.
        TSettings().Write(kAlbumThumbSizeSymmetric, false);
        WhenOpen<TOptionsDialog>([&](TOptionsDialog& options) {
            QVERIFY(!options.SymmetricBox()->isChecked());
            TypeInto(options.VerticalSpin(), "90");
            QCOMPARE(options.VerticalBar()->value(), 90);
            QCOMPARE(options.HorizontalBar()->value(), 130);
            QVERIFY(options.Changed());
            QTest::mouseClick(options.OkButton(), Qt::LeftButton);
        });
        Open();
        // The width stays at 130 and the height becomes 90.
        QCOMPARE(Window().AlbumPage().Album->ThumbnailSize(), QSize(130, 90));
    }

    void viewerAndMouseChoicesTakeEffect() {
        NotFirstRun();
        WhenOpen<TOptionsDialog>([&](TOptionsDialog& options) {
            // Twenty wheel actions; the defaults put entries 18 and 19 on wheel up and down and
            // entry 8 on the click.
            QCOMPARE(options.WheelClickBox()->count(), 20);
            QCOMPARE(options.WheelClickBox()->itemText(4), QString("Full View Image "));
            QCOMPARE(options.WheelUpBox()->currentIndex(), 18);
            QCOMPARE(options.WheelDownBox()->currentIndex(), 19);
            QCOMPARE(options.WheelClickBox()->currentIndex(), 8);
            QCOMPARE(options.GridSizeBox()->currentText(), QString("Medium"));
            QCOMPARE(options.SwatchColor(), QColor(0x7F, 0x7F, 0x7F));
            options.SelectPage(opViewer);
            QCOMPARE(options.HeaderLabel()->text(), QString("Viewer - Options"));
            options.GridSizeBox()->setCurrentIndex(options.GridSizeBox()->findText("Small"));
            options.WheelClickBox()->setCurrentIndex(
                options.WheelClickBox()->findText("Effect Browser"));
            // Armed before the swatch is clicked, because the click opens the colour dialog
            // modally and blocks until it closes; this poller then runs inside that nested loop.
            WhenOpen<QColorDialog>([](QColorDialog& colours) {
                colours.setCurrentColor(QColor(255, 0, 0));
                colours.accept();
            });
            QTest::mouseClick(options.ColorSwatch(), Qt::LeftButton);
            // Back from the colour dialog, the swatch already shows the picked red before OK.
            QCOMPARE(options.SwatchColor(), QColor(255, 0, 0));
            QTest::mouseClick(options.OkButton(), Qt::LeftButton);
        });
        Open();
        TSettings settings;
        QCOMPARE(settings.ReadString("Checkerboard", "Size", ""), QString("3"));
        // -65536 is the 32 bits 0xFFFF0000 read as a signed int, the same value as the red pixels
        // checked below.
        QCOMPARE(settings.ReadString("Checkerboard", "Color", ""), QString("-65536"));
        // "Effect Browser" is entry 3 of the wheel actions, and the document holds the same
        // number.
        QCOMPARE(settings.ReadString("Mouse", "Wheel_Click", ""), QString("3"));
        QCOMPARE(int(Document().WheelClickAction), 3);
        // The view's grid: red and white squares of 8 pixels.
        const TBitmap32& view = Window().ViewerFrame().Image->Bitmap();
        // Pixels (0,0) and (7,7) fall in the first 8-pixel square, (8,0) in the square to its
        // right, and (8,8) in the next square down the diagonal, which is red again.
        QCOMPARE(view.Pixel(0, 0), 0xFFFF0000u);
        QCOMPARE(view.Pixel(7, 7), 0xFFFF0000u);
        QCOMPARE(view.Pixel(8, 0), 0xFFFFFFFFu);
        QCOMPARE(view.Pixel(8, 8), 0xFFFF0000u);

        // Pressing the wheel on the picture now opens the Effect Browser.
        bool browserOpened = false;
        WhenOpen<TEffectBrowserDialog>([&](TEffectBrowserDialog& browser) {
            browserOpened = true;
            browser.reject();
        });
        // A middle click at (5,5) lands on the picture; the browser's own poller closes it, and
        // qWaitFor gives it up to five seconds.
        QTest::mouseClick(Window().ViewerFrame().Image, Qt::MiddleButton, {}, QPoint(5, 5));
        QVERIFY(QTest::qWaitFor([&] { return browserOpened; }, 5000));
    }

    void orientationChoiceReachesEveryLoadAndRebuildsTheAlbum() {
        NotFirstRun();
        // A 30 x 20 JPEG whose EXIF block says: turn a quarter clockwise to show it.
        const QString file = fixture_->Picture("portrait.jpg");
        // Saved first as a plain JPEG; its bytes are then read back so the EXIF segment can be
        // spliced in.
        QImage(30, 20, QImage::Format_RGB32).save(file, "JPEG");
        QFile jpeg(file);
        QVERIFY(jpeg.open(QIODevice::ReadOnly));
        const QByteArray bytes = jpeg.readAll();
        jpeg.close();
        // The explicit length of 26 keeps the embedded zero bytes, which would otherwise end the
        // string.
        const QByteArray tiff("II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0\x06\0\0\0\0\0\0\0",
                              26);
        const QByteArray exif = QByteArray("Exif\0\0", 6) + tiff;
        QByteArray segment("\xFF\xE1", 2);
        // The segment length is big-endian and counts its own two bytes: 6 + 26 = 32 bytes of EXIF
        // give 34, written as 0x00 0x22.
        segment.append(char((exif.size() + 2) >> 8)).append(char((exif.size() + 2) & 0xFF));
        // The first two bytes are the JPEG start-of-image marker; the APP1 segment goes right
        // after them, ahead of the rest of the file.
        WriteText(file, bytes.left(2) + segment + exif + bytes.mid(2));
        // Loads the file through the document each time it is called, so the result shows the
        // orientation setting in force at that moment.
        const auto loadedSize = [&] {
            Document().LoadFile(file);
            return QSize(Document().Bitmap.Width(), Document().Bitmap.Height());
        };
        // With the tag honoured, the 30 x 20 picture comes out 20 wide and 30 high.
        QCOMPARE(loadedSize(), QSize(20, 30));

        WhenOpen<TOptionsDialog>([&](TOptionsDialog& options) {
            options.SelectPage(opViewer);
            QCOMPARE(options.OrientationBox()->text(),
                     QString("Rotate pictures by their orientation tag"));
            QVERIFY(options.OrientationBox()->isChecked());
            QVERIFY(!options.Changed());
            QTest::mouseClick(options.OrientationBox(), Qt::LeftButton);
            QVERIFY(options.Changed()); // cached thumbnails were made the other way
            QTest::mouseClick(options.OkButton(), Qt::LeftButton);
        });
        Open();
        QCOMPARE(TSettings().ReadString("View", "Rotate_By_Orientation", ""), QString("0"));
        // With the tag ignored, the picture keeps its stored 30 x 20.
        QCOMPARE(loadedSize(), QSize(30, 20));

        WhenOpen<TOptionsDialog>([&](TOptionsDialog& options) {
            QVERIFY(!options.OrientationBox()->isChecked());
            // setChecked is used here because the box now starts unchecked, and setting it on is
            // enough to restore the quarter turn.
            options.OrientationBox()->setChecked(true);
            QTest::mouseClick(options.OkButton(), Qt::LeftButton);
        });
        Open();
        QCOMPARE(loadedSize(), QSize(20, 30));
    }

    void mediumGridUsesSixteenPixelSquares() {
        NotFirstRun();
        // The document writes its view values as the dialog opens.
        Document().CheckerSize = 2;
        WhenOpen<TOptionsDialog>([&](TOptionsDialog& options) {
            // A CheckerSize of 2 shows as Tiny.
            QCOMPARE(options.GridSizeBox()->currentText(), QString("Tiny"));
            options.GridSizeBox()->setCurrentIndex(options.GridSizeBox()->findText("Medium"));
            QTest::mouseClick(options.OkButton(), Qt::LeftButton);
        });
        Open(opViewer);
        // Medium is stored as 4; with it, the first square's default grey runs to x = 15 and white
        // starts at x = 16.
        QCOMPARE(TSettings().ReadString("Checkerboard", "Size", ""), QString("4"));
        const TBitmap32& view = Window().ViewerFrame().Image->Bitmap();
        QCOMPARE(view.Pixel(15, 0), 0xFF7F7F7Fu);
        QCOMPARE(view.Pixel(16, 0), 0xFFFFFFFFu);
    }

    void animationCheckBoxTurnsAnimationOffAndOn() {
        NotFirstRun();
        QVERIFY(Window().ViewerFrame().AnimationEnabled());
        // Off, then on: each pass starts with the box in the state the pass before stored.
        for (const bool on : {false, true}) {
            WhenOpen<TOptionsDialog>([&](TOptionsDialog& options) {
                QCOMPARE(options.AnimationBox()->text(), QString("Play animated pictures"));
                QCOMPARE(options.AnimationBox()->isChecked(), !on);
                // On the box itself: the control is wider than its box and text.
                QTest::mouseClick(options.AnimationBox(), Qt::LeftButton, {},
                                  QPoint(6, options.AnimationBox()->height() / 2));
                QCOMPARE(options.AnimationBox()->isChecked(), on);
                QTest::mouseClick(options.OkButton(), Qt::LeftButton);
            });
            Open(opViewer);
            QCOMPARE(TSettings().ReadString("View", "Animation", ""), QString(on ? "1" : "0"));
            // The viewer frame follows the stored choice as soon as OK is clicked.
            QCOMPARE(Window().ViewerFrame().AnimationEnabled(), on);
        }
    }

    void defaultDeletesTheSettingsAndCachesAtOnce() {
        NotFirstRun();
        TSettings settings;
        // Values that differ from the defaults, a toolbar entry, a cache file, full screen and a
        // zoom of 14 are set, so the reset can be seen on each of them.
        settings.Write(kSlideshowTime, 5000);
        settings.Write(kMouseWheelUp, 6);
        TKeyStore().WriteString(THive::CurrentUser, kToolbarKey + QString("\\Current"), "0",
                                "BSave");
        const QString data = MakeDataFolder();
        WriteText(data + "Thumbnails.Cache", "x");
        Window().ToggleFullScreen();
        Document().Zoom = 14;
        // The Default button is pressed before OK, yet only one application of options is
        // expected.
        QSignalSpy applied(&Window(), &TMainWindow::OptionsApplied);
        WhenOpen<TOptionsDialog>([&](TOptionsDialog& options) {
            QCOMPARE(options.TimeBar()->value(), 5000);
            QCOMPARE(options.WheelUpBox()->currentIndex(), 6);
            QTest::mouseClick(options.DefaultButton(), Qt::LeftButton);
            // At once, before OK.
            QVERIFY(!TKeyStore().KeyExists(THive::CurrentUser, kRootKey));
            QVERIFY(!QFile::exists(data + "Thumbnails.Cache"));
            // The controls return to their defaults: 1000 ms, wheel-up action 18 and width 130.
            QCOMPARE(options.TimeBar()->value(), 1000);
            QCOMPARE(options.TimeSpin()->value(), 1000);
            QCOMPARE(options.WheelUpBox()->currentIndex(), 18);
            QCOMPARE(options.HorizontalSpin()->value(), 130);
            QTest::mouseClick(options.OkButton(), Qt::LeftButton);
        });
        Open();
        QCOMPARE(applied.count(), 1);
        QVERIFY(!TKeyStore().KeyExists(THive::CurrentUser, kToolbarKey));
        QCOMPARE(Window().SlideshowInterval(), 1000);
        QCOMPARE(int(Document().WheelUpAction), 18);
        // Full screen stays on after the reset.
        QVERIFY(Window().FullScreen());
        // The zoom in use survives the deleted View\Zoom.
        QCOMPARE(Document().Zoom, 14);
    }

    void typedNumbersOutOfRangeShowWhatIsSaved() {
        // Enter presses Return in the spin, while ClickOk goes straight to OK, so both ways of
        // leaving the box are covered.
        enum TFinish { Enter, ClickOk };
        // One row per typed value: the page to open, the spin and bar reached through member
        // pointers, the text typed, how the box is left, the value expected everywhere and the
        // setting it is stored under.
        struct TCase {
            const char* what;
            int page;
            // Pointers to the dialog's const getters, so one table covers spins and bars on both
            // pages.
            QSpinBox* (TOptionsDialog::*spin)() const;
            QSlider* (TOptionsDialog::*bar)() const;
            const char* typed;
            TFinish finish;
            int saved;
            const TIntSetting& setting;
        };
        const std::vector<TCase> cases = {
            {"time below the range, OK clicked", opSlideshow, &TOptionsDialog::TimeSpin,
             &TOptionsDialog::TimeBar, "5", ClickOk, 100, kSlideshowTime},
            {"time emptied, Enter", opSlideshow, &TOptionsDialog::TimeSpin,
             &TOptionsDialog::TimeBar, "", Enter, 100, kSlideshowTime},
            // The last digit would go beyond the range: the box refuses it.
            {"time beyond the range", opSlideshow, &TOptionsDialog::TimeSpin,
             &TOptionsDialog::TimeBar, "30000", Enter, 3000, kSlideshowTime},
            {"width below the range, Enter", opAlbum, &TOptionsDialog::HorizontalSpin,
             &TOptionsDialog::HorizontalBar, "7", Enter, 25, kAlbumThumbSizeHorizontal},
            {"height below the range, OK clicked", opAlbum, &TOptionsDialog::VerticalSpin,
             &TOptionsDialog::VerticalBar, "2", ClickOk, 25, kAlbumThumbSizeVertical},
        };
        NotFirstRun();
        for (const TCase& c : cases) {
            // Each case starts from the same stored values, and its own setting is set to 300,
            // which no case expects, so a value left untouched fails.
            TSettings().Write(kSlideshowTime, 4000);
            TSettings().Write(kAlbumThumbSizeSymmetric, false);
            TSettings().Write(c.setting, 300);
            // -1 and an empty text remain if the dialog never ran, which fails the check below.
            int shown = -1, onBar = -1;
            QString text;
            WhenOpen<TOptionsDialog>([&](TOptionsDialog& options) {
                QSpinBox* spin = (options.*c.spin)();
                spin->setFocus();
                TypeInto(spin, QString::fromLatin1(c.typed));
                if (c.finish == Enter)
                    QTest::keyClick(spin, Qt::Key_Return);
                else
                    QTest::mouseClick(options.OkButton(), Qt::LeftButton);
                // Read after Return or OK, so these show what the box and bar hold as the dialog
                // closes.
                shown = spin->value();
                text = spin->text();
                onBar = (options.*c.bar)()->value();
            });
            Open(c.page);
            QCOMPARE(TSettings().Read(c.setting), c.saved);
            // The box, its text and the bar must all show the saved value: "5" and an emptied time
            // become 100, "7" and "2" for the sizes become 25, and "30000" stops at 3000.
            QVERIFY2(shown == c.saved && onBar == c.saved && text == QString::number(c.saved),
                     qPrintable(QStringLiteral("%1: box %2 (\"%3\"), bar %4, saved %5")
                                    .arg(QString::fromLatin1(c.what))
                                    .arg(shown)
                                    .arg(text)
                                    .arg(onBar)
                                    .arg(c.saved)));
        }
    }

    void cancelWritesNothing() {
        NotFirstRun();
        WhenOpen<TOptionsDialog>([&](TOptionsDialog& options) {
            TypeInto(options.TimeSpin(), "3000");
            options.FlipBox()->setChecked(true);
            QTest::mouseClick(options.CancelButton(), Qt::LeftButton);
        });
        // Created before Open, so any application of options that Cancel might trigger is counted.
        QSignalSpy applied(&Window(), &TMainWindow::OptionsApplied);
        Open();
        QVERIFY(Document().Settings);
        QCOMPARE(applied.count(), 0);
        // NotFirstRun wrote only the last picture, so these values can exist only if Cancel wrote
        // them.
        QVERIFY(!TSettings().ValueExists("Slideshow", "Time"));
        QVERIFY(!TSettings().ValueExists("Mouse", "Flip_Buttons"));
    }

    void firstStartOpensFileTypesOnceAndAssociatesEverything() {
        // Copies the shipped extension list next to the program; without NotFirstRun, showing the
        // window is the first start.
        QVERIFY(QFile::copy(qEnvironmentVariable("VZ_BIN_DIR") + "/" + kExtensionsFileName,
                            ProgramFolder() + kExtensionsFileName));
        int opened = 0;
        WhenOpen<TOptionsDialog>([&](TOptionsDialog& options) {
            ++opened;
            QCOMPARE(options.Pages()->currentIndex(), int(opFileTypes));
            QCOMPARE(options.HeaderLabel()->text(), QString("File Types - Options"));
            // The window-look values were written before the dialog opened.
            TSettings settings;
            QCOMPARE(settings.ReadString("App", "Shadow", ""), QString("0"));
            QCOMPARE(settings.ReadString("App", "AlphaBlend", ""), QString("0"));
            QCOMPARE(settings.ReadString("App", "AlphaBlendValue", ""), QString("255"));
            QStringList shown;
            // Every listed extension must start checked.
            for (int i = 0; i < options.ExtensionList()->count(); ++i) {
                shown << options.ExtensionList()->item(i)->text();
                QCOMPARE(options.ExtensionList()->item(i)->checkState(), Qt::Checked);
            }
            // The shipped list: the table's extensions and the program folder's plug-ins'.
            const TImagePlugins plugins(qEnvironmentVariable("VZ_BIN_DIR").toStdString());
            // The list holds as many extensions as the readable ones the plug-in folder gives,
            // sorted without regard to case.
            QCOMPARE(shown.size(), int(ReadableExtensions(plugins).size()));
            QStringList sorted = shown;
            sorted.sort(Qt::CaseInsensitive);
            QCOMPARE(shown, sorted);
            QTest::mouseClick(options.OkButton(), Qt::LeftButton);
        });
        Window().show();
        // Showing the window alone must bring the dialog up, within five seconds.
        QVERIFY(QTest::qWaitFor([&] { return opened == 1; }, 5000));
        QVERIFY(!TSettings().IsFirstRun());

        const QString program = ProgramFolder() + "vistello";
        // Both jpg and pcx point at the program's file type, whose icon and open command name the
        // program path.
        QCOMPARE(ClassesRoot(".jpg"), QString("Vistello"));
        QCOMPARE(ClassesRoot(".pcx"), QString("Vistello"));
        QCOMPARE(ClassesRoot("Vistello\\DefaultIcon"), program + ",0");
        QCOMPARE(ClassesRoot("Vistello\\Shell\\Open\\Command"), program + " \"%1\"");
        const QString entry =
            Text(qEnvironmentVariable("XDG_DATA_HOME") + "/applications/vistello.desktop");
        QVERIFY2(entry.contains("\nExec=" + program + " %f\n"), qPrintable(entry));
        const QString list = Text(qEnvironmentVariable("XDG_CONFIG_HOME") + "/mimeapps.list");
        QVERIFY2(list.contains("[Default Applications]\n"), qPrintable(list));
        QVERIFY(list.contains("\nimage/jpeg=vistello.desktop;\n"));
        QVERIFY(list.contains("\nimage/png=vistello.desktop;\n"));
        // The desktop learns the program's own file type, but keeps the types it knows.
        const TMimeGlobs taught = MimePackageGlobs(
            Text(qEnvironmentVariable("XDG_DATA_HOME") + "/mime/packages/vistello-zavo.xml"));
        // Only the program's own type, image/x-ada for *.ada, is taught.
        QCOMPARE(taught.value("image/x-ada"), QStringList{"*.ada"});
        QVERIFY(!taught.contains("image/png"));
        for (const QStringList& patterns : taught)
            QVERIFY(!patterns.contains("*.img") && !patterns.contains("*.jpg"));

        // Shown again later in the run, the window opens nothing.
        Window().hide();
        Window().show();
        // The 100 ms wait gives a second File Types dialog the chance to open; the count stays at
        // one.
        QTest::qWait(100);
        QCOMPARE(opened, 1);
    }

    void firstStartShowsTheWindowBeforeTheDialog() {
        bool windowOnScreen = false;
        QWidget* over = nullptr;
        WhenOpen<TOptionsDialog>([&](TOptionsDialog& options) {
            // The window system has been asked to show the window, not only Qt.
            windowOnScreen = Window().windowHandle() && Window().windowHandle()->isVisible();
            over = options.parentWidget();
            options.reject();
        });
        Window().show();
        // QTRY_VERIFY spins the event loop until the poller has run.
        QTRY_VERIFY(over != nullptr);
        QVERIFY(windowOnScreen);
        // The dialog's parent is the main window.
        QCOMPARE(over, static_cast<QWidget*>(&Window()));
    }

    void askBeforeDiscardingIsOnByDefaultAndStored() {
        NotFirstRun();
        for (const bool on : {false, true}) {
            WhenOpen<TOptionsDialog>([&](TOptionsDialog& options) {
                options.SelectPage(opViewer);
                QCOMPARE(options.AskDiscardBox()->text(), QString("Ask before discarding changes"));
                QVERIFY(options.AskDiscardBox()->isVisible());
                QCOMPARE(options.AskDiscardBox()->isChecked(), !on); // on by default
                options.AskDiscardBox()->setChecked(on);
                QTest::mouseClick(options.OkButton(), Qt::LeftButton);
            });
            Open();
            QCOMPARE(TSettings().Read(kViewAskBeforeDiscarding), on);
        }
    }

    void buttonSwapChangesOnlyWhenTheUserChangesIt() {
        // The display's mapping is never touched here: the window hands each swap
        // to the recorder instead.
        QList<bool> swaps;
        Window().SwapButtons = [&](bool swapped) { swaps << swapped; };
        TSettings().Write(kMouseFlipButtons, true); // a left-handed user's choice
        NotFirstRun();
        // Applying the stored left-handed choice at start does not call SwapButtons.
        Window().ApplySettings();
        QVERIFY(swaps.isEmpty());

        struct Step {
            const char* what;
            bool check;
            bool ok;
            QList<bool> swaps;
        };
        // The expected lists build up, since swaps is never cleared. Only the two OKs that change
        // the stored choice add to it, first false and then true. An OK with the value unchanged,
        // or any Cancel, adds nothing.
        const Step steps[] = {
            {"OK, unchanged", true, true, {}},
            {"changed, then Cancel", false, false, {}},
            {"unchecked and OK", false, true, {false}},
            {"OK, unchanged again", false, true, {false}},
            {"checked and OK", true, true, {false, true}},
        };
        for (const Step& step : steps) {
            WhenOpen<TOptionsDialog>([&](TOptionsDialog& options) {
                options.FlipBox()->setChecked(step.check);
                QTest::mouseClick(step.ok ? options.OkButton() : options.CancelButton(),
                                  Qt::LeftButton);
            });
            Open(opMouse);
            QVERIFY2(swaps == step.swaps, step.what);
        }
    }

    void okLeavesTheDesktopsOwnTypesAsTheyWereAndRepairsAnOldPackage() {
        // Another program's view of common types (description and patterns) must be
        // the same after OK as before it, even when an earlier version left a
        // package that re-declared them.
        const QString tool = QStandardPaths::findExecutable("update-mime-database");
        // The test needs the desktop's database tool to rebuild the MIME cache, so it is skipped
        // without it.
        if (tool.isEmpty()) QSKIP("update-mime-database is not installed");
        NotFirstRun();
        QVERIFY(QFile::copy(qEnvironmentVariable("VZ_BIN_DIR") + "/" + kExtensionsFileName,
                            ProgramFolder() + kExtensionsFileName));
        const QStringList types{"image/jpeg", "image/png", "image/tiff"};
        const auto describe = [&types] {
            QStringList seen;
            const QMimeDatabase database;
            for (const QString& type : types) {
                const QMimeType mime = database.mimeTypeForName(type);
                seen << type + ": " + mime.comment() + " " + mime.globPatterns().join(' ');
            }
            return seen;
        };
        // QMimeDatabase looks at the databases again after five seconds.
        const auto settle = [] { QTest::qWait(5500); };
        const QStringList before = describe();
        QVERIFY2(before[0].contains("*.jpg"), qPrintable(before[0]));

        const QString mime = qEnvironmentVariable("XDG_DATA_HOME") + "/mime/";
        // An old package re-declares image/jpeg with *.jfif and adds a pcx type; once the database
        // is rebuilt, it changes what the desktop reports for the shared types.
        WriteText(
            mime + "packages/vistello-zavo.xml",
            MimePackageText({{"image/jpeg", {"*.jfif"}}, {"image/x-pcx", {"*.pcx"}}}).toUtf8());
        // The tool must succeed, or the check on the changed descriptions would mean nothing.
        QCOMPARE(QProcess::execute(tool, {mime}), 0);
        settle();
        QVERIFY2(describe() != before, "the old package hides the shared definitions");

        WhenOpen<TOptionsDialog>(
            [](TOptionsDialog& options) { QTest::mouseClick(options.OkButton(), Qt::LeftButton); });
        // Any page will do; OK rewrites the package, and the settle below waits for the database
        // to be read again.
        Open(opViewer);
        settle();
        QCOMPARE(describe(), before);
        const TMimeGlobs taught = MimePackageGlobs(Text(mime + "packages/vistello-zavo.xml"));
        QCOMPARE(taught.value("image/x-ada"), QStringList{"*.ada"});
        // No re-declared jpeg or pcx type is left in the rewritten package.
        for (const QString& type : taught.keys())
            QVERIFY2(!type.contains("jpeg") && !type.contains("pcx"), qPrintable(type));
        QCOMPARE(QMimeDatabase().mimeTypeForFile("x.ada", QMimeDatabase::MatchExtension).name(),
                 QString("image/x-ada"));
    }

    void uncheckingLeavesExistingAssociations() {
        NotFirstRun();
        // The list has CRLF line ends; the dialog shows it sorted as bmp, gif, png.
        WriteText(ProgramFolder() + kExtensionsFileName, "png\r\ngif\r\nbmp\r\n");
        TSystemSettings system;
        // png already belongs to the program and gif to another viewer, so only png starts
        // checked.
        system.SetFileTypeOf("png", "Vistello");
        system.SetFileTypeOf("gif", "OtherViewer");
        system.SetProgramIcon("old");
        const QString listPath = qEnvironmentVariable("XDG_CONFIG_HOME") + "/mimeapps.list";
        WriteText(listPath, "[Default Applications]\ntext/plain=gedit.desktop;\n"
                            "image/png=vistello.desktop;\n");
        WhenOpen<TOptionsDialog>([&](TOptionsDialog& options) {
            QCOMPARE(options.ExtensionList()->count(), 3);
            QCOMPARE(options.ExtensionList()->item(0)->text(), QString("bmp"));
            QCOMPARE(options.ExtensionList()->item(0)->checkState(), Qt::Unchecked);
            QCOMPARE(options.ExtensionList()->item(1)->text(), QString("gif"));
            QCOMPARE(options.ExtensionList()->item(1)->checkState(), Qt::Unchecked);
            QCOMPARE(options.ExtensionList()->item(2)->text(), QString("png"));
            QCOMPARE(options.ExtensionList()->item(2)->checkState(), Qt::Checked);
            // None unchecks every extension, then only bmp is checked.
            QTest::mouseClick(options.NoneButton(), Qt::LeftButton);
            options.ExtensionList()->item(0)->setCheckState(Qt::Checked);
            QCOMPARE(options.CheckedExtensions(), QStringList{"bmp"});
            QTest::mouseClick(options.OkButton(), Qt::LeftButton);
        });
        Open(opFileTypes);
        // Unchecking png leaves its key-store entry, gif stays with the other viewer, bmp is
        // added, and the icon is rewritten to the program path.
        QCOMPARE(ClassesRoot(".png"), QString("Vistello"));
        QCOMPARE(ClassesRoot(".gif"), QString("OtherViewer"));
        QCOMPARE(ClassesRoot(".bmp"), QString("Vistello"));
        QCOMPARE(ClassesRoot("Vistello\\DefaultIcon"), ProgramFolder() + "vistello,0");
        // The key store keeps its values; the desktop's list of default programs no
        // longer names the program for the unchecked type.
        const QString list = Text(listPath);
        QVERIFY2(list.startsWith("[Default Applications]\ntext/plain=gedit.desktop;\n"
                                 "image/bmp=vistello.desktop;\n\n"),
                 qPrintable(list));
        QVERIFY(!list.contains("image/gif"));
    }

    void withoutTheListNoAssociationIsWritten() {
        NotFirstRun();
        WhenOpen<TOptionsDialog>([&](TOptionsDialog& options) {
            // init removed the list and this test writes none, so the page is empty.
            QCOMPARE(options.ExtensionList()->count(), 0);
            QTest::mouseClick(options.OkButton(), Qt::LeftButton);
        });
        Open(opFileTypes);
        QVERIFY(!TKeyStore().KeyExists(THive::ClassesRoot, "Vistello"));
        QVERIFY(!QFile::exists(qEnvironmentVariable("XDG_DATA_HOME") +
                               "/applications/vistello.desktop"));
        // OK still stores the other options.
        QVERIFY(TSettings().ValueExists("Slideshow", "Time"));
    }
};

} // namespace
} // namespace vz

// QTEST_MAIN builds the application object these widget tests need and runs each private slot
// between init and cleanup.
QTEST_MAIN(vz::OptionsDialogTest)
#include "OptionsDialogTest.moc"
