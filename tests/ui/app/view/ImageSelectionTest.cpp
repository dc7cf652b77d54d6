/*
 * Drives TImageSelection on a TImageView with made-up mouse events and checks both its state and
 * the painted pixels. Turning the mode on adds a full-size veil layer on top, keeps presses from
 * the layers and from the control's signal, and shows a cross cursor. Turning it off removes that
 * veil and brings back the earlier cursor and mouse delivery. A drag draws a rectangle whose right
 * and bottom bounds are exclusive, and the veil gets a clear hole with a one-pixel frame just
 * inside its edges. Hovering then finds corners, edges or the inside by exact pixel, and pressing
 * there drags that part with no limits, swapping corners when an edge crosses the opposite one.
 */
#include "app/view/ImageSelection.h"

#include "app/view/BitmapLayer.h"
#include "app/view/HandCursors.h"
#include "app/view/ImageView.h"
#include "ui/MouseDrive.h"

#include <QtTest>

using namespace vz;
using namespace vz::test;

// Registered so that QFETCH can carry these types through the data-driven tests.
Q_DECLARE_METATYPE(vz::TSelectionPart)
Q_DECLARE_METATYPE(vz::TViewRect)

namespace {

// A control with a background and one picture layer, the selection on it, and the
// rectangle (10, 10)-(30, 25) drawn once the mode is on.
struct TSelectionFixture {
    // An 80 by 60 control with a white background and a green 40 by 30 picture at (5, 5); the
    // veil's alpha 0xAA and the opacity 192 are the numbers the darkening check uses.
    TSelectionFixture() {
        image.resize(80, 60);
        image.Bitmap().SetSize(80, 60, 0xFFFFFFFF);
        picture = &image.AddLayer<TBitmapLayer>();
        picture->SetBitmap(TBitmap32(40, 30, 0xFF00FF00));
        picture->SetLocation(QRectF(5, 5, 40, 30));
        selection.SetVeilColor(0xAA000000);
        selection.SetFrameColor(0xFFFEFAF0);
        selection.SetOpacity(192);
    }
    void DrawRect() {
        // The mode must be on first; with it off, modeTakesTheMouseAndVeilsTheControl shows that
        // presses go to the picture layer and the control.
        selection.SetEnabled(true);
        Drag(&image, {10, 10}, {30, 25});
    }

    TImageView image;
    TBitmapLayer* picture = nullptr;
    // Declared after image, so the view exists when the selection is built on it and outlives it
    // on destruction.
    TImageSelection selection{image};
};

bool IsGrabHand(const QCursor& cursor) {
    // Comparing the pixmap's cache key as well as the shape tells this cursor from the drag hand
    // even when both report the same shape.
    return cursor.shape() == GrabHandCursor().shape() &&
           cursor.pixmap().cacheKey() == GrabHandCursor().pixmap().cacheKey();
}

bool IsDragHand(const QCursor& cursor) {
    return cursor.shape() == DragHandCursor().shape() &&
           cursor.pixmap().cacheKey() == DragHandCursor().pixmap().cacheKey();
}

TViewRect Rect(int l, int t, int r, int b) {
    return TViewRect{l, t, r, b};
}

} // namespace

class ImageSelectionTest : public QObject {
    Q_OBJECT
private slots:
    void modeTakesTheMouseAndVeilsTheControl() {
        TSelectionFixture f;
        int layerPresses = 0;
        f.picture->OnMouseDown = [&](TCustomLayer&, QMouseEvent&) { ++layerPresses; };
        f.image.SetControlCursor(QCursor(Qt::PointingHandCursor));
        int controlPresses = 0;
        QObject::connect(&f.image, &TImageView::ImageMouseDown, &f.image,
                         [&](QMouseEvent*, TCustomLayer*) { ++controlPresses; });

        f.selection.SetEnabled(true);
        QVERIFY(f.selection.Enabled());
        QCOMPARE(f.image.LayerCount(), 2);
        const TBitmapLayer* veil = f.selection.Selection().Overlay();
        QVERIFY(veil == &f.image.Layer(1)); // topmost
        QCOMPARE(veil->Location(), QRectF(0, 0, 80, 60));
        QCOMPARE(veil->MasterAlpha(), 192);
        QCOMPARE(veil->DrawMode(), TDrawMode::Blend);
        QVERIFY(veil->Bitmap() == TBitmap32(80, 60, 0xAA000000)); // no hole yet
        QCOMPARE(f.image.cursor().shape(), Qt::CrossCursor);

        // Presses on the picture belong to the selection now.
        SendMouse(&f.image, QEvent::MouseButtonPress, {20, 20});
        SendMouse(&f.image, QEvent::MouseButtonRelease, {20, 20});
        // While the mode is on, neither the layer's handler nor the control's ImageMouseDown saw
        // the press.
        QCOMPARE(layerPresses, 0);
        QCOMPARE(controlPresses, 0);

        f.selection.SetEnabled(true); // the same value: nothing happens
        QCOMPARE(f.image.LayerCount(), 2);

        // Turning the mode off removes the veil and restores the pointing-hand cursor set earlier;
        // the same press then reaches the layer and the control once each.
        f.selection.SetEnabled(false);
        QCOMPARE(f.image.LayerCount(), 1);
        QVERIFY(f.selection.Selection().Overlay() == nullptr);
        QCOMPARE(f.image.cursor().shape(), Qt::PointingHandCursor);
        SendMouse(&f.image, QEvent::MouseButtonPress, {20, 20});
        SendMouse(&f.image, QEvent::MouseButtonRelease, {20, 20});
        QCOMPARE(layerPresses, 1);
        QCOMPARE(controlPresses, 1);
    }

