/*
 * Renders TImageView into an image and checks its pixels, its mouse routing and its rubber band.
 * The control paints its background bitmap first and then each layer in the order added. Unscaled
 * bitmaps land pixel for pixel, and a scaled layer must show the same pixels as ScaleRegion, whose
 * regions must match the same part of a whole scaling. A press goes first to the topmost visible
 * layer that is hit and takes mouse events, then to the ImageMouseDown signal with that layer or
 * null. TRubberbandLayer moves or resizes itself on drags, is not clamped to the control, and
 * keeps a child layer at its own location.
 */
#include "app/view/ImageView.h"
#include "app/view/BitmapLayer.h"
#include "app/view/Checkerboard.h"
#include "app/view/RubberbandLayer.h"
#include "app/view/ViewResampler.h"

#include <QSignalSpy>
#include <QtTest>

#include <vector>

using namespace vz;

namespace {

// Renders the whole control into an RGB32 image the size of the widget.
QImage Painted(TImageView& image) {
    QImage out(image.size(), QImage::Format_RGB32);
    image.render(&out);
    return out;
}

TColor32 At(const QImage& image, int x, int y) {
    // ORs in a full alpha byte, so pixels compare equal to opaque TColor32 constants.
    return image.pixel(x, y) | 0xFF000000u;
}

// A picture whose every pixel is different, so a wrong offset or scale shows.
TBitmap32 Gradient(int w, int h) {
    // Dividing by max(w - 1, 1) maps x = 0 to 0 and x = w - 1 to 255, and avoids dividing by zero
    // for a one-pixel picture; for w = 30, x = 29 gives 255.
    TBitmap32 b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.SetPixel(x, y,
                       Color32(x * 255 / std::max(w - 1, 1), y * 255 / std::max(h - 1, 1),
                               (x * 7 + y * 13) & 255));
    return b;
}

} // namespace

// The picture control: background, layer painting, mouse delivery, rubber band.
class ImageViewTest : public QObject {
    Q_OBJECT
private slots:
    void paintsBackgroundThenLayersInOrder() {
        TImageView image;
        image.resize(64, 48);
        image.Bitmap().SetSize(64, 48);
        PaintBackground(image.Bitmap(), {true, 3, 0xFF101010, 0xFFF0F0F0});
        auto& bottom = image.AddLayer<TBitmapLayer>();
        bottom.SetBitmap(TBitmap32(10, 10, 0xFFFF0000));
        bottom.SetLocation(QRectF(5, 5, 10, 10));
        auto& top = image.AddLayer<TBitmapLayer>();
        top.SetBitmap(TBitmap32(10, 10, 0xFF0000FF));
        top.SetLocation(QRectF(10, 10, 10, 10));
        // The red layer covers 5..14 and the blue one 10..19 on each axis, so they overlap from 10
        // to 14.
        QImage shot = Painted(image);
        QCOMPARE(At(shot, 0, 0), 0xFF101010u);
        QCOMPARE(At(shot, 8, 0), 0xFFF0F0F0u); // checker cell anchored to the control
        QCOMPARE(At(shot, 6, 6), 0xFFFF0000u);
        QCOMPARE(At(shot, 12, 12), 0xFF0000FFu); // the later layer lies on top
        QCOMPARE(At(shot, 19, 19), 0xFF0000FFu);
        QCOMPARE(At(shot, 20, 20), 0xFF101010u); // right/bottom edges are exclusive
    }

