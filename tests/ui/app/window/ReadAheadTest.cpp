/*
 * Tests the image loader's read-ahead and previews with Qt Test. It checks which neighbouring
 * pictures the loader decodes and keeps within a byte budget, how it drops decodes when the list
 * changes, and when it emits a scaled preview before the full picture. It also checks how the
 * viewer frame drives the loader while stepping through a folder. Results arrive through signals,
 * so most checks first call Settled, which processes events until nothing is decoding, and only
 * then read Kept(). The window tests expect the fixture's folder to already hold a.png, B.png and
 * c.png.
 */
#include "ui/app/window/WindowFixture.h"

#include "app/view/BitmapLayer.h"
#include "app/view/ImageView.h"
#include "app/window/ImageLoader.h"
#include "settings/Settings.h"
#include "settings/SettingsTable.h"
#include "support/Bytes.h"
#include "support/IccProfiles.h"
#include "support/JpegMaker.h"

#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

using namespace vz;
using namespace vz::test;

namespace {

// Left half red, right half blue, as stored in the file.
std::uint8_t HalvesSample(int width, int x, int component) {
    // Integer halving: for width 2000, columns 0..999 are left. For an odd width such as 5, the
    // middle column (x = 2) falls on the right.
    const bool left = x < width / 2;
    // Component 0 is red and 2 is blue under TJpegColours::Rgb. Green is always 0, so each half is
    // a pure colour.
    if (component == 0) return left ? 255 : 0;
    if (component == 2) return left ? 0 : 255;
    return 0;
}

// Builds an RGB JPEG at quality 90 with the red/blue halves. The EXIF string goes into an APP1
// (0xE1) marker and the ICC profile is embedded, each only when non-empty, so the defaults give a
// plain JPEG.
void WriteJpeg(const QString& path, int width, int height, const std::string& exif = {},
               const std::vector<std::uint8_t>& profile = {}) {
    TJpegMaker maker;
    maker.Size(width, height)
        .Colours(TJpegColours::Rgb)
        .Quality(90)
        .Sample([width](int x, int, int c) { return HalvesSample(width, x, c); });
    if (!exif.empty()) maker.Marker(0xE1, exif);
    if (!profile.empty()) maker.IccProfile(profile);
    WriteBytes(path.toStdString(), maker.Make());
}

// Waits until the loader has nothing running.
bool Settled(const TImageLoader& loader) {
    // qWaitFor processes events while polling, which lets the loader's queued signals reach the
    // tests' lambdas. It returns false after 10 s, which is why callers wrap it in QVERIFY.
    return QTest::qWaitFor([&] { return !loader.Decoding(); }, 10000);
}

} // namespace

class TReadAheadTest : public QObject {
    Q_OBJECT

private:
    // Lives as long as the test object, so pictures written by one slot or data row stay for later
    // ones. initTestCase also makes it the home folder.
    QTemporaryDir dir_;
    QString Path(const QString& name) const { return dir_.path() + "/" + name; }
    // Six 300 x 200 pictures p1.png .. p6.png.
    QStringList Pictures() {
        QStringList files;
        for (int i = 1; i <= 6; ++i) {
            files << Path(QStringLiteral("p%1.png").arg(i));
            // Only missing files are written, so each data row of the budget test reuses the same
            // six pictures. Colours step with i, e.g. i = 6 gives red 240, blue 15.
            if (!QFile::exists(files.last()))
                WritePicture(files.last(), 300, 200, qRgb(40 * i, 0, 255 - 40 * i));
        }
        return files;
    }

private slots:
    // Runs once before every other slot, so all tests see the temporary folder as home.
    void initTestCase() { UseHome(dir_.path()); }