    void veilHasAHoleAndAOnePixelFrame() {
        TSelectionFixture f;
        f.selection.SetEnabled(true);
        // Drawn from the bottom-right to the top-left: painted ordered all along.
        SendMouse(&f.image, QEvent::MouseButtonPress, {30, 25});
        SendMouse(&f.image, QEvent::MouseMove, {20, 20});
        SendMouse(&f.image, QEvent::MouseMove, {10, 10});
        const TSelection& s = f.selection.Selection();
        QVERIFY(s.Active());
        QCOMPARE(s.StartPoint(), QPoint(30, 25)); // raw while drawing
        QCOMPARE(s.PaintedRect(), Rect(10, 10, 30, 25));
        // Release orders the points, so the start becomes the top-left corner and the end the
        // bottom-right.
        SendMouse(&f.image, QEvent::MouseButtonRelease, {10, 10});
        QVERIFY(!s.Active());
        QCOMPARE(s.StartPoint(), QPoint(10, 10));
        QCOMPARE(s.EndPoint(), QPoint(30, 25));
        QCOMPARE(f.selection.GetRect(), Rect(10, 10, 30, 25));

        const TBitmap32& veil = s.Overlay()->Bitmap();
        struct {
            int X, Y;
            TColor32 Expected;
        } pixels[] = {
            {9, 15, 0xAA000000},  {10, 15, 0xFFFEFAF0}, {11, 15, 0x00000000}, {28, 15, 0x00000000},
            {29, 15, 0xFFFEFAF0}, {30, 15, 0xAA000000}, {20, 9, 0xAA000000},  {20, 10, 0xFFFEFAF0},
            {20, 11, 0x00000000}, {20, 23, 0x00000000}, {20, 24, 0xFFFEFAF0}, {20, 25, 0xAA000000},
            {10, 10, 0xFFFEFAF0}, {29, 24, 0xFFFEFAF0}, {0, 0, 0xAA000000},
        };
        // At each edge the outside pixel is veil, the edge pixel is frame and the next one in is
        // hole; the frame lies on columns 10 and 29 and rows 10 and 24, because the bounds 30 and
        // 25 are exclusive.
        for (const auto& p : pixels)
            QVERIFY2(veil.Pixel(p.X, p.Y) == p.Expected,
                     qPrintable(QStringLiteral("%1,%2: %3")
                                    .arg(p.X)
                                    .arg(p.Y)
                                    .arg(veil.Pixel(p.X, p.Y), 8, 16)));

        // On screen: the hole shows the picture as it is, the veil darkens.
        QImage shot(f.image.size(), QImage::Format_RGB32);
        f.image.render(&shot);
        QCOMPARE(shot.pixel(15, 15), qRgb(0, 255, 0));
        const QRgb veiled = shot.pixel(40, 50); // white under 170 * 192 / 255 black
        // Veil alpha 170 scaled by opacity 192 gives 170 * 192 / 255 = 128 of black over white,
        // which leaves 255 - 128 = 127; two either way allows for rounding.
        QVERIFY2(qAbs(qRed(veiled) - 127) <= 2, qPrintable(QString::number(qRed(veiled))));

        // A new rectangle closes the old hole.
        Drag(&f.image, {50, 40}, {60, 50});
        // (15, 15) is veiled again, while (55, 45) inside the new hole is clear.
        QCOMPARE(s.Overlay()->Bitmap().Pixel(15, 15), 0xAA000000u);
        QCOMPARE(s.Overlay()->Bitmap().Pixel(55, 45), 0x00000000u);
    }

