// The scanner acquisition in the program's windows, on the scanner library's test
// driver: the source selection, the main window's "Acquire (&TWAIN)", cancelling,
// the missing library, and the Tuning Wizard's scanner source.

#include "app/view/BitmapLayer.h"
#include "features/scanner/InstallScanner.h"
#include "features/scanner/ScanProgressDialog.h"
#include "features/scanner/ScanSettingsDialog.h"
#include "features/scanner/ScannerAcquisition.h"
#include "features/scanner/SourceSelectDialog.h"
#include "features/tuning_wizard/TuningWizard.h"
#include "features/tuning_wizard/WizardScannerSource.h"
#include "platform/scanner/SaneDevice.h"
#include "platform/scanner/ScannerErrors.h"
#include "ui/app/window/WindowFixture.h"
#include "unit/platform/scanner/TestBackend.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <memory>

using namespace vz;

namespace {

// Runs `act` on the next visible window of type T once it opens (giving up after
// ten seconds, or when `owner` goes); `seen` is set once it was.
template <typename T>
void WhenShown(const std::function<void(T&)>& act, bool* seen = nullptr, QObject* owner = qApp) {
    // The timer belongs to `owner`, so deleting the owner deletes the timer and stops the wait;
    // with the default `qApp` it lasts until it finds a window or gives up.
    auto* timer = new QTimer(owner);
    // The try count is held in a shared pointer because the lambda is not mutable. 500 tries at
    // the 20 ms interval set below gives the ten-second limit.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, tries, act, seen] {
        T* shown = nullptr;
        // When several visible windows of type T are open, the last one in the top-level list is
        // the one acted on.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* t = qobject_cast<T*>(w); t && t->isVisible()) shown = t;
        // This keeps polling while nothing is shown and tries remain; on the 500th empty try it
        // falls through and gives up without calling `act`.
        if (!shown && ++*tries < 500) return;
        // The timer is stopped before `act` runs, because `act` usually clicks a button that may
        // start a nested event loop, where this timer would otherwise fire again and act a second
        // time.
        timer->stop();
        timer->deleteLater();
        if (!shown) return;
        if (seen) *seen = true;
        act(*shown);
    });
    // This polls every 20 ms from the event loop, so the answer is only given once the code under
    // test is running an event loop, such as a modal dialog's.
    timer->start(20);
}

using TSettingsAnswer = std::function<void(TScanSettingsDialog&)>;

// Presses "Scan" in the scan settings as they open.
void TakeTheSettings(TScanSettingsDialog& settings) {
    // This is the default settings answer: it accepts whatever the dialog starts with.
    settings.ScanButton()->click();
}

// Answers the next source selection that opens: chooses the row of `name`, or
// cancels when `name` is empty. `seen` is set once it was answered. The scan settings
// that follow a choice are answered by `settings`.
void AnswerSourceSelect(const QString& name, bool* seen = nullptr,
                        const TSettingsAnswer& settings = TakeTheSettings) {
    // The answer is registered before the acquisition is started, since the acquisition blocks in
    // the dialog and the test cannot act afterwards.
    WhenShown<TSourceSelectDialog>(
        [name, settings](TSourceSelectDialog& select) {
            // An empty name means cancel: the scan settings watcher is never registered, so
            // nothing is left polling.
            if (name.isEmpty()) {
                select.CancelButton()->click();
                return;
            }
            // Column 2 holds the device name (for example "test:1"). If no row matches, the
            // current row stays on the preselected first source.
            const auto rows = select.SourceList()->findItems(name, Qt::MatchExactly, 2);
            if (!rows.isEmpty()) select.SourceList()->setCurrentItem(rows.first());
            // Owned by the scan's window, so a scan that fails before its settings
            // leaves no answer behind for a later test.
            QObject* owner =
                select.parentWidget() ? static_cast<QObject*>(select.parentWidget()) : qApp;
            // The settings watcher is started before Select is clicked, so it is already polling
            // when the acquisition goes on to open the scan settings.
            WhenShown<TScanSettingsDialog>(
                [settings](TScanSettingsDialog& d) {
                    settings(d);
                    // If `settings` returned without closing the dialog, for example because a
                    // QVERIFY inside it failed, rejecting it lets the acquisition return instead
                    // of waiting for the ten seconds.
                    if (d.isVisible()) d.reject(); // a failed check must not hang the scan
                },
                nullptr, owner);
            // Clicking Select closes the selection and lets the acquisition continue into the scan
            // settings, which the watcher above answers.
            select.SelectButton()->click();
        },
        seen);
}