    // The budget is a multiple of one picture's decoded size. At 2.5 only two whole pictures fit.
    // At 0.01 none fits, yet the nearest is still expected to be kept.
    void budgetKeepsTheNearestThatFit_data() {
        QTest::addColumn<double>("pictures"); // the budget in pictures' worth
        QTest::addColumn<int>("kept");
        QTest::newRow("room for all") << 100.0 << 5;
        QTest::newRow("room for two and a half") << 2.5 << 2;
        QTest::newRow("room for none keeps the nearest") << 0.01 << 1;
    }
    void budgetKeepsTheNearestThatFit() {
        QFETCH(double, pictures);
        QFETCH(int, kept);
        const QStringList files = Pictures();
        // All six pictures are 300 x 200 and written the same way, so one file's decoded size
        // stands for each of them.
        const qint64 one = TImageLoader::DecodedBytes(TImageLoader::LoadFile(files[0], {}));
        QVERIFY(one > 0);
        TImageLoader loader;
        loader.SetBudget(qint64(double(one) * pictures));
        const QStringList ahead = files.mid(1); // p2 .. p6, nearest first
        loader.ReadAhead(ahead);
        QVERIFY(Settled(loader));
        // Kept() is in nearness order, so the expected result is a prefix of the request: with
        // kept = 2, p2 and p3.
        QCOMPARE(loader.Kept(), ahead.mid(0, kept));
        // Skipped when kept is 1, because the 0.01 row keeps one picture that by itself exceeds
        // the budget.
        if (kept > 1) QVERIFY(loader.KeptBytes() <= loader.Budget());

        // A kept picture is what a direct load gives.
        QStringList delivered;
        TImageLoader::TResult result;
        connect(&loader, &TImageLoader::Loaded, this, [&](const TImageLoader::TResult& r) {
            delivered << r->File.FileName;
            result = r;
        });
        // Counts real decodes. A count of zero after Load shows the picture came from the kept
        // set.
        QSignalSpy decodes(&loader, &TImageLoader::DecodeFinished);
        loader.Load(ahead[0]);
        QTRY_COMPARE(delivered, QStringList{ahead[0]});
        QCOMPARE(decodes.count(), 0); // answered from what was kept
        // Decodes the same file directly and outside the loader, so bitmap, depth label and
        // modification time can be compared field by field.
        const TDecodedFile direct = TDocument::DecodeFile(ahead[0]);
        QVERIFY(result->File.Bitmap == direct.Bitmap);
        QCOMPARE(result->File.DepthLabel, direct.DepthLabel);
        QCOMPARE(result->File.Times.ModifiedTime, direct.Times.ModifiedTime);
    }

    void steppedPastDecodesAreAbandoned() {
        // Large enough that a decode takes a while: the list changes under it.
        QStringList files;
        for (int i = 1; i <= 5; ++i) {
            files << Path(QStringLiteral("big%1.jpg").arg(i));
            WriteJpeg(files.last(), 2000, 1500);
        }
        TImageLoader loader;
        QStringList finished;
        connect(&loader, &TImageLoader::DecodeFinished, this,
                [&](const QString& name) { finished << name; });
        loader.ReadAhead(files);
        // The first file is already being read right after ReadAhead returns, so the empty list
        // below has a decode in flight to abandon.
        QVERIFY(loader.ReadingAhead(files[0]));
        // The user went elsewhere: nothing of the old list is read or kept.
        loader.ReadAhead({});
        QVERIFY(Settled(loader));
        // The extra wait gives a late DecodeFinished a chance to arrive before counting. At most
        // the one decode already running may finish.
        QTest::qWait(50);
        QVERIFY(finished.size() <= 1);
        QVERIFY(loader.Kept().isEmpty());

        // A Load supersedes the waiting one: only the latest is shown.
        QStringList delivered;
        connect(&loader, &TImageLoader::Loaded, this,
                [&](const TImageLoader::TResult& r) { delivered << r->File.FileName; });
        // Issued back to back, so the second Load comes before the first can deliver. Only
        // files[2] may reach Loaded.
        loader.Load(files[1]);
        loader.Load(files[2]);
        QVERIFY(Settled(loader));
        QTest::qWait(50);
        QCOMPARE(delivered, QStringList{files[2]});
    }

    void anotherFolderDropsWhatWasKept() {
        const QStringList files = Pictures();
        const QString other = Path("other/");
        QDir().mkpath(other);
        WritePicture(other + "x.png", 30, 20, qRgb(1, 2, 3));
        TImageLoader loader;
        loader.ReadAhead(files);
        QVERIFY(Settled(loader));
        // With the default budget all six small pictures are kept, in the order given.
        QCOMPARE(loader.Kept(), files);
        loader.ReadAhead({other + "x.png"});
        // Switching folders clears the kept set at once, before any new decode has run.
        QCOMPARE(loader.Kept(), QStringList());
        QVERIFY(Settled(loader));
        QCOMPARE(loader.Kept(), QStringList{other + "x.png"});
        // Cancel also empties what was kept, not only pending work.
        loader.Cancel();
        QCOMPARE(loader.Kept(), QStringList());
    }