    void unscaledLayerShowsExactPixels() {
        TImageView image;
        image.resize(50, 40);
        image.Bitmap().SetSize(50, 40, 0xFF000000);
        TBitmap32 picture = Gradient(30, 20);
        auto& layer = image.AddLayer<TBitmapLayer>();
        layer.SetBitmap(picture);
        layer.SetLocation(QRectF(-5, 7, 30, 20)); // partly left of the control
        QImage shot = Painted(image);
        // Screen x maps to picture x + 5 and screen y to picture y - 7; x stays below 25 because
        // the last picture column, 29, lands on screen column 24.
        for (int y = 7; y < 27; y += 3)
            for (int x = 0; x < 25; x += 4)
                QCOMPARE(At(shot, x, y), picture.Pixel(x + 5, y - 7));
        layer.SetLocation(QRectF(20, 7, 30, 20)); // moved: same pixels at the new place
        shot = Painted(image);
        QCOMPARE(At(shot, 20, 7), picture.Pixel(0, 0));
        // Placed at (20, 7), the picture's last column lands on 49, the control's last column.
        QCOMPARE(At(shot, 49, 26), picture.Pixel(29, 19));
    }

    void drawModesAndMasterAlpha() {
        TImageView image;
        image.resize(10, 10);
        image.Bitmap().SetSize(10, 10, 0xFF000000);
        auto& layer = image.AddLayer<TBitmapLayer>();
        layer.SetBitmap(TBitmap32(10, 10, 0x80FFFFFF)); // half-transparent white
        layer.SetLocation(QRectF(0, 0, 10, 10));
        const unsigned blended = RedOf(At(Painted(image), 5, 5));
        // Alpha 0x80 white over black gives about 128 red, and the range allows for rounding.
        QVERIFY(blended >= 126 && blended <= 130);
        layer.SetDrawMode(TDrawMode::Opaque);
        // Opaque mode ignores the bitmap's alpha and paints white.
        QCOMPARE(At(Painted(image), 5, 5), 0xFFFFFFFFu);
        layer.SetMasterAlpha(0);
        // Master alpha 0 hides the layer even in opaque mode.
        QCOMPARE(At(Painted(image), 5, 5), 0xFF000000u);
        layer.SetMasterAlpha(255);
        layer.SetBitmap(TBitmap32(10, 10, 0x00FFFFFF));
        layer.SetDrawMode(TDrawMode::Blend);
        QCOMPARE(At(Painted(image), 5, 5), 0xFF000000u); // fully transparent is invisible
    }

    void scaledLayerUsesLanczosAndKeepsFlatColours() {
        TImageView image;
        image.resize(100, 100);
        image.Bitmap().SetSize(100, 100, 0xFF000000);
        auto& layer = image.AddLayer<TBitmapLayer>();
        layer.SetBitmap(TBitmap32(400, 300, 0xFF336699));
        layer.SetLocation(QRectF(10, 20, 80, 60));
        // A flat 400 by 300 picture scaled into 80 by 60 at (10, 20) fills 10..89 by 20..79 with
        // its exact colour, and nothing more.
        QImage shot = Painted(image);
        QCOMPARE(At(shot, 10, 20), 0xFF336699u);
        QCOMPARE(At(shot, 89, 79), 0xFF336699u);
        QCOMPARE(At(shot, 90, 79), 0xFF000000u);
        QCOMPARE(At(shot, 50, 9), 0xFF000000u);
        // What is painted is exactly the Lanczos scaling of the picture.
        TBitmap32 picture = Gradient(333, 211);
        layer.SetBitmap(picture);
        layer.SetLocation(QRectF(-20, -30, 150, 95));
        shot = Painted(image);
        // The layer is 150 by 95 at (-20, -30), so screen (x, y) is pixel (x + 20, y + 30) of the
        // full scaling; y stays below 65 because only 95 - 30 = 65 rows are on screen.
        TBitmap32 full = ScaleRegion(picture, 150, 95, {0, 0, 150, 95});
        for (int y = 0; y < 65; y += 5)
            for (int x = 0; x < 100; x += 7)
                QCOMPARE(At(shot, x, y), full.Pixel(x + 20, y + 30));
    }

