// The scanner acquisition in the program's windows, on the scanner library's test
// driver: the source selection, the main window's "Acquire (&TWAIN)", cancelling,
// the missing library, and the Tuning Wizard's scanner source.

#include "app/view/BitmapLayer.h"
#include "features/scanner/InstallScanner.h"
#include "features/scanner/ScanProgressDialog.h"
#include "features/scanner/ScannerAcquisition.h"
#include "features/scanner/SourceSelectDialog.h"
#include "features/tuning_wizard/TuningWizard.h"
#include "features/tuning_wizard/WizardScannerSource.h"
#include "platform/scanner/SaneDevice.h"
#include "platform/scanner/ScannerErrors.h"
#include "ui/app/window/WindowFixture.h"
#include "unit/platform/scanner/TestBackend.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

using namespace vz;

namespace {

// Answers the next source selection that opens: chooses the row of `name`, or
// cancels when `name` is empty. `seen` is set once it was answered.
void AnswerSourceSelect(const QString& name, bool* seen = nullptr) {
    auto* timer = new QTimer(qApp);
    auto* tries = new int(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, tries, name, seen] {
        TSourceSelectDialog* select = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* s = qobject_cast<TSourceSelectDialog*>(w); s && s->isVisible()) select = s;
        if (!select) {
            if (++*tries < 500) return; // ten seconds
        } else if (name.isEmpty()) {
            select->CancelButton()->click();
        } else {
            const auto rows = select->SourceList()->findItems(name, Qt::MatchExactly, 2);
            if (!rows.isEmpty()) select->SourceList()->setCurrentItem(rows.first());
            select->SelectButton()->click();
        }
        if (select && seen) *seen = true;
        timer->stop();
        timer->deleteLater();
        delete tries;
    });
    timer->start(20);
}

// A scanner set to scan 20 x 30 mm at 254 dpi (200 x 300 pixels) of `picture`. The
// test driver pauses after each piece of data, so that its reader thread, which it
// stops asynchronously at the end of a frame or a cancelled scan, is stopped while
// it sleeps and not while it holds the memory allocator's lock (which hangs).
TScannerAcquisition TestScanner(const std::string& mode, const std::string& picture,
                                std::vector<std::pair<std::string, std::string>> more = {}) {
    TScannerAcquisition twain;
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
        for (const auto& [option, value] : more)
            device.SetOption(option, value);
    };
    return twain;
}

QStringList MessagesShown(QWidget& window) {
    QStringList texts;
    for (auto* box : window.findChildren<QMessageBox*>())
        if (box->isVisible()) texts << box->text();
    return texts;
}

} // namespace

class ScannerTest : public QObject {
    Q_OBJECT

    bool available_ = false;

private slots:
    void initTestCase() {
        test::UseTestBackend();
        try {
            TSaneLibrary library;
            for (const TScanSource& source : library.Sources())
                available_ = available_ || source.Name == "test:0";
        } catch (const EScannerNotInstalledError&) {
        }
    }
    void init() {
        const bool needsLibrary =
            qstrcmp(QTest::currentTestFunction(), "MissingLibraryIsReported") != 0;
        if (needsLibrary && !available_)
            QSKIP("The scanner library or its test driver is not installed here");
    }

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