    void hoverFindsExactPixelParts_data() {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<TSelectionPart>("part");
        QTest::addColumn<int>("shape");
        // The rectangle is (10, 10)-(30, 25); its frame is painted on columns 10 and
        // 29 and rows 10 and 24, its right and bottom grab lines are 30 and 25.
        QTest::newRow("top-left") << QPoint(10, 10) << spTopLeft << int(Qt::SizeFDiagCursor);
        QTest::newRow("top-right") << QPoint(30, 10) << spTopRight << int(Qt::SizeBDiagCursor);
        QTest::newRow("bottom-left") << QPoint(10, 25) << spBottomLeft << int(Qt::SizeBDiagCursor);
        QTest::newRow("bottom-right")
            << QPoint(30, 25) << spBottomRight << int(Qt::SizeFDiagCursor);
        // Edge rows sit one pixel away from a corner, since the corner pixels themselves report
        // corners.
        QTest::newRow("left") << QPoint(10, 11) << spLeft << int(Qt::SizeHorCursor);
        QTest::newRow("right") << QPoint(30, 24) << spRight << int(Qt::SizeHorCursor);
        QTest::newRow("top") << QPoint(29, 10) << spTop << int(Qt::SizeVerCursor);
        QTest::newRow("row below the frame")
            << QPoint(20, 25) << spBottom << int(Qt::SizeVerCursor);
        // One pixel beyond any edge or grab line counts as no part.
        QTest::newRow("one further down") << QPoint(20, 26) << spNone << int(Qt::CrossCursor);
        QTest::newRow("left of the left edge") << QPoint(9, 15) << spNone << int(Qt::CrossCursor);
        QTest::newRow("above the top edge") << QPoint(20, 9) << spNone << int(Qt::CrossCursor);
        QTest::newRow("right of the right line")
            << QPoint(31, 15) << spNone << int(Qt::CrossCursor);
        // A shape of -1 marks rows whose cursor must be the grab hand; the painted frame pixels on
        // column 29 and row 24 count as inside, not as edges.
        QTest::newRow("inside") << QPoint(11, 11) << spInside << -1;
        QTest::newRow("on the painted right frame") << QPoint(29, 15) << spInside << -1;
        QTest::newRow("on the painted bottom frame") << QPoint(15, 24) << spInside << -1;
    }

    void hoverFindsExactPixelParts() {
        QFETCH(QPoint, point);
        QFETCH(TSelectionPart, part);
        QFETCH(int, shape);
        TSelectionFixture f;
        f.DrawRect();
        Hover(&f.image, point);
        QCOMPARE(f.selection.Part(), part);
        if (shape < 0)
            QVERIFY(IsGrabHand(f.image.cursor()));
        else
            QCOMPARE(int(f.image.cursor().shape()), shape);
    }

    void hoverWhileDrawingChangesNothing() {
        TSelectionFixture f;
        f.DrawRect();
        // Hovering outside first leaves no part picked, so the press starts a new rectangle.
        Hover(&f.image, {40, 40});
        SendMouse(&f.image, QEvent::MouseButtonPress, {40, 40});
        SendMouse(&f.image, QEvent::MouseMove, {10, 10}); // over the old corner
        // While drawing, the old rectangle's corner is not detected and the cursor stays a cross.
        QCOMPARE(f.selection.DetectPart({10, 10}), spNone);
        QCOMPARE(f.image.cursor().shape(), Qt::CrossCursor);
        SendMouse(&f.image, QEvent::MouseButtonRelease, {10, 10});
        // Drawn from (40, 40) back to (10, 10), the result still comes out ordered.
        QCOMPARE(f.selection.GetRect(), Rect(10, 10, 40, 40));
    }

    void dragsMoveTheirCorners_data() {
        QTest::addColumn<QPoint>("grab");
        QTest::addColumn<TViewRect>("expected");
        // Each drag moves the mouse by (+5, +7) from the grab point.
        QTest::newRow("top-left") << QPoint(10, 10) << Rect(15, 17, 30, 25);
        QTest::newRow("top-right") << QPoint(30, 10) << Rect(10, 17, 35, 25);
        QTest::newRow("bottom-left") << QPoint(10, 25) << Rect(15, 10, 30, 32);
        QTest::newRow("bottom-right") << QPoint(30, 25) << Rect(10, 10, 35, 32);
        QTest::newRow("left") << QPoint(10, 15) << Rect(15, 10, 30, 25);
        QTest::newRow("right") << QPoint(30, 15) << Rect(10, 10, 35, 25);
        QTest::newRow("top") << QPoint(20, 10) << Rect(10, 17, 30, 25);
        QTest::newRow("bottom") << QPoint(20, 25) << Rect(10, 10, 30, 32);
        // Inside moves all four sides: (10, 10, 30, 25) shifted by (5, 7) gives (15, 17, 35, 32).
        QTest::newRow("inside") << QPoint(20, 15) << Rect(15, 17, 35, 32);
    }