    void scaleRegionMatchesTheWholeScaling() {
        TBitmap32 picture = Gradient(97, 61);
        struct TCase {
            int fullW, fullH;
            TViewRect region;
        };
        const TCase cases[] = {
            {40, 25, {0, 0, 40, 25}},        // reduction, whole
            {40, 25, {13, 4, 29, 21}},       // reduction, inside part
            {400, 250, {123, 77, 301, 190}}, // enlargement, inside part
            {97, 61, {5, 5, 20, 20}},        // same size
        };
        for (const TCase& c : cases) {
            // Each region must hold the same pixels as that region cut from the whole scaling,
            // whether reducing, enlarging or keeping the size.
            TBitmap32 whole = ScaleRegion(picture, c.fullW, c.fullH, {0, 0, c.fullW, c.fullH});
            TBitmap32 part = ScaleRegion(picture, c.fullW, c.fullH, c.region);
            QCOMPARE(part.Width(), c.region.Width());
            QCOMPARE(part.Height(), c.region.Height());
            for (int y = 0; y < part.Height(); ++y)
                for (int x = 0; x < part.Width(); ++x)
                    QCOMPARE(part.Pixel(x, y), whole.Pixel(x + c.region.Left, y + c.region.Top));
        }
        // Same size is the identity; a region off the picture is empty.
        QVERIFY(ScaleRegion(picture, 97, 61, {0, 0, 97, 61}) == picture);
        // The region 50..60 lies beyond a 40 by 25 scaling.
        QVERIFY(ScaleRegion(picture, 40, 25, {50, 50, 60, 60}).Empty());
        QVERIFY(ScaleRegion(TBitmap32(), 40, 25, {0, 0, 40, 25}).Empty());
    }

    void mousePressGoesToTopmostHitLayerThenControl() {
        TImageView image;
        image.resize(100, 100);
        auto& lower = image.AddLayer<TBitmapLayer>();
        lower.SetLocation(QRectF(0, 0, 60, 60));
        auto& upper = image.AddLayer<TBitmapLayer>();
        upper.SetLocation(QRectF(40, 40, 60, 60));
        std::vector<QString> order;
        lower.OnMouseDown = [&](TCustomLayer&, QMouseEvent&) { order.push_back("lower"); };
        upper.OnMouseDown = [&](TCustomLayer&, QMouseEvent&) { order.push_back("upper"); };
        TCustomLayer* reported = nullptr;
        // Records the control signal, which comes after any layer handler, together with the layer
        // it reports.
        connect(&image, &TImageView::ImageMouseDown, this, [&](QMouseEvent*, TCustomLayer* layer) {
            order.push_back("control");
            reported = layer;
        });
        struct TCase {
            QPoint at;
            std::vector<QString> order;
            TCustomLayer* layer;
        };
        // (50, 50) lies in both layers and the later upper one wins; (90, 10) lies in neither, so
        // only the control hears it, with no layer.
        const TCase cases[] = {
            {{50, 50}, {"upper", "control"}, &upper},
            {{10, 10}, {"lower", "control"}, &lower},
            {{90, 10}, {"control"}, nullptr},
        };
        for (const TCase& c : cases) {
            order.clear();
            QTest::mousePress(&image, Qt::LeftButton, {}, c.at);
            QTest::mouseRelease(&image, Qt::LeftButton, {}, c.at);
            QCOMPARE(order, c.order);
            QCOMPARE(reported, c.layer);
        }
        // Hidden layers and layers without mouse events are passed over.
        upper.SetMouseEvents(false);
        order.clear();
        QTest::mousePress(&image, Qt::LeftButton, {}, {50, 50});
        QTest::mouseRelease(&image, Qt::LeftButton, {}, {50, 50});
        QCOMPARE(order, (std::vector<QString>{"lower", "control"}));
        lower.SetVisible(false);
        // With lower hidden and upper ignoring the mouse, nothing is hit at (50, 50).
        QCOMPARE(image.LayerAt({50, 50}), nullptr);
    }