    void previewIsUprightInItsColoursBeforeTheFullPicture() {
        const std::vector<std::uint8_t> profile = AdobeRgbProfile();
        const QString file = Path("turned.jpg");
        // Stored 4000 x 2000 with EXIF orientation 6 and an Adobe RGB profile. The preview must
        // therefore be rotated and carry that profile.
        WriteJpeg(file, 4000, 2000, ExifOrientation(6), profile);
        TImageLoader loader;
        QStringList order;
        TImageLoader::TPreview preview;
        TImageLoader::TResult full;
        connect(&loader, &TImageLoader::PreviewReady, this, [&](const TImageLoader::TPreview& p) {
            order << "preview";
            preview = p;
        });
        connect(&loader, &TImageLoader::Loaded, this, [&](const TImageLoader::TResult& r) {
            order << "full";
            full = r;
        });
        // Auto zoom in a 250 x 250 view is the case that yields a preview.
        loader.Load(file, {kAutoZoom, QSize(250, 250)});
        QTRY_VERIFY_WITH_TIMEOUT(full, 10000);
        QVERIFY(Settled(loader));
        QCOMPARE(order, (QStringList{"preview", "full"}));
        // Stored 4000 x 2000 and turned a quarter: 2000 x 4000, the preview an eighth.
        QCOMPARE(preview->FileName, file);
        QCOMPARE(QSize(preview->Width, preview->Height), QSize(2000, 4000));
        // Traced: 2000 / 8 = 250 and 4000 / 8 = 500.
        QCOMPARE(QSize(preview->Bitmap.Width(), preview->Bitmap.Height()), QSize(250, 500));
        QCOMPARE(preview->IccProfile, profile);
        // The stored left half (red) is on top once upright.
        QVERIFY(RedOf(preview->Bitmap.Pixel(125, 100)) > 200);
        QVERIFY(BlueOf(preview->Bitmap.Pixel(125, 400)) > 200);
        QCOMPARE(QSize(full->File.Bitmap.Width(), full->File.Bitmap.Height()), QSize(2000, 4000));

        // At a zoom, or when the view needs the full size, there is no preview.
        order.clear();
        full.reset();
        // A fixed zoom of 20 instead of kAutoZoom: only Loaded is expected.
        loader.Load(file, {20, QSize(250, 250)});
        QTRY_VERIFY_WITH_TIMEOUT(full, 10000);
        QVERIFY(Settled(loader));
        QCOMPARE(order, QStringList{"full"});
        order.clear();
        full.reset();
        // The view is as large as the upright picture, so a scaled preview would gain nothing and
        // none is expected.
        loader.Load(file, {kAutoZoom, QSize(2000, 4000)});
        QTRY_VERIFY_WITH_TIMEOUT(full, 10000);
        QVERIFY(Settled(loader));
        QCOMPARE(order, QStringList{"full"});
    }

    void steppingReadsAheadTheWayTheUserGoes() {
        // Two-digit names keep p01..p12 in order after a.png, B.png and c.png.
        TWindowFixture f("p05.png");
        for (int i = 1; i <= 12; ++i)
            WritePicture(f.Picture(QStringLiteral("p%1.png").arg(i, 2, 10, QLatin1Char('0'))), 30,
                         20, qRgb(10 * i, 0, 0));
        // Restarting opens the window with the twelve new files already in its folder.
        f.Stop();
        f.Start("p05.png");
        TViewerFrame& frame = f.Frame();
        TImageLoader& loader = frame.Loader();
        QTRY_VERIFY(f.document->FileList.Listed());
        frame.RunAction(acNextImage);
        QVERIFY(f.WaitForPicture("p06.png"));
        // Forward from p06: p07..p12 is six, then a.png and B.png make eight, and p05 is the one
        // behind.
        QVERIFY(Settled(loader));
        // Forward eight (wrapping to the start of the folder) and one behind.
        QCOMPARE(Names(loader.Kept()),
                 (QStringList{"p07.png", "p08.png", "p09.png", "p10.png", "p11.png", "p12.png",
                              "a.png", "B.png", "p05.png"}));
        frame.RunAction(acPreviousImage);
        QVERIFY(f.WaitForPicture("p05.png"));
        QVERIFY(Settled(loader));
        // Going backward the order reverses: eight back from p05 (p04..p01, c, B, a, p12) and p06
        // as the one ahead.
        QCOMPARE(Names(loader.Kept()),
                 (QStringList{"p04.png", "p03.png", "p02.png", "p01.png", "c.png", "B.png", "a.png",
                              "p12.png", "p06.png"}));
        // Home: both ways from the first picture.
        frame.StepImage(TViewerFrame::TStep::First);
        QVERIFY(f.WaitForPicture("a.png"));
        QVERIFY(Settled(loader));
        // From the first picture the kept list alternates forward and backward, four each way,
        // with the backward side wrapping to p12.
        QCOMPARE(Names(loader.Kept()), (QStringList{"B.png", "p12.png", "c.png", "p11.png",
                                                    "p01.png", "p10.png", "p02.png", "p09.png"}));

        // Opening a file of another folder drops everything kept from this one.
        const QString other = f.home.path() + "/other/";
        QDir().mkpath(other);
        WritePicture(other + "x1.png", 30, 20, qRgb(1, 2, 3));
        WritePicture(other + "x2.png", 30, 20, qRgb(1, 2, 3));
        f.window->OpenFile(other + "x1.png");
        // Opening a file in another folder empties the kept set at once, before that folder is
        // listed.
        QCOMPARE(loader.Kept(), QStringList());
        QTRY_VERIFY(f.document->FileList.Listed());
        QVERIFY(Settled(loader));
        // After listing, x2.png is the only other picture there, so it alone is read ahead.
        QCOMPARE(loader.Kept(), QStringList{other + "x2.png"});
    }

