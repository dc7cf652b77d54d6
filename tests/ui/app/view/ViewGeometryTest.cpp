/*
 * Checks the pure view-geometry helpers against hand-worked values: the zoom index to percent
 * table and its labels, Zoom In/Out stepping, the size a picture is drawn at for a zoom and a view
 * size, display scale and centring, and the checkerboard painter. Each data-driven pair feeds
 * fixed rows through one helper, so the tables here record the rules that the helpers must keep.
 */
#include "app/view/ViewGeometry.h"
#include "app/view/Checkerboard.h"

#include <QtTest>

using namespace vz;

// The zoom table, the zoom label, Zoom In/Out and the displayed size of the view.
class ViewGeometryTest : public QObject {
    Q_OBJECT
private slots:
    void zoomTable() {
        const int expected[] = {1,   2,   3,   4,   5,   6,   7,   8,   10,  13,
                                15,  20,  25,  30,  40,  50,  60,  75,  100, 125,
                                155, 200, 250, 315, 395, 500, 630, 790, 1000};
        // The table holds 29 entries for indices 2 to 30, so expected[index - 2] puts index 2 at
        // 1% and index 20 at 100%.
        for (int index = 2; index <= 30; ++index)
            QCOMPARE(ZoomPercent(index), expected[index - 2]);
        QCOMPARE(ZoomPercent(0), 0); // below 1 counts as 1
        QCOMPARE(ZoomPercent(-5), 0);
    }

    // -1 is the auto zoom index and gets a text label instead of a percentage; index 11 reads 13%
    // because the table jumps from 10 straight to 13.
    void zoomLabel_data() {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<QString>("label");
        QTest::newRow("auto") << -1 << "Auto Zoom";
        QTest::newRow("smallest") << 2 << "1%";
        QTest::newRow("index 10") << 10 << "10%";
        QTest::newRow("index 11") << 11 << "13%";
        QTest::newRow("own size") << 20 << "100%";
        QTest::newRow("largest") << 30 << "1000%";
    }
    void zoomLabel() {
        QFETCH(int, zoom);
        QFETCH(QString, label);
        QCOMPARE(QString::fromStdString(ZoomLabel(zoom)), label);
    }

    // Zoom In moves one index up and Zoom Out one down, held within 2..30; auto zoom steps as if
    // it were index 20 (100%), giving 21 and 19.
    void zoomSteps_data() {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("in");
        QTest::addColumn<int>("out");
        QTest::newRow("auto zoom counts as 100%") << -1 << 21 << 19;
        QTest::newRow("upper end stays") << 30 << 30 << 29;
        QTest::newRow("lower end stays") << 2 << 3 << 2;
        QTest::newRow("middle") << 15 << 16 << 14;
    }
    void zoomSteps() {
        QFETCH(int, zoom);
        QFETCH(int, in);
        QFETCH(int, out);
        QCOMPARE(ZoomInIndex(zoom), in);
        QCOMPARE(ZoomOutIndex(zoom), out);
    }