// The scanner with its own settings, in a settings store of its own (so settings
// chosen in one test are not remembered in the next), pausing after each piece of
// data (see TestScanner).
TScannerAcquisition PlainScanner() {
    // The temporary directory is static, so it lives for the whole run and each store file stays
    // readable after the scan. The counter gives each call a new file: store1.ini, store2.ini and
    // so on.
    static QTemporaryDir stores;
    static int count = 0;
    TScannerAcquisition twain;
    twain.Settings =
        TSettings(TKeyStore(stores.filePath(QStringLiteral("store%1.ini").arg(++count))));
    // Only the pacing options are set, so the dialog starts on the device's own resolution, area
    // and mode, as the settings tests expect.
    twain.SetupSource = [](TSaneDevice& device) {
        device.SetOption("read-delay", "yes");
        device.SetOption("read-delay-duration", "100000");
    };
    return twain;
}

// A scanner set to scan 20 x 30 mm at 254 dpi (200 x 300 pixels) of `picture`. The
// test driver pauses after each piece of data, so that its reader thread, which it
// stops asynchronously at the end of a frame or a cancelled scan, is stopped while
// it sleeps and not while it holds the memory allocator's lock (which hangs).
TScannerAcquisition TestScanner(const std::string& mode, const std::string& picture,
                                std::vector<std::pair<std::string, std::string>> more = {}) {
    // This starts from PlainScanner for its fresh settings store, then replaces its SetupSource.
    TScannerAcquisition twain = PlainScanner();
    // The options are captured by copy because the setup runs after this function has returned. At
    // 254 dpi, 20 mm is 20 / 25.4 × 254 = 200 pixels and 30 mm is 300.
    twain.SetupSource = [=](TSaneDevice& device) {
        for (const auto& [option, value] :
             std::vector<std::pair<std::string, std::string>>{{"read-delay", "yes"},
                                                              {"read-delay-duration", "100000"},
                                                              {"resolution", "254"},
                                                              {"br-x", "20"},
                                                              {"br-y", "30"},
                                                              {"mode", mode},
                                                              {"test-picture", picture}})
            device.SetOption(option, value);
        // The `more` options are applied after the defaults, so they override them. The cancel
        // test, for example, raises br-x and br-y and lengthens the delay this way.
        for (const auto& [option, value] : more)
            device.SetOption(option, value);
    };
    return twain;
}

// This collects the texts of the visible message boxes that are children of `window`; a box with
// another parent is not seen.
QStringList MessagesShown(QWidget& window) {
    QStringList texts;
    for (auto* box : window.findChildren<QMessageBox*>())
        if (box->isVisible()) texts << box->text();
    return texts;
}

} // namespace

// Each test builds its own window or wizard and its own acquisition, so only `available_` is
// shared between tests.
class ScannerTest : public QObject {
    Q_OBJECT

    bool available_ = false;

private slots:
    void initTestCase() {
        // The test backend is selected before any library is opened, so that the sources below
        // come from the scanner library's test driver.
        test::UseTestBackend();
        // Opening the library throws EScannerNotInstalledError when it cannot be loaded. In that
        // case `available_` stays false.
        try {
            TSaneLibrary library;
            // The scanner counts as available only if a source named "test:0" is listed.
            for (const TScanSource& source : library.Sources())
                available_ = available_ || source.Name == "test:0";
        } catch (const EScannerNotInstalledError&) {
        }
    }
    // This runs before every test: without the test scanner, every test but
    // MissingLibraryIsReported is skipped.
    void init() {
        const bool needsLibrary =
            qstrcmp(QTest::currentTestFunction(), "MissingLibraryIsReported") != 0;
        if (needsLibrary && !available_)
            QSKIP("The scanner library or its test driver is not installed here");
    }

    // This checks the dialog's columns: 0 is the vendor, 1 the model and 2 the device name.
    void SourceSelectListsTheScanners() {
        TSaneLibrary library;
        TSourceSelectDialog select(library.Sources());
        QTreeWidget& list = *select.SourceList();
        const auto rows = list.findItems(QStringLiteral("test:1"), Qt::MatchExactly, 2);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first()->text(0), QStringLiteral("Noname"));
        QCOMPARE(rows.first()->text(1), QStringLiteral("frontend-tester"));
        QVERIFY(select.SelectButton()->isEnabled());
        QVERIFY(!select.Chosen().empty()); // the first is preselected
        list.setCurrentItem(rows.first());
        QCOMPARE(select.Chosen(), std::string("test:1"));

