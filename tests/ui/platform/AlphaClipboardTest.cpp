/*
 * Checks that copying a TBitmap32 puts both a plain image and an alpha item in its own clipboard
 * format, and that pasting combines them back into the exact pixels. Other tests build the
 * clipboard by hand to cover the other cases: an opaque platform image plus the item, a plain
 * image from another program, an image with its own alpha, no image at all, and an item whose
 * count does not match. cleanup empties the clipboard after each test, so no test sees what an
 * earlier one left behind.
 */
#include "platform/AlphaClipboard.h"
#include "imaging/files/AlphaChannelBlock.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QtTest>

using namespace vz;

namespace {

// 3 x 2 with the alpha bytes 0, 64, 128 / 192, 255, 255; the transparent pixel has a
// colour of its own, which must survive too.
TBitmap32 Sample() {
    // Pixel i goes to column i % 3, row i / 3; for example i = 4 lands at (1, 1) with red 167,
    // green 130, blue 12 and alpha 255.
    TBitmap32 b(3, 2);
    const unsigned alpha[6] = {0, 64, 128, 192, 255, 255};
    for (int i = 0; i < 6; ++i)
        b.SetPixel(i % 3, i / 3, Color32(40 * i + 7, 250 - 30 * i, 3 * i, alpha[i]));
    return b;
}

// Each int is cut to one char, so values up to 255 give raw bytes.
QByteArray Block(std::initializer_list<int> bytes) {
    QByteArray block;
    for (int b : bytes)
        block.append(char(b));
    return block;
}

} // namespace

class AlphaClipboardTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { QApplication::clipboard()->clear(); }

    void copyPutsImageAndTenByteAlphaItem() {
        CopyBitmap32ToClipboard(Sample());
        QVERIFY(ClipboardHasBitmap());
        const QMimeData* data = QApplication::clipboard()->mimeData();
        QVERIFY(data->hasFormat(QStringLiteral("G32 Bitmap32 Alpha Channel")));
        // The item is the pixel count, here 6 as four little-endian bytes, followed by one alpha
        // byte per pixel in row order.
        QCOMPARE(data->data(AlphaClipboardFormat()),
                 Block({6, 0, 0, 0, 0, 64, 128, 192, 255, 255}));
        // Other programs see a plain image of the same size and colours.
        const QImage image =
            QApplication::clipboard()->image().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(image.size(), QSize(3, 2));
        // Pixel (2, 1) is opaque, so the platform image must match it exactly.
        QCOMPARE(image.pixel(2, 1), Sample().Pixel(2, 1));
    }

    void roundTripKeepsEveryPixelExactly() {
        const TBitmap32 sample = Sample();
        CopyBitmap32ToClipboard(sample);
        // A 7 x 7 white target shows that the paste replaces both the size and the contents.
        TBitmap32 dest(7, 7, 0xFFFFFFFF);
        PasteBitmap32FromClipboard(dest);
        QVERIFY(dest == sample);
    }

    void alphaItemRestoresAlphaThePlatformImageLost() {
        // As a platform clipboard without alpha would hand the image back.
        const TBitmap32 sample = Sample();
        QImage opaque(3, 2, QImage::Format_RGB32);
        for (int i = 0; i < 6; ++i)
            opaque.setPixel(i % 3, i / 3, sample.Pixel(i % 3, i / 3) | 0xFF000000u);
        auto* data = new QMimeData;
        data->setImageData(opaque);
        const std::vector<std::uint8_t> block = EncodeAlphaChannel(sample);
        data->setData(
            AlphaClipboardFormat(),
            QByteArray(reinterpret_cast<const char*>(block.data()), qsizetype(block.size())));
        QApplication::clipboard()->setMimeData(data);
        TBitmap32 dest;
        PasteBitmap32FromClipboard(dest);
        // Only the item can restore alpha 0 and keep the transparent pixel's own colour.
        QVERIFY(dest == sample);
    }

    void plainImageFromAnotherProgramPastesOpaque() {
        QImage plain(4, 3, QImage::Format_RGB32);
        plain.fill(QColor(10, 20, 30));
        plain.setPixel(1, 2, qRgb(200, 100, 50));
        QApplication::clipboard()->setImage(plain);
        QVERIFY(ClipboardHasBitmap());
        TBitmap32 dest;
        PasteBitmap32FromClipboard(dest);
        QCOMPARE(dest.Width(), 4);
        QCOMPARE(dest.Height(), 3);
        // Pixels from an RGB32 image arrive with alpha 255.
        QCOMPARE(dest.Pixel(0, 0), Color32(10, 20, 30, 255));
        QCOMPARE(dest.Pixel(1, 2), Color32(200, 100, 50, 255));
    }

    void imageWithAlphaButNoItemKeepsTheImagesAlpha() {
        QImage image(2, 1, QImage::Format_ARGB32);
        image.setPixel(0, 0, qRgba(1, 2, 3, 4));
        image.setPixel(1, 0, qRgba(9, 8, 7, 255));
        QApplication::clipboard()->setImage(image);
        TBitmap32 dest;
        PasteBitmap32FromClipboard(dest);
        QCOMPARE(dest.Pixel(0, 0), Color32(1, 2, 3, 4));
        QCOMPARE(dest.Pixel(1, 0), Color32(9, 8, 7, 255));
    }

    void noImageLeavesTheTargetUntouched() {
        // 0x80 in the top byte makes every pixel half transparent, so any paste would show.
        const TBitmap32 before(2, 2, 0x80112233);
        QApplication::clipboard()->setText(QStringLiteral("just text"));
        QVERIFY(!ClipboardHasBitmap());
        TBitmap32 dest = before;
        PasteBitmap32FromClipboard(dest);
        QVERIFY(dest == before);

        // The alpha item alone counts as empty.
        auto* onlyAlpha = new QMimeData;
        // A well-formed block of four alphas still does not count as a bitmap without an image.
        onlyAlpha->setData(AlphaClipboardFormat(), Block({4, 0, 0, 0, 1, 2, 3, 4}));
        QApplication::clipboard()->setMimeData(onlyAlpha);
        QVERIFY(!ClipboardHasBitmap());
        PasteBitmap32FromClipboard(dest);
        QVERIFY(dest == before);
    }

    void itemOfAnotherSizeRaisesAfterTheColoursArrived() {
        QImage image(2, 2, QImage::Format_RGB32);
        image.fill(QColor(5, 6, 7));
        auto* data = new QMimeData;
        data->setImageData(image);
        // The block holds 6 alphas, but the image has only 2 x 2 = 4 pixels.
        data->setData(AlphaClipboardFormat(), Block({6, 0, 0, 0, 0, 64, 128, 192, 255, 255}));
        QApplication::clipboard()->setMimeData(data);

        TBitmap32 dest(9, 9, 0);
        try {
            PasteBitmap32FromClipboard(dest);
            QFAIL("a mismatching alpha item was accepted");
        } catch (const EAlphaBlockError& e) {
            QCOMPARE(QString::fromUtf8(e.what()),
                     QStringLiteral("Alpha count does not match Bitmap pixel count, "
                                    "PasteBitmap32FromClipboard(const Dest: TBitmap32); "
                                    "(EG_ClipboardBitmap32, line 128)"));
        }
        // The 9 x 9 target already holds the 2 x 2 colours, so the size check comes after the
        // colours are written.
        QVERIFY(dest == TBitmap32(2, 2, Color32(5, 6, 7)));
    }
};

QTEST_MAIN(AlphaClipboardTest)
#include "AlphaClipboardTest.moc"