    // Auto zoom shrinks to fit and keeps the aspect ratio but never enlarges: 6000 x 4000 into
    // 1920 x 1080 is limited by height, 1080 / 4000 = 0.27, and 6000 * 0.27 = 1620. Fixed zooms
    // multiply by the percent and truncate, so 333 * 0.75 = 249.75 gives 249. A non-empty picture
    // keeps at least one pixel a side (50 * 0.01 = 0.5 becomes 1), while an empty one stays 0 x 0.
    void displayedSize_data() {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("viewW");
        QTest::addColumn<int>("viewH");
        QTest::addColumn<int>("shownW");
        QTest::addColumn<int>("shownH");
        QTest::newRow("auto, large picture fills the view")
            << 4000 << 3000 << -1 << 800 << 600 << 800 << 600;
        QTest::newRow("auto, never enlarged") << 400 << 300 << -1 << 800 << 600 << 400 << 300;
        QTest::newRow("auto, wide picture") << 1000 << 500 << -1 << 500 << 500 << 500 << 250;
        QTest::newRow("auto, tall picture") << 500 << 1000 << -1 << 500 << 500 << 250 << 500;
        QTest::newRow("auto, 24 MP into full HD")
            << 6000 << 4000 << -1 << 1920 << 1080 << 1620 << 1080;
        QTest::newRow("auto, exactly the view") << 800 << 600 << -1 << 800 << 600 << 800 << 600;
        QTest::newRow("own size") << 1234 << 567 << 20 << 10 << 10 << 1234 << 567;
        QTest::newRow("75 %") << 1000 << 333 << 19 << 10 << 10 << 750 << 249;
        QTest::newRow("13 %") << 1000 << 1000 << 11 << 10 << 10 << 130 << 130;
        QTest::newRow("1000 %") << 7 << 3 << 30 << 10 << 10 << 70 << 30;
        QTest::newRow("1 % of a narrow picture keeps a pixel")
            << 50 << 400 << 2 << 10 << 10 << 1 << 4;
        QTest::newRow("auto into a view without room") << 50 << 40 << -1 << 0 << 0 << 1 << 1;
        QTest::newRow("empty picture") << 0 << 0 << -1 << 100 << 100 << 0 << 0;
    }
    void displayedSize() {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(int, zoom);
        QFETCH(int, viewW);
        QFETCH(int, viewH);
        QFETCH(int, shownW);
        QFETCH(int, shownH);
        // The expected size sits in extra parentheses so the comma inside the braces does not
        // split the macro's arguments.
        QCOMPARE(DisplayedSize(w, h, zoom, viewW, viewH), (TViewSize{shownW, shownH}));
    }

    void scaleAndCentre() {
        // The first argument is divided by the second, and 1.0 comes back when both are zero.
        QCOMPARE(DisplayScale(1000, 750), 1000.0 / 750);
        QCOMPARE(DisplayScale(0, 0), 1.0);
        int x = 0, y = 0;
        // (800 - 400) / 2 = 200 and (600 - 300) / 2 = 150.
        CenteredPosition({0, 0, 800, 600}, 400, 300, x, y);
        QCOMPARE(QPoint(x, y), QPoint(200, 150));
        // Larger than the view: truncation toward zero, not flooring.
        CenteredPosition({0, 0, 100, 100}, 301, 151, x, y);
        // (100 - 301) / 2 is -100.5 and (100 - 151) / 2 is -25.5, both cut toward zero.
        QCOMPARE(QPoint(x, y), QPoint(-100, -25));
        // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
        QCOMPARE(DocumentIndexAt(2.5, 1.0), 2LL);
        QCOMPARE(DocumentIndexAt(3.5, 1.0), 4LL);
    }

    // With size 4 the cells are 16 pixels wide (pixel 15 is still the first colour, 16 the
    // second), and with size 2 they are 4 wide. The first colour sits at the origin and the
    // colours alternate by cell parity: (39, 31) falls in cell (2, 1) and gets the second colour,
    // while (39, 39) falls in cell (2, 2) and gets the first. With the flag off, the whole bitmap
    // is the first colour.
    void checkerboard() {
        TBitmap32 b(40, 40);
        PaintBackground(b, {true, 4, 0xFF7F7F7F, 0xFFFFFFFF});
        QCOMPARE(b.Pixel(0, 0), 0xFF7F7F7Fu);
        QCOMPARE(b.Pixel(15, 15), 0xFF7F7F7Fu);
        QCOMPARE(b.Pixel(16, 0), 0xFFFFFFFFu);
        QCOMPARE(b.Pixel(0, 16), 0xFFFFFFFFu);
        QCOMPARE(b.Pixel(16, 16), 0xFF7F7F7Fu);
        QCOMPARE(b.Pixel(39, 31), 0xFFFFFFFFu);
        QCOMPARE(b.Pixel(39, 39), 0xFF7F7F7Fu);
        PaintBackground(b, {true, 2, 0xFF000000, 0xFF00FF00});
        QCOMPARE(b.Pixel(3, 0), 0xFF000000u);
        QCOMPARE(b.Pixel(4, 0), 0xFF00FF00u);
        PaintBackground(b, {false, 4, 0xFF000000, 0xFFFFFFFF});
        QCOMPARE(b.Pixel(16, 0), 0xFF000000u);
        QCOMPARE(b.Pixel(39, 39), 0xFF000000u);
    }
};

// Runs with a core application only, since nothing here creates widgets.
QTEST_GUILESS_MAIN(ViewGeometryTest)
#include "ViewGeometryTest.moc"
