// The view on a desktop scaled 2x: it counts and draws in device pixels. The
// program runs with QT_SCALE_FACTOR=2, set before the application starts.

#include "app/album/AlbumPreview.h"
#include "app/view/BitmapLayer.h"
#include "app/view/ImageView.h"
#include "app/window/ViewerFrame.h"
#include "features/toolbar/BitmapButton.h"
#include "features/toolbar/ToolbarImageList.h"
#include "support/IccProfiles.h"
#include "support/JpegMaker.h"
#include "ui/app/window/WindowFixture.h"
#include "widgets/PreviewImage.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <cstdlib>

namespace vz {

using test::TWindowFixture;

namespace {

// The ratio that main sets through QT_SCALE_FACTOR before the application exists.
constexpr qreal kRatio = 2;

QImage Grab(QWidget& widget) {
    // grab renders at device resolution, so the image is twice the logical size. The format
    // conversion makes pixel() return ARGB values that compare directly with TColor32 and QRgb.
    QImage image = widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    return image;
}

void ShowView(TWindowFixture& f, QSize logical) {
    // A fixed logical size makes the device size exact, here twice each side. The QTRY wait lets
    // the layout apply it.
    f.Frame().Image->setFixedSize(logical);
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    QTRY_COMPARE(f.Frame().Image->size(), logical);
}

// Alpha is ignored; each colour channel may differ by up to tolerance.
bool Near(QRgb actual, QRgb expected, int tolerance) {
    return std::abs(qRed(actual) - qRed(expected)) <= tolerance &&
           std::abs(qGreen(actual) - qGreen(expected)) <= tolerance &&
           std::abs(qBlue(actual) - qBlue(expected)) <= tolerance;
}

} // namespace

class DevicePixelsTest : public QObject {
    Q_OBJECT
private slots:
    // Every other test depends on this ratio having taken effect.
    void theDesktopIsScaled() { QCOMPARE(qApp->devicePixelRatio(), kRatio); }

    // A 200 x 150 logical view is 400 x 300 device pixels. At index 20 (100%) the 40 x 30 picture
    // is centred in device pixels at ((400 - 40) / 2, (300 - 30) / 2) = (180, 135), and each
    // picture pixel must land on exactly one device pixel.
    void oneHundredPercentShowsOnePicturePixelPerDevicePixel() {
        TWindowFixture f;
        ShowView(f, {200, 150});
        TViewerFrame& frame = f.Frame();
        QCOMPARE(frame.Image->DeviceSize(), QSize(400, 300));
        TBitmap32 picture(40, 30);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                picture.SetPixel(x, y, Color32(x * 6, y * 8, (x + y) & 1 ? 255 : 0));
        f.document->Bitmap = picture;
        f.document->Zoom = 20;
        frame.RefreshView();
        QCOMPARE(frame.ImageLayer()->Location(), QRectF(180, 135, 40, 30));
        QCOMPARE(f.document->Scale, 1.0);
        const QImage shown = Grab(*frame.Image);
        QCOMPARE(shown.size(), QSize(400, 300));
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                if (shown.pixel(180 + x, 135 + y) != picture.Pixel(x, y))
                    QFAIL(qPrintable(QStringLiteral("picture pixel %1, %2 differs").arg(x).arg(y)));
    }

    // In device pixels, 1000 x 500 into 400 x 300 is limited by width: 400 / 1000 gives 400 x 200,
    // centred at y = (300 - 200) / 2 = 50. Scale comes out as 1000 / 400 = 2.5. The 300 x 200
    // picture already fits, so it is centred at (50, 50) unchanged.
    void autoZoomFitsTheDevicePixels() {
        TWindowFixture f;
        ShowView(f, {200, 150});
        TViewerFrame& frame = f.Frame();
        f.document->Bitmap = TBitmap32(1000, 500, 0xFF336699);
        f.document->Zoom = kAutoZoom;
        frame.RefreshView();
        // Fitted to 400 device pixels, not to the 200 of the scaled interface.
        QCOMPARE(frame.ImageLayer()->Location(), QRectF(0, 50, 400, 200));
        QCOMPARE(f.document->Scale, 2.5);
        // A picture that fits the device pixels is not enlarged.
        f.document->Bitmap = TBitmap32(300, 200, 0xFF336699);
        frame.RefreshView();
        QCOMPARE(frame.ImageLayer()->Location(), QRectF(50, 50, 300, 200));
    }