    void budgetComesFromTheSettings() {
        TWindowFixture f;
        // The default of 512 MB in bytes: 512 << 20 = 536870912.
        QCOMPARE(f.Frame().Loader().Budget(), 512ll << 20);
        f.document->Settings->Write(kViewReadAheadBudgetMB, 3);
        f.Stop();
        // The budget is read from the settings when the window starts, hence the restart after
        // writing 3 MB.
        f.Start("a.png");
        QCOMPARE(f.Frame().Loader().Budget(), 3ll << 20);
    }

    void coldStepShowsAPreviewThenTheFullPicture() {
        TWindowFixture f("B.png");
        TViewerFrame& frame = f.Frame();
        f.document->Zoom = kAutoZoom;
        // A fixed 400 x 300 view with auto zoom: 3200 x 2400 scaled to fit is exactly 400 x 300,
        // an eighth.
        frame.Image->setFixedSize(400, 300);
        f.window->show();
        QTRY_COMPARE(frame.Image->size(), QSize(400, 300));
        // A file that comes while the window is open is listed too.
        const QString big = f.Picture("bz.jpg");
        WriteJpeg(big, 3200, 2400);
        // The file appears while the window is open, so the test waits for the folder listing to
        // pick it up before stepping.
        QTRY_VERIFY_WITH_TIMEOUT(f.document->FileList.Files.contains(big), 5000);
        QVERIFY(Settled(frame.Loader()));
        frame.CancelLoading(); // nothing read ahead: a cold step

        QStringList order;
        QString documentAtPreview, titleAtPreview, sizeAtPreview;
        QSize layerBitmap;
        QRectF layerPlace;
        connect(&frame, &TViewerFrame::PreviewShown, this, [&] {
            order << "preview";
            documentAtPreview = f.document->FileName;
            titleAtPreview = f.window->windowTitle();
            // Captured inside the PreviewShown handler, so these values show the window's state
            // while only the preview is up.
            sizeAtPreview = Control<QLabel>(*f.window, "Resolution").text();
            layerBitmap =
                QSize(frame.ImageLayer()->Bitmap().Width(), frame.ImageLayer()->Bitmap().Height());
            layerPlace = frame.ImageLayer()->Location();
        });
        connect(&frame, &TViewerFrame::PictureShown, this, [&] { order << "full"; });
        frame.RunAction(acNextImage);
        QVERIFY(f.WaitForPicture("bz.jpg"));
        QCOMPARE(order, (QStringList{"preview", "full"}));
        // The document never held the preview; the window named the real file and size.
        QCOMPARE(documentAtPreview, f.Picture("B.png"));
        QVERIFY(titleAtPreview.contains(big));
        QCOMPARE(sizeAtPreview, QStringLiteral("3200 x 2400"));
        QCOMPARE(layerBitmap, QSize(400, 300));
        QCOMPARE(layerPlace, QRectF(0, 0, 400, 300));
        QCOMPARE(f.document->Bitmap.Width(), 3200);
        QVERIFY(!frame.Preview());
        QCOMPARE(Control<QLabel>(*f.window, "Resolution").text(), QStringLiteral("3200 x 2400"));
        QCOMPARE(frame.ImageLayer()->Location(), layerPlace);

        // A command given while only the preview shows works on the full picture.
        frame.StepImage(TViewerFrame::TStep::Previous);
        QVERIFY(f.WaitForPicture("B.png"));
        QVERIFY(Settled(frame.Loader()));
        // Drops the read-ahead made while on B.png, so the next step to bz.jpg is cold again.
        frame.CancelLoading();
        bool previewWhenAsked = false;
        // A local receiver, so this handler disconnects when the slot ends and cannot fire in the
        // later test slots.
        QObject context;
        connect(&frame, &TViewerFrame::PreviewShown, &context, [&] {
            previewWhenAsked = frame.Preview() != nullptr;
            // Zoom in while only the preview is up. The checks below show it took effect, leaving
            // the document off auto zoom with the full 3200-wide bitmap.
            frame.RunAction(acZoomIn);
        });
        order.clear();
        frame.RunAction(acNextImage);
        QVERIFY(f.WaitForPicture("bz.jpg"));
        QCOMPARE(order, (QStringList{"preview", "full"}));
        QVERIFY(previewWhenAsked);
        QVERIFY(!frame.Preview());
        QVERIFY(f.document->Zoom != kAutoZoom);
        QCOMPARE(f.document->Bitmap.Width(), 3200);
    }

