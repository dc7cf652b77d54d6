// Draws the toolbar's pictures at build time: toolbar_art STRIP.png STRIP2X.png
// TILE.png TILE2X.png [SHEET.png], the 2X files drawn at twice the resolution for
// desktops scaled 2x. The optional sheet shows every button in its three looks on
// the toolbar's background, twice the size, for looking them over.

#include "features/toolbar/ToolbarArt.h"

#include <QGuiApplication>
#include <QPainter>

#include <cstdio>

namespace {

QImage ContactSheet() {
    using namespace vz;
    const QImage strip = ToolbarStrip();
    const QImage tile = ToolbarTile();
    const int columns = 3, cellW = kToolbarPictureWidth + 8, cellH = tile.height();
    QImage sheet(columns * 3 * cellW, 6 * cellH, QImage::Format_ARGB32);
    QPainter p(&sheet);
    p.drawTiledPixmap(sheet.rect(), QPixmap::fromImage(tile));
    for (int button = 0; button < kToolbarArtButtons; ++button) {
        const int row = button / columns, column = button % columns;
        for (int look = 0; look < 3; ++look) {
            const QRect source((button * 3 + look) * kToolbarPictureWidth, 0, kToolbarPictureWidth,
                               kToolbarPictureHeight);
            p.drawImage(QPoint((column * 3 + look) * cellW + 4, row * cellH + 1), strip, source);
        }
    }
    p.end();
    return sheet.scaled(sheet.size() * 2);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr,
                     "usage: toolbar_art STRIP.png STRIP2X.png TILE.png TILE2X.png [SHEET.png]\n");
        return 2;
    }
    QGuiApplication application(argc, argv);
    bool written = vz::ToolbarStrip(1).save(QString::fromLocal8Bit(argv[1]), "PNG") &&
                   vz::ToolbarStrip(2).save(QString::fromLocal8Bit(argv[2]), "PNG") &&
                   vz::ToolbarTile(1).save(QString::fromLocal8Bit(argv[3]), "PNG") &&
                   vz::ToolbarTile(2).save(QString::fromLocal8Bit(argv[4]), "PNG");
    if (argc > 5) written = written && ContactSheet().save(QString::fromLocal8Bit(argv[5]), "PNG");
    if (!written) {
        std::fprintf(stderr, "toolbar_art: cannot write the pictures\n");
        return 1;
    }
    return 0;
}