        TSourceSelectDialog none({});
        QCOMPARE(none.SourceList()->topLevelItemCount(), 0);
        QVERIFY(!none.SelectButton()->isEnabled());
        QCOMPARE(none.Chosen(), std::string());
    }

    void AcquireReplacesThePictureWithAnUndoCopy() {
        test::TWindowFixture w;
        const TBitmap32 before = w.document->Bitmap;
        const QString fileName = w.document->FileName;
        QCOMPARE(before.Width(), 40);
        bool answered = false;
        AnswerSourceSelect(QStringLiteral("test:0"), &answered);
        QVERIFY(!AcquireFromTwain(*w.window, *w.document, TestScanner("Color", "Solid white")));
        QVERIFY(answered);
        QCOMPARE(w.document->Bitmap.Width(), 200);
        QCOMPARE(w.document->Bitmap.Height(), 300);
        QCOMPARE(w.document->Bitmap.Pixel(199, 299), Color32(255, 255, 255));
        QVERIFY(w.document->UndoBitmap == before);
        QCOMPARE(w.document->FileName, fileName);
        // The view shows the scan.
        QCOMPARE(w.Frame().ImageLayer()->Bitmap().Width(), 200);
    }

    void MenuItemRunsTheAcquisitionAndCancellingTheSelectionChangesNothing() {
        test::TWindowFixture w;
        QAction* item = w.window->Item(TMenuCommand::Acquire);
        QVERIFY(item);
        QVERIFY(!item->isEnabled());
        InstallScanner(*w.window, *w.document);
        QVERIFY(item->isEnabled());
        const TBitmap32 before = w.document->Bitmap;
        bool answered = false;
        AnswerSourceSelect(QString(), &answered);
        item->trigger();
        QVERIFY(answered);
        QVERIFY(w.document->Bitmap == before);
        QVERIFY(w.document->UndoBitmap.Empty());
        QVERIFY(MessagesShown(*w.window).isEmpty());
    }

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
        AnswerSourceSelect(QStringLiteral("test:0"));
        bool cancelled = false;
        QTimer cancel;
        connect(&cancel, &QTimer::timeout, this, [&] {
            auto* progress = w.window->findChild<TScanProgressDialog*>();
            if (!progress || !progress->isVisible() ||
                progress->MessageLabel()->text() != QStringLiteral("Scanning..."))
                return;
            QTest::qWait(200); // into the scan, with the window live
            progress->CancelButton()->click();
            cancelled = true;
            cancel.stop();
        });
        cancel.start(20);
        QElapsedTimer clock;
        clock.start();
        AcquireFromTwain(*w.window, *w.document, slow);
        QVERIFY(cancelled);
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(w.document->Bitmap == before);
        QVERIFY(w.document->UndoBitmap.Empty());
    }

    void ScanShowsTheLinesReceivedAgainstTheHeight() {
        test::TWindowFixture w;
        AnswerSourceSelect(QStringLiteral("test:0"));
        QStringList seen;
        int barMaximum = -1;
        QTimer watch;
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
        QCOMPARE(barMaximum, 300);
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

    void MissingLibraryIsReported() {
        test::TWindowFixture w;
        const TBitmap32 before = w.document->Bitmap;
        TScannerAcquisition missing;
        missing.LibraryName = "libvz-no-such-scanner-library.so.1";
        bool asked = false;
        missing.SelectSource = [&](const std::vector<TScanSource>&, QWidget*) {
            asked = true;
            return std::string("test:0");
        };
        AcquireFromTwain(*w.window, *w.document, missing);
        QVERIFY(!asked);
        QCOMPARE(MessagesShown(*w.window), QStringList{QStringLiteral("Twain is not installed.")});
        QVERIFY(w.document->Bitmap == before);
    }

    void ScannerErrorStopsTheAcquisitionWithItsMessage() {
        test::TWindowFixture w;
        const TBitmap32 before = w.document->Bitmap;
        AnswerSourceSelect(QStringLiteral("test:0"));
        try {
            AcquireFromTwain(*w.window, *w.document,
                             TestScanner("Gray", "Solid black", {{"no-such-option", "1"}}));
            QFAIL("no error");
        } catch (const EScannerError& e) {
            QVERIFY2(QString(e.what()).contains(QStringLiteral("has no option \"no-such-option\"")),
                     e.what());
        }
        QVERIFY(w.document->Bitmap == before);
        QVERIFY(w.document->UndoBitmap.Empty());
    }

    void TuningWizardTakesTheScanAsItsSource() {
        TTuningWizard wizard;
        wizard.InitFromImage(TBitmap32(40, 30, Color32(255, 0, 0)));
        QStringList messages;
        wizard.ShowMessage = [&](const QString& m) { messages << m; };
        wizard.ShowError = [&](const QString& m) { messages << m; };
        InstallWizardScanner(wizard, TestScanner("Gray", "Grid"));
        AnswerSourceSelect(QStringLiteral("test:0"));
        wizard.AcquireButton()->click();
        QCOMPARE(messages, QStringList());
        QCOMPARE(wizard.Source().Width(), 200);
        QCOMPARE(wizard.Source().Pixel(150, 50), Color32(0, 0, 0));
        QCOMPARE(wizard.Source().Pixel(50, 50), Color32(255, 255, 255));
        QVERIFY(wizard.Result() == wizard.Source());

        TScannerAcquisition missing;
        missing.LibraryName = "libvz-no-such-scanner-library.so.1";
        InstallWizardScanner(wizard, missing);
        wizard.AcquireButton()->click();
        QCOMPARE(messages, QStringList{QStringLiteral("Twain is not installed.")});
        QCOMPARE(wizard.Source().Width(), 200);
    }
};

QTEST_MAIN(ScannerTest)
#include "ScannerTest.moc"
