// The toolbar's picture list on scaled screens: whole ratios get pictures of one
// device pixel per device pixel, from the double pictures where the ratio is even,
// else by repeating the plain pixels; nothing is ever blended.

#include "features/toolbar/ToolbarImageList.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

using namespace vz;

namespace {

// A picture whose every pixel differs from its neighbours, so any blending shows.
QPixmap Checker(int width, int height, int seed) {
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y,
                           qRgb((x * 37 + seed) & 255, (y * 53) & 255, (x + y) & 1 ? 255 : 0));
    return QPixmap::fromImage(image);
}

// Two pictures of 4 x 3 side by side.
QPixmap Strip(int scale, int seed) {
    return Checker(8 * scale, 3 * scale, seed);
}

// True when `shown` is `source` with each pixel repeated `factor` times both ways.
bool Repeats(const QImage& shown, const QImage& source, int factor) {
    if (shown.size() != source.size() * factor) return false;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) != source.pixel(x / factor, y / factor)) return false;
    return true;
}

QImage Part(const QPixmap& strip, int index, int width) {
    return strip.copy(index * width, 0, width, strip.height())
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class ToolbarImageListTest : public QObject {
    Q_OBJECT
private slots:
    void WholeRatiosGetSharpPictures() {
        const QPixmap plain = Strip(1, 0), doubled = Strip(2, 99);
        const TToolbarImageList withDoubles = TToolbarImageList::FromStrips(plain, doubled, 4);
        const TToolbarImageList plainOnly = TToolbarImageList::FromStrip(plain, 4);
        // A double strip of the wrong size is not used.
        const TToolbarImageList wrongDoubles =
            TToolbarImageList::FromStrips(plain, Strip(3, 99), 4);
        struct TCase {
            const char* what;
            const TToolbarImageList& list;
            qreal ratio;
            const QPixmap& source; // the strip the picture comes from
            int factor;            // each of its pixels repeated so often
        };
        const TCase cases[] = {
            {"plain at 1", withDoubles, 1, plain, 1},
            {"double art at 2", withDoubles, 2, doubled, 1},
            {"plain repeated at 3", withDoubles, 3, plain, 3},
            {"double art repeated at 4", withDoubles, 4, doubled, 2},
            {"plain repeated at 2", plainOnly, 2, plain, 2},
            {"plain repeated at 3 without doubles", plainOnly, 3, plain, 3},
            {"wrong doubles ignored", wrongDoubles, 2, plain, 2},
            {"plain at a fractional ratio", withDoubles, 1.5, plain, 1},
        };
        for (const TCase& c : cases) {
            QCOMPARE(c.list.Count(), 2);
            for (int index : {0, 1}) {
                const QPixmap shown = c.list.Picture(index, c.ratio);
                const int width = c.source.width() / 2;
                QVERIFY2(Repeats(shown.toImage().convertToFormat(QImage::Format_ARGB32),
                                 Part(c.source, index, width), c.factor),
                         c.what);
                const qreal expectedRatio = c.ratio == qreal(int(c.ratio)) ? c.ratio : 1;
                QCOMPARE(shown.devicePixelRatio(), expectedRatio);
                // Drawn in the same place at every ratio.
                QCOMPARE(shown.deviceIndependentSize(), QSizeF(4, 3));
            }
        }
        QVERIFY(withDoubles.Picture(2, 2).isNull());
        QVERIFY(withDoubles.Picture(-1, 2).isNull());
    }

    void DrawingOnAScaledDeviceUsesItsDevicePixels() {
        const QPixmap plain = Strip(1, 0), doubled = Strip(2, 99);
        const TToolbarImageList list = TToolbarImageList::FromStrips(plain, doubled, 4);
        for (int ratio : {1, 2, 3}) {
            QImage canvas(8 * ratio, 6 * ratio, QImage::Format_ARGB32);
            canvas.setDevicePixelRatio(ratio);
            canvas.fill(Qt::transparent);
            {
                QPainter painter(&canvas);
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                list.Draw(painter, 2, 1, 1);
            }
            const QImage drawn = canvas.copy(2 * ratio, 1 * ratio, 4 * ratio, 3 * ratio);
            const bool even = ratio % 2 == 0;
            QVERIFY2(Repeats(drawn, Part(even ? doubled : plain, 1, even ? 8 : 4),
                             even ? ratio / 2 : ratio),
                     qPrintable(QString::number(ratio)));
        }
    }
};

QTEST_MAIN(ToolbarImageListTest)
#include "ToolbarImageListTest.moc"