    void previewShowsItsFilesDateAndNoOtherFilesDepth() {
        // c.png's depth label differs from a JPEG's, which lets the test tell a stale depth label
        // from a new one.
        TWindowFixture f("c.png"); // 32-bit: its depth label differs from a JPEG's
        TViewerFrame& frame = f.Frame();
        f.document->Zoom = kAutoZoom;
        frame.Image->setFixedSize(400, 300);
        f.window->show();
        QTRY_COMPARE(frame.Image->size(), QSize(400, 300));
        const QString big = f.Picture("d.jpg");
        WriteJpeg(big, 3200, 2400);
        const QDateTime stamp(QDate(2001, 2, 3), QTime(4, 5, 6));
        {
            // The inner scope closes the file before the listing is awaited.
            QFile file(big);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(stamp, QFileDevice::FileModificationTime));
        }
        QTRY_VERIFY_WITH_TIMEOUT(f.document->FileList.Files.contains(big), 5000);
        QVERIFY(Settled(frame.Loader()));
        frame.CancelLoading();
        const QString depthBefore = Control<QLabel>(*f.window, "ColorResolution").text();
        const QString dateBefore = Control<QLabel>(*f.window, "Date").text();
        const QString expectedDate = QLocale().toString(stamp.date(), QLocale::ShortFormat);
        QVERIFY(!depthBefore.isEmpty());
        // The date label must differ before the step, so a later match can only come from d.jpg's
        // own time stamp.
        QVERIFY(dateBefore != expectedDate);

        QStringList atPreview;
        connect(&frame, &TViewerFrame::PreviewShown, this, [&] {
            for (const char* label : {"Date", "Time", "ColorResolution", "Transparent"})
                atPreview << Control<QLabel>(*f.window, label).text();
            atPreview << Control<QLabel>(*f.window, "Date").toolTip();
        });
        frame.RunAction(acNextImage);
        QVERIFY(f.WaitForPicture("d.jpg"));
        QCOMPARE(atPreview.size(), 5);
        QCOMPARE(atPreview[0], expectedDate);
        // The time label at preview equals the one shown after the full picture.
        QCOMPARE(atPreview[1], Control<QLabel>(*f.window, "Time").text());
        QVERIFY(atPreview[4].contains("Modified: " + expectedDate));
        // At preview the depth and transparency labels are empty rather than still showing c.png's
        // values.
        QCOMPARE(atPreview[2], QString()); // the depth comes with the full picture
        QCOMPARE(atPreview[3], QString());
        // The full picture brings its own depth and keeps the file's date.
        const QString depthAfter = Control<QLabel>(*f.window, "ColorResolution").text();
        QVERIFY(!depthAfter.isEmpty());
        // The full picture's depth replaces the empty preview label and differs from c.png's.
        QVERIFY(depthAfter != depthBefore);
        QCOMPARE(Control<QLabel>(*f.window, "Date").text(), expectedDate);
    }

    void stepBeforeTheListingWaitsForIt() {
        TWindowFixture f("B.png");
        // Stepping right away: the listing of the folder may not have arrived yet.
        f.Frame().RunAction(acNextImage);
        // The step waits for the listing, then moves from B.png to the next file, c.png, and the
        // folder holds three files.
        QVERIFY(f.WaitForPicture("c.png"));
        QVERIFY(f.document->FileList.Listed());
        QCOMPARE(f.document->FileList.Files.size(), 3);
    }
};

// QTEST_MAIN supplies main and runs each private slot. The moc include is needed because the
// Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TReadAheadTest)
#include "ReadAheadTest.moc"