    void layerRemovedByItsOwnHandlerIsSafe() {
        TImageView image;
        image.resize(100, 100);
        auto& layer = image.AddLayer<TBitmapLayer>();
        layer.SetLocation(QRectF(0, 0, 100, 100));
        layer.OnMouseDown = [&](TCustomLayer& self, QMouseEvent&) {
            self.Owner().ClearLayers(); // as a render from inside a handler does
        };
        std::vector<TCustomLayer*> downs;
        connect(&image, &TImageView::ImageMouseDown, this,
                [&](QMouseEvent*, TCustomLayer* l) { downs.push_back(l); });
        QTest::mousePress(&image, Qt::LeftButton, {}, {10, 10});
        QCOMPARE(downs.size(), std::size_t(1));
        // The control signal still fires but reports null, since the layer no longer exists.
        QCOMPARE(downs[0], nullptr);
        QCOMPARE(image.LayerCount(), 0);
        QTest::mouseMove(&image, {20, 20});
        QTest::mouseRelease(&image, Qt::LeftButton, {}, {20, 20});
        // The move and release after the layers are gone must still end the capture.
        QCOMPARE(image.MouseCapture(), nullptr);
    }

    void rubberbandDragsItsChild() {
        TImageView image;
        image.resize(200, 200);
        auto& picture = image.AddLayer<TBitmapLayer>();
        auto& band = image.AddLayer<TRubberbandLayer>();
        band.SetHandles(rhCenter);
        band.SetLocation(QRectF(20, 30, 100, 50));
        // Attaching the child moves it to the band's location at once.
        band.SetChildLayer(&picture);
        QCOMPARE(picture.Location(), QRectF(20, 30, 100, 50));
        // Only the centre: a press just outside the rectangle misses it.
        QCOMPARE(image.LayerAt({19, 30}), nullptr);
        QCOMPARE(image.LayerAt({20, 30}), &band);
        QTest::mousePress(&image, Qt::LeftButton, {}, {50, 50});
        QTest::mouseMove(&image, {80, 40});
        QTest::mouseMove(&image, {-150, -90}); // no limits: out of the control
        QTest::mouseRelease(&image, Qt::LeftButton, {}, {-150, -90});
        // Press at (50, 50), last move at (-150, -90): an offset of (-200, -140), which takes (20,
        // 30) to (-180, -110).
        QCOMPARE(band.Location(), QRectF(-180, -110, 100, 50));
        QCOMPARE(picture.Location(), band.Location());
        QVERIFY(!band.Dragging());
    }

    void rubberbandHandlesSize() {
        TImageView image;
        image.resize(200, 200);
        auto& band = image.AddLayer<TRubberbandLayer>();
        band.SetLocation(QRectF(50, 50, 100, 80));
        int resizes = 0;
        band.OnResizing = [&](TRubberbandLayer&) { ++resizes; };
        struct TCase {
            QPoint grab, to;
            QRectF expected;
        };
        const TCase cases[] = {
            {{150, 130}, {170, 150}, QRectF(50, 50, 120, 100)}, // bottom-right corner
            {{50, 50}, {40, 45}, QRectF(40, 45, 110, 85)},      // top-left corner
            {{100, 50}, {100, 60}, QRectF(50, 60, 100, 70)},    // top side
            {{150, 90}, {0, 90}, QRectF(50, 50, 1, 80)},     // right side past the left: min size
            {{100, 90}, {110, 95}, QRectF(60, 55, 100, 80)}, // inside: move
        };
        for (const TCase& c : cases) {
            // Each case starts from (50, 50, 100, 80), whose right and bottom edges are 150 and
            // 130.
            band.SetLocation(QRectF(50, 50, 100, 80));
            QTest::mousePress(&image, Qt::LeftButton, {}, c.grab);
            QTest::mouseMove(&image, c.to);
            QTest::mouseRelease(&image, Qt::LeftButton, {}, c.to);
            QCOMPARE(band.Location(), c.expected);
        }
        // The five drags together must raise OnResizing five times.
        QCOMPARE(resizes, 5);
        band.SetLocation(QRectF(50, 50, 100, 80));
        // A corner gives a resize cursor; the inside gives none.
        QVERIFY(band.CursorAt({150, 130}).has_value());
        QVERIFY(!band.CursorAt({100, 90}).has_value());
    }
};

QTEST_MAIN(ImageViewTest)
#include "ImageViewTest.moc"