    void checkerboardCellsAreSharpInDevicePixels() {
        TWindowFixture f;
        ShowView(f, {100, 60});
        TViewerFrame& frame = f.Frame();
        // An empty bitmap leaves only the checkerboard to be painted.
        f.document->Bitmap = TBitmap32();
        f.document->CheckerEnabled = true;
        f.document->CheckerSize = 2; // 4 device pixels
        frame.RefreshView();
        const QImage shown = Grab(*frame.Image);
        QCOMPARE(shown.size(), QSize(200, 120));
        for (int x = 0; x < 16; ++x) {
            // In the 200 x 120 device image the cells are 4 device pixels wide, so x >> 2 is the
            // cell number: cells 0 and 2 get the checker colour and 1 and 3 the background. Rows 0
            // and 1 lie in the same cell row.
            const QRgb expected =
                (x >> 2) & 1 ? f.document->CheckerBackground : f.document->CheckerColor;
            QCOMPARE(shown.pixel(x, 0), expected);
            QCOMPARE(shown.pixel(x, 1), expected);
        }
    }

    void mouseEventsReachTheLayersInDevicePixels() {
        TWindowFixture f;
        ShowView(f, {200, 150});
        TViewerFrame& frame = f.Frame();
        TBitmap32 picture(40, 30, 0xFF000000);
        picture.SetPixel(21, 11, 0xFF123456);
        f.document->Bitmap = picture;
        f.document->Zoom = 20;
        frame.RefreshView();
        QPointF seen(-1, -1);
        connect(frame.Image, &TImageView::ImageMouseMove, this,
                [&](QMouseEvent* event, TCustomLayer*) { seen = event->position(); });
        // Logical (100.5, 73) is device (201, 146): picture pixel (21, 11).
        QMouseEvent move(QEvent::MouseMove, QPointF(100.5, 73), QPointF(100.5, 73),
                         frame.Image->mapToGlobal(QPointF(100.5, 73)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        // sendEvent delivers synchronously, so seen is filled before the comparison.
        QApplication::sendEvent(frame.Image, &move);
        QCOMPARE(seen, QPointF(201, 146));
        QCOMPARE(frame.PixelAt(201, 146), TColor32(0xFF123456));
    }

    // A one-pixel pattern blurs at any scaling, so an exact match proves that both previews draw
    // at device resolution.
    void previewsAreFittedInDevicePixels() {
        // A one-pixel checker pattern blurs at once if it is scaled anywhere.
        TBitmap32 checker(200, 100);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x)
                checker.SetPixel(x, y, (x + y) & 1 ? 0xFFFFFFFF : 0xFF000000);

        TPreviewImage dialogPreview;
        dialogPreview.resize(100, 50);
        dialogPreview.Show(checker, true);
        const QImage grabbed = Grab(dialogPreview);
        // The 100 x 50 logical dialog preview is 200 x 100 device pixels, the checker's own size,
        // so it must be drawn unscaled.
        QCOMPARE(grabbed.size(), QSize(200, 100));
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x)
                if (grabbed.pixel(x, y) != checker.Pixel(x, y))
                    QFAIL(qPrintable(
                        QStringLiteral("dialog preview blurred at %1, %2").arg(x).arg(y)));

        TAlbumPreview albumPreview;
        albumPreview.resize(100, 100);
        QCOMPARE(albumPreview.devicePixelRatioF(), kRatio);
        albumPreview.SetPicture(checker);
        // The album preview keeps the 200 x 100 image at device resolution and places it in
        // logical units: a 100 x 50 area centred at y = (100 - 50) / 2 = 25 in the 100 x 100
        // widget.
        QCOMPARE(albumPreview.Shown().size(), QSize(200, 100));
        QCOMPARE(albumPreview.ShownRect(), QRect(0, 25, 100, 50));
        const QImage shown = albumPreview.Shown().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(shown.pixel(0, 0), checker.Pixel(0, 0));
        QCOMPARE(shown.pixel(1, 0), checker.Pixel(1, 0));
    }