    void dragsMoveTheirCorners() {
        QFETCH(QPoint, grab);
        QFETCH(TViewRect, expected);
        TSelectionFixture f;
        f.DrawRect();
        // Hovering first sets the part under the mouse, so the press starts a drag of that part
        // rather than a new rectangle.
        Hover(&f.image, grab);
        SendMouse(&f.image, QEvent::MouseButtonPress, grab);
        QVERIFY(f.selection.Dragging());
        SendMouse(&f.image, QEvent::MouseMove, grab + QPoint(2, 3));
        SendMouse(&f.image, QEvent::MouseMove, grab + QPoint(5, 7));
        QVERIFY(IsDragHand(f.image.cursor()));
        // During the drag, PaintedRect already equals what GetRect reports after release.
        QCOMPARE(f.selection.Selection().PaintedRect(), expected);
        SendMouse(&f.image, QEvent::MouseButtonRelease, grab + QPoint(5, 7));
        QVERIFY(!f.selection.Dragging());
        QVERIFY(!IsDragHand(f.image.cursor()));
        QCOMPARE(f.selection.GetRect(), expected);
    }

    void dragsAreNotClamped() {
        TSelectionFixture f;
        f.DrawRect();
        // The whole rectangle far beyond the control's top-left corner.
        Hover(&f.image, {20, 15});
        Drag(&f.image, {20, 15}, {-80, -65});
        // The press at (20, 15) is inside; moving to (-80, -65) shifts by (-100, -80), which takes
        // (10, 10, 30, 25) to (-90, -70, -70, -55).
        QCOMPARE(f.selection.GetRect(), Rect(-90, -70, -70, -55));
        // An edge dragged across the opposite one swaps the corners.
        f.selection.SetEnabled(false);
        f.DrawRect();
        Hover(&f.image, {10, 15});
        // The left edge goes from 10 to 40, past the right edge at 30, so left and right swap to
        // give (30, 10, 40, 25).
        Drag(&f.image, {10, 15}, {40, 15});
        QCOMPARE(f.selection.GetRect(), Rect(30, 10, 40, 25));
        QCOMPARE(f.selection.Selection().StartPoint(), QPoint(30, 10));
    }

    void clickAloneSelectsNothingAndReentryStartsEmpty() {
        TSelectionFixture f;
        f.DrawRect();
        Hover(&f.image, {50, 50});
        SendMouse(&f.image, QEvent::MouseButtonPress, {50, 50});
        SendMouse(&f.image, QEvent::MouseButtonRelease, {50, 50});
        // A press and release at one point gives an empty rectangle there, and the old hole
        // closes.
        QCOMPARE(f.selection.GetRect(), Rect(50, 50, 50, 50));
        QCOMPARE(f.selection.Selection().Overlay()->Bitmap().Pixel(15, 15), 0xAA000000u);

        f.DrawRect(); // already on: only the drag
        f.selection.SetEnabled(false);
        // Re-entering resets the rectangle to zero width, and the old area stops being a grab
        // zone.
        f.selection.SetEnabled(true);
        QCOMPARE(f.selection.GetRect().Width(), 0);
        Hover(&f.image, {20, 15}); // the old rectangle is no grab zone any more
        QCOMPARE(f.selection.Part(), spNone);
    }

    void veilGoesByIdentityWhateverLiesAbove() {
        TSelectionFixture f;
        f.selection.SetEnabled(true);
        // A layer added above the veil while the mode is on.
        auto& above = f.image.AddLayer<TBitmapLayer>();
        f.selection.SetEnabled(false);
        // Turning off removes the veil itself, not the topmost layer, so the new layer keeps index
        // 1 above the picture.
        QCOMPARE(f.image.LayerCount(), 2);
        QVERIFY(&f.image.Layer(1) == &above);
        QVERIFY(&f.image.Layer(0) == f.picture);
    }
};

QTEST_MAIN(ImageSelectionTest)
#include "ImageSelectionTest.moc"