        // With an empty source list there is no row, Select is disabled and Chosen returns an
        // empty string.
        TSourceSelectDialog none({});
        QCOMPARE(none.SourceList()->topLevelItemCount(), 0);
        QVERIFY(!none.SelectButton()->isEnabled());
        QCOMPARE(none.Chosen(), std::string());
    }

    // The fixture's document starts as a 40-pixel-wide picture, and the scan must replace it.
    void AcquireReplacesThePictureWithAnUndoCopy() {
        test::TWindowFixture w;
        const TBitmap32 before = w.document->Bitmap;
        const QString fileName = w.document->FileName;
        QCOMPARE(before.Width(), 40);
        bool answered = false;
        AnswerSourceSelect(QStringLiteral("test:0"), &answered);
        // The acquisition is expected to give a false result after a successful scan.
        QVERIFY(!AcquireFromTwain(*w.window, *w.document, TestScanner("Color", "Solid white")));
        QVERIFY(answered);
        QCOMPARE(w.document->Bitmap.Width(), 200);
        QCOMPARE(w.document->Bitmap.Height(), 300);
        // The far corner (199, 299) is checked to show the whole 200 × 300 frame arrived white.
        QCOMPARE(w.document->Bitmap.Pixel(199, 299), Color32(255, 255, 255));
        // The previous picture becomes the undo copy, while the file name is left as it was.
        QVERIFY(w.document->UndoBitmap == before);
        QCOMPARE(w.document->FileName, fileName);
        // The view shows the scan.
        QCOMPARE(w.Frame().ImageLayer()->Bitmap().Width(), 200);
    }

    void MenuItemRunsTheAcquisitionAndCancellingTheSelectionChangesNothing() {
        test::TWindowFixture w;
        // The Acquire item exists but stays disabled until InstallScanner connects it to the
        // window and document.
        QAction* item = w.window->Item(TMenuCommand::Acquire);
        QVERIFY(item);
        QVERIFY(!item->isEnabled());
        InstallScanner(*w.window, *w.document);
        QVERIFY(item->isEnabled());
        const TBitmap32 before = w.document->Bitmap;
        bool answered = false;
        // An empty name makes the selection be cancelled, so no scan settings are answered.
        AnswerSourceSelect(QString(), &answered);
        item->trigger();
        QVERIFY(answered);
        QVERIFY(w.document->Bitmap == before);
        // A cancelled selection leaves no undo copy and shows no message box.
        QVERIFY(w.document->UndoBitmap.Empty());
        QVERIFY(MessagesShown(*w.window).isEmpty());
    }

    // At 254 dpi, 80 × 100 mm is 800 × 1000 pixels.
    void CancelDuringTheScanStopsItAndKeepsThePicture() {
        test::TWindowFixture w;
        const TBitmap32 before = w.document->Bitmap;
        // 800 x 1000 pixels sent with a pause of 0.2 s after each buffer: over seven
        // seconds unless cancelled.
        const TScannerAcquisition slow = TestScanner("Color", "Solid white",
                                                     {{"br-x", "80"},
                                                      {"br-y", "100"},
                                                      {"read-delay", "yes"},
                                                      {"read-delay-duration", "200000"}});
        // The default settings answer accepts the slow scanner's options as they are.
        AnswerSourceSelect(QStringLiteral("test:0"));
        bool cancelled = false;
        QTimer cancel;
        // This polls until the progress dialog shows "Scanning...", that is, until data is
        // actually being read and not just while the device is opened.
        connect(&cancel, &QTimer::timeout, this, [&] {
            auto* progress = w.window->findChild<TScanProgressDialog*>();
            if (!progress || !progress->isVisible() ||
                progress->MessageLabel()->text() != QStringLiteral("Scanning..."))
                return;
            // qWait keeps processing events during the 200 ms, so the progress dialog stays live
            // while the scan gets under way.
            QTest::qWait(200); // into the scan, with the window live
            progress->CancelButton()->click();
            cancelled = true;
            // The timer stops after the first cancel, so Cancel is clicked only once.
            cancel.stop();
        });
        cancel.start(20);
        QElapsedTimer clock;
        clock.start();
        // This returns once the cancelled scan has stopped.
        AcquireFromTwain(*w.window, *w.document, slow);
        QVERIFY(cancelled);
        // Under five seconds is well short of the seven-plus seconds the full scan would take, so
        // the reader really stopped early.
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        // A cancelled scan keeps the old picture and makes no undo copy.
        QVERIFY(w.document->Bitmap == before);
        QVERIFY(w.document->UndoBitmap.Empty());
    }

    void ScanShowsTheLinesReceivedAgainstTheHeight() {
        test::TWindowFixture w;
        AnswerSourceSelect(QStringLiteral("test:0"));
        QStringList seen;
        int barMaximum = -1;
        QTimer watch;
        // Each distinct label text is recorded in order. Repeats of the same text between updates
        // are dropped, which is what allows the strict increase checked below.
        connect(&watch, &QTimer::timeout, this, [&] {
            auto* progress = w.window->findChild<TScanProgressDialog*>();
            if (!progress || !progress->LinesLabel()->isVisible()) return;
            const QString text = progress->LinesLabel()->text();
            if (seen.isEmpty() || seen.last() != text) seen << text;
            barMaximum = progress->LinesBar()->maximum();
        });
        watch.start(5);
        AcquireFromTwain(*w.window, *w.document, TestScanner("Color", "Solid white"));
        watch.stop();
        QCOMPARE(w.document->Bitmap.Height(), 300);
        QVERIFY2(!seen.isEmpty(), "no lines were shown");
        // The bar's maximum is the frame height, 300 lines.
        QCOMPARE(barMaximum, 300);
        // Every text must read "N of 300 lines", with N strictly increasing and never above 300.
        int previous = 0;
        for (const QString& text : seen) {
            const QRegularExpressionMatch m =
                QRegularExpression(QStringLiteral("^(\\d+) of 300 lines$")).match(text);
            QVERIFY2(m.hasMatch(), qPrintable(text));
            const int lines = m.captured(1).toInt();
            QVERIFY2(lines > previous && lines <= 300, qPrintable(text));
            previous = lines;
        }
    }

    // PlainScanner sets no resolution, area or mode, so the dialog shows the test device's own
    // values and ranges.
    void ScanSettingsOfferTheScannersRangesAndAreRememberedPerScanner() {
        test::TWindowFixture w;
        const TScannerAcquisition twain = PlainScanner();
        bool shown = false;
        AnswerSourceSelect(QStringLiteral("test:0"), nullptr, [&](TScanSettingsDialog& d) {
            shown = true;
            auto* resolution = qobject_cast<QDoubleSpinBox*>(d.Control("resolution"));
            auto* right = qobject_cast<QDoubleSpinBox*>(d.Control("br-x"));
            auto* bottom = qobject_cast<QDoubleSpinBox*>(d.Control("br-y"));
            auto* mode = qobject_cast<QComboBox*>(d.Control("mode"));
            QVERIFY(resolution && right && bottom && mode && d.Control("tl-x") &&
                    d.Control("tl-y"));
            // The test scanner's ranges and units; its own resolution lies below its
            // range and starts at the lowest it takes.
            QCOMPARE(resolution->minimum(), 1.0);
            QCOMPARE(resolution->maximum(), 1200.0);
            QCOMPARE(resolution->suffix(), QStringLiteral(" dpi"));
            // Resolution 1 is the lowest the range allows, which is where the dialog starts it.
            QCOMPARE(resolution->value(), 1.0);
            QCOMPARE(right->maximum(), 200.0);
            QCOMPARE(right->suffix(), QStringLiteral(" mm"));
            QCOMPARE(right->value(), 80.0);
            QCOMPARE(mode->count(), 2);
            QCOMPARE(mode->itemText(1), QStringLiteral("Color"));
            QCOMPARE(mode->currentText(), QStringLiteral("Gray"));
            // 40 x 20 mm at 127 dpi: 200 x 100 pixels.
            const std::pair<QDoubleSpinBox*, const char*> typed[] = {
                {resolution, "127"}, {right, "40"}, {bottom, "20"}};
            for (const auto& [spin, text] : typed) {
                // Selecting all first makes the typed text replace the spin box's value rather
                // than append to it.
                spin->selectAll();
                QTest::keyClicks(spin, QString::fromLatin1(text));
            }
            // Index 1 is "Color", as checked above.
            mode->setCurrentIndex(1);
            d.ScanButton()->click();
        });
        AcquireFromTwain(*w.window, *w.document, twain);
        QVERIFY(shown);
        QCOMPARE(w.document->Bitmap.Width(), 200);
        QCOMPARE(w.document->Bitmap.Height(), 100);
        // Settings are stored per scanner, in a section named after the chosen device, and as
        // strings.
        const QString section = QStringLiteral("Scanner\\test:0");
        QCOMPARE(twain.Settings.ReadString(section, QStringLiteral("resolution"), {}),
                 QStringLiteral("127"));
        QCOMPARE(twain.Settings.ReadString(section, QStringLiteral("mode"), {}),
                 QStringLiteral("Color"));

        // The next scan with that scanner starts on what was chosen and scans it.
        shown = false;
        AnswerSourceSelect(QStringLiteral("test:0"), nullptr, [&](TScanSettingsDialog& d) {
            shown = true;
            QCOMPARE(qobject_cast<QDoubleSpinBox*>(d.Control("resolution"))->value(), 127.0);
            QCOMPARE(qobject_cast<QDoubleSpinBox*>(d.Control("br-x"))->value(), 40.0);
            QCOMPARE(qobject_cast<QComboBox*>(d.Control("mode"))->currentText(),
                     QStringLiteral("Color"));
            d.ScanButton()->click();
        });
        // The document is shrunk to 5 × 5 so that a 200 × 100 result can only come from this
        // second scan.
        w.document->Bitmap = TBitmap32(5, 5);
        AcquireFromTwain(*w.window, *w.document, twain);
        QVERIFY(shown);
        QCOMPARE(w.document->Bitmap.Width(), 200);
        QCOMPARE(w.document->Bitmap.Height(), 100);

        // Another scanner starts on its own values; cancelling scans nothing.
        shown = false;
        // test:1 starts on resolution 1 and br-x 80, so the values chosen for test:0 are not
        // carried over. Cancelling the settings leaves the bitmap unchanged.
        AnswerSourceSelect(QStringLiteral("test:1"), nullptr, [&](TScanSettingsDialog& d) {
            shown = true;
            QCOMPARE(qobject_cast<QDoubleSpinBox*>(d.Control("resolution"))->value(), 1.0);
            QCOMPARE(qobject_cast<QDoubleSpinBox*>(d.Control("br-x"))->value(), 80.0);
            d.CancelButton()->click();
        });
        const TBitmap32 before = w.document->Bitmap;
        AcquireFromTwain(*w.window, *w.document, twain);
        QVERIFY(shown);
        QVERIFY(w.document->Bitmap == before);
    }

    void RememberedSettingsBeyondTheScannersRangesAreClamped() {
        test::TWindowFixture w;
        TScannerAcquisition twain = PlainScanner();
        const QString section = QStringLiteral("Scanner\\test:0");
        // Each stored value is out of range or unusable: resolution above 1200, br-x above 200, a
        // negative tl-y, a mode the device lacks, and a br-y that is not a number.
        const std::pair<const char*, const char*> remembered[] = {{"resolution", "99999"},
                                                                  {"br-x", "500"},
                                                                  {"tl-y", "-3"},
                                                                  {"mode", "Sepia"},
                                                                  {"br-y", "many"}};
        for (const auto& [name, value] : remembered)
            twain.Settings.WriteString(section, QString::fromLatin1(name),
                                       QString::fromLatin1(value));
        bool shown = false;
        AnswerSourceSelect(QStringLiteral("test:0"), nullptr, [&](TScanSettingsDialog& d) {
            shown = true;
            // The expected values show resolution clamped to 1200, br-x to 200 and tl-y to 0. The
            // unknown mode falls back to Gray, the unreadable br-y gives 100, and tl-x, never
            // written, is 0.
            const TScanSettings expected = {{"mode", "Gray"}, {"tl-x", "0"},
                                            {"tl-y", "0"},    {"br-x", "200"},
                                            {"br-y", "100"},  {"resolution", "1200"}};
            QCOMPARE(d.Values(), expected);
            QCOMPARE(qobject_cast<QDoubleSpinBox*>(d.Control("resolution"))->value(), 1200.0);
            QCOMPARE(qobject_cast<QDoubleSpinBox*>(d.Control("br-x"))->value(), 200.0);
            QCOMPARE(qobject_cast<QComboBox*>(d.Control("mode"))->currentText(),
                     QStringLiteral("Gray"));
            d.CancelButton()->click();
        });
        const TBitmap32 before = w.document->Bitmap;
        AcquireFromTwain(*w.window, *w.document, twain);
        QVERIFY(shown);
        QVERIFY(w.document->Bitmap == before);
        QVERIFY(w.document->UndoBitmap.Empty());
    }

    // This is the one test that runs without the scanner library (see init).
    void MissingLibraryIsReported() {
        test::TWindowFixture w;
        const TBitmap32 before = w.document->Bitmap;
        TScannerAcquisition missing;
        missing.LibraryName = "libvz-no-such-scanner-library.so.1";
        bool asked = false;
        // The source selection is replaced only to record whether it was reached; it must not be
        // when the library fails to load.
        missing.SelectSource = [&](const std::vector<TScanSource>&, QWidget*) {
            asked = true;
            return std::string("test:0");
        };
        AcquireFromTwain(*w.window, *w.document, missing);
        QVERIFY(!asked);
        // Exactly one visible message box is expected, saying "Twain is not installed."
        QCOMPARE(MessagesShown(*w.window), QStringList{QStringLiteral("Twain is not installed.")});
        QVERIFY(w.document->Bitmap == before);
    }

    // Setting an option the device lacks throws EScannerError out of AcquireFromTwain, with the
    // option's name in its message.
    void ScannerErrorStopsTheAcquisitionWithItsMessage() {
        test::TWindowFixture w;
        const TBitmap32 before = w.document->Bitmap;
        AnswerSourceSelect(QStringLiteral("test:0"));
        try {
            AcquireFromTwain(*w.window, *w.document,
                             TestScanner("Gray", "Solid black", {{"no-such-option", "1"}}));
            // Reaching this line means no error was thrown, which fails the test.
            QFAIL("no error");
        } catch (const EScannerError& e) {
            QVERIFY2(QString(e.what()).contains(QStringLiteral("has no option \"no-such-option\"")),
                     e.what());
        }
        // After the error, the document keeps its picture and has no undo copy.
        QVERIFY(w.document->Bitmap == before);
        QVERIFY(w.document->UndoBitmap.Empty());
    }

    void TuningWizardTakesTheScanAsItsSource() {
        TTuningWizard wizard;
        // The wizard starts on a 40 × 30 red image, so a 200-pixel-wide source can only come from
        // the scan.
        wizard.InitFromImage(TBitmap32(40, 30, Color32(255, 0, 0)));
        QStringList messages;
        // Both message hooks collect into one list, so either kind of report fails the empty check
        // below.
        wizard.ShowMessage = [&](const QString& m) { messages << m; };
        wizard.ShowError = [&](const QString& m) { messages << m; };
        InstallWizardScanner(wizard, TestScanner("Gray", "Grid"));
        AnswerSourceSelect(QStringLiteral("test:0"));
        wizard.AcquireButton()->click();
        QCOMPARE(messages, QStringList());
        QCOMPARE(wizard.Source().Width(), 200);
        // The two pixels are taken from the test driver's Grid picture: black at (150, 50) and
        // white at (50, 50).
        QCOMPARE(wizard.Source().Pixel(150, 50), Color32(0, 0, 0));
        QCOMPARE(wizard.Source().Pixel(50, 50), Color32(255, 255, 255));
        // After a scan the wizard's result is the same as its new source.
        QVERIFY(wizard.Result() == wizard.Source());

        TScannerAcquisition missing;
        missing.LibraryName = "libvz-no-such-scanner-library.so.1";
        // Installing a second scanner replaces the first one on the wizard's Acquire button.
        InstallWizardScanner(wizard, missing);
        wizard.AcquireButton()->click();
        QCOMPARE(messages, QStringList{QStringLiteral("Twain is not installed.")});
        // The failed acquisition keeps the earlier 200-pixel-wide source.
        QCOMPARE(wizard.Source().Width(), 200);
    }
};

// QTEST_MAIN supplies the `main` function and the QApplication that the widgets need. The moc
// include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(ScannerTest)
#include "ScannerTest.moc"