    // With a profile set, the grab shows the converted colour within 4 per channel while Bitmap()
    // keeps the given colour. Clearing the profile shows the colour exactly as given.
    void dialogPreviewsShowInScreenColours() {
        TPreviewImage preview;
        preview.resize(40, 40);
        preview.SetColourProfile(test::ProPhotoProfile());
        preview.Show(TBitmap32(20, 20, Color32(160, 60, 60)), false);
        // (40, 40) is the centre of the 80 x 80 device grab.
        QVERIFY(Near(Grab(preview).pixel(40, 40), qRgb(231, 0, 75), 4));
        QCOMPARE(preview.Bitmap().Pixel(0, 0), Color32(160, 60, 60));
        preview.SetColourProfile({});
        QCOMPARE(Grab(preview).pixel(40, 40), qRgb(160, 60, 60));
    }

    // The double art is exactly twice the plain art's size but uses a different pattern, columns
    // of three in x, so a 2x enlargement of the plain art cannot match it pixel for pixel.
    void toolbarButtonsShowTheirDoubleArtPixelForPixel() {
        // Plain art of alternating colours, and double art of another pattern: the
        // button on the scaled screen shows the double art exactly, neither the plain
        // one enlarged nor anything blended.
        QImage plain(48, 47, QImage::Format_ARGB32), doubled(96, 94, QImage::Format_ARGB32);
        for (int y = 0; y < 47; ++y)
            for (int x = 0; x < 48; ++x)
                plain.setPixel(x, y, (x + y) & 1 ? qRgb(250, 20, 20) : qRgb(20, 20, 250));
        for (int y = 0; y < 94; ++y)
            for (int x = 0; x < 96; ++x)
                doubled.setPixel(x, y, (x / 3 + y) & 1 ? qRgb(20, 200, 20) : qRgb(240, 240, 20));
        const TToolbarImageList images = TToolbarImageList::FromStrips(
            QPixmap::fromImage(plain), QPixmap::fromImage(doubled), 48);
        QWidget parent;
        parent.resize(100, 100);
        TBitmapButton button(&parent);
        button.SetImages(&images);
        // The same picture whatever the pointer does.
        button.SetImageIndexUp(0);
        button.SetImageIndexEnter(0);
        button.SetImageIndexDown(0);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        const QImage shown = Grab(button);
        // A 48 x 47 button at ratio 2 grabs as 96 x 94, the double art's size.
        QCOMPARE(shown.size(), QSize(96, 94));
        for (int y = 0; y < 94; ++y)
            for (int x = 0; x < 96; ++x)
                if (shown.pixel(x, y) != doubled.pixel(x, y))
                    QFAIL(qPrintable(QStringLiteral("at %1, %2: %3 for %4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(shown.pixel(x, y), 0, 16)
                                         .arg(doubled.pixel(x, y), 0, 16)));
    }

    void taggedWebpShowsInScreenColours() {
        TWindowFixture f;
        const QString plain = f.home.filePath(QStringLiteral("plain.png"));
        const QString icc = f.home.filePath(QStringLiteral("prophoto.icc"));
        const QString untagged = f.home.filePath(QStringLiteral("plain.webp"));
        const QString file = f.Picture(QStringLiteral("prophoto.webp"));
        test::WritePicture(plain, 64, 64, qRgb(160, 60, 60));
        test::WriteBytes(icc.toStdString(), test::ProPhotoProfile());
        // The tagged WebP is built with the cwebp and webpmux command-line tools; each must exit
        // with 0, otherwise there is no file to test.
        QCOMPARE(QProcess::execute(QStringLiteral("cwebp"),
                                   {QStringLiteral("-quiet"), QStringLiteral("-lossless"), plain,
                                    QStringLiteral("-o"), untagged}),
                 0);
        QCOMPARE(QProcess::execute(QStringLiteral("webpmux"),
                                   {QStringLiteral("-set"), QStringLiteral("icc"), icc, untagged,
                                    QStringLiteral("-o"), file}),
                 0);
        ShowView(f, {200, 150});
        TViewerFrame& frame = f.Frame();
        f.document->LoadFile(file);
        f.document->Zoom = 20;
        frame.RefreshView();
        // Lossless encoding keeps the document pixel exact, and the profile is kept byte for byte;
        // only the screen shows converted colours.
        QCOMPARE(f.document->Bitmap.Pixel(10, 10), Color32(160, 60, 60));
        QVERIFY(f.document->ColourProfile == test::ProPhotoProfile());
        // (200, 150) is the centre of the 400 x 300 device grab.
        const QRgb centre = Grab(*frame.Image).pixel(200, 150);
        QVERIFY2(Near(centre, qRgb(231, 0, 75), 4), qPrintable(QString::number(centre, 16)));
    }

    void taggedPicturesShowInScreenColours() {
        TWindowFixture f;
        const QString file = f.Picture(QStringLiteral("prophoto.jpg"));
        // A solid 64 x 64 JPEG at quality 100, carrying the profile.
        const test::TBytes jpeg = test::TJpegMaker()
                                      .Size(64, 64)
                                      .Colours(test::TJpegColours::Rgb)
                                      .Quality(100)
                                      .Sample(test::SolidSample({160, 60, 60}))
                                      .IccProfile(test::ProPhotoProfile())
                                      .Make();
        test::WriteBytes(file.toStdString(), jpeg);
        ShowView(f, {200, 150});
        TViewerFrame& frame = f.Frame();
        f.document->LoadFile(file);
        f.document->Zoom = 20;
        frame.RefreshView();
        // The document keeps the file's pixels; only the screen sees them converted.
        QVERIFY(Near(f.document->Bitmap.Pixel(10, 10), qRgb(160, 60, 60), 2));
        QVERIFY(frame.ImageLayer()->ColourTransform() != nullptr);
        const QImage shown = Grab(*frame.Image);
        const QRgb centre = shown.pixel(200, 150);
        QVERIFY2(Near(centre, qRgb(231, 0, 75), 4), qPrintable(QString::number(centre, 16)));
        // Centred at 100%, the 64 x 64 picture starts at (400 - 64) / 2 = 168, so device (200,
        // 150) is picture pixel (32, 32). PixelAt returns the file's colour, not the converted
        // one.
        QCOMPARE(frame.PixelAt(200, 150), f.document->Bitmap.Pixel(32, 32));

        // The album's preview converts as well.
        TAlbumPreview preview;
        preview.resize(100, 100);
        // Given the profile, the album preview must convert as the view does.
        preview.SetPicture(f.document->Bitmap, f.document->ColourProfile);
        const QImage small = preview.Shown();
        QVERIFY(!small.isNull());
        QVERIFY(Near(small.pixel(small.width() / 2, small.height() / 2), qRgb(231, 0, 75), 4));

        // An untagged picture is shown as it is.
        f.document->LoadFile(f.Picture(QStringLiteral("a.png")));
        frame.RefreshView();
        QCOMPARE(frame.ImageLayer()->ColourTransform(), nullptr);
        // Without a profile there is no transform and the fixture's red a.png is drawn exactly.
        QCOMPARE(Grab(*frame.Image).pixel(200, 150), qRgb(255, 0, 0));
    }
};

} // namespace vz

int main(int argc, char** argv) {
    // Qt reads the scale factor when the application is created, so it is set first; that is why
    // this file has its own main instead of a test macro.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication application(argc, argv);
    vz::DevicePixelsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "DevicePixelsTest.moc"
