/*
 * Connects the document's 32-bit bitmaps to Qt's desktop facilities: writing the picture as the
 * wallpaper BMP and applying it, grabbing the primary screen into a bitmap that replaces the
 * document's picture, and rastering a picture onto a white page for printing. Pixels move between
 * TBitmap32 and QImage by copying whole scanlines of four bytes per pixel, so both sides are read
 * with the same four-byte pixel order. Printing builds the page at no more than kPrintRasterDpi
 * and lets the painter scale it up to the printer's resolution.
 */
#include "features/desktop/DesktopOperations.h"

#include "app/document/Document.h"
#include "features/desktop/Wallpaper.h"
#include "imaging/core/ImageError.h"
#include "imaging/core/Picture.h"
#include "imaging/effects/EditOperations.h"
#include "imaging/files/BmpFormat.h"
#include "platform/DataFolder.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vz {

namespace {

// The picture's pixels as an opaque image for the printer (its 24-bit form).
QImage ToOpaqueImage(const TBitmap32& bitmap) {
    // The rows are copied unchanged into an ARGB32 image; the conversion below then drops alpha,
    // so the printer gets an opaque picture.
    QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_ARGB32);
    for (int y = 0; y < bitmap.Height(); ++y)
        std::memcpy(image.scanLine(y), bitmap.ScanLine(y), std::size_t(bitmap.Width()) * 4);
    return image.convertToFormat(QImage::Format_RGB32);
}

TBitmap32 FromOpaqueImage(const QImage& source) {
    // The size is checked before the two conversions and the bitmap allocation.
    CheckImageSize(source.width(), source.height());
    // Dropping the alpha first; the second conversion sets every alpha byte, which a
    // window system's "RGB32" grab may leave undefined.
    const QImage image =
        source.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_ARGB32);
    // The ARGB32 rows are copied as they are, four bytes per pixel.
    TBitmap32 bitmap(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(bitmap.ScanLine(y), image.constScanLine(y), std::size_t(image.width()) * 4);
    return bitmap;
}

} // namespace

void SetWallpaper(const TDocument& document, TWallpaper& wallpaper, const QString& wallpaperFile,
                  bool tile, bool stretch) {
    MakeDataFolder();
    // The file is written before any setting changes, so a failed write throws here and the
    // desktop is not touched.
    WriteBmp(wallpaperFile.toStdString(), Bitmap32ToPicture(document.Bitmap));
    // One change of the desktop: every intermediate style would show for a moment.
    wallpaper.SetAll(wallpaperFile, tile, stretch);
}

TBitmap32 GrabScreen() {
    QScreen* screen = QGuiApplication::primaryScreen();
    // A missing primary screen and a failed grab both end as a null pixmap, which the one check
    // below reports.
    const QPixmap shot = screen ? screen->grabWindow(0) : QPixmap();
    if (shot.isNull()) throw EDocumentError("The screen cannot be captured on this desktop");
    return FromOpaqueImage(shot.toImage());
}

void CaptureScreen(TDocument& document) {
    // The file's metadata no longer describes the picture once the screen replaces it.
    document.AcceptImage(GrabScreen());
    document.ForgetFileMetadata();
}

TBitmap32 PrintPicture(const TBitmap32& picture, const QRect& dest) {
    // An empty destination gives an empty bitmap, which PrintImage then skips drawing.
    if (dest.isEmpty()) return TBitmap32();
    // The page reaches dest's right and bottom edges, not only its size: dest at (10, 20) of
    // 100x50 gives a 110x70 page with a white margin. The sums are done in long long, so they
    // cannot overflow int before CheckImageSize.
    const long long width = (long long)dest.left() + dest.width();
    const long long height = (long long)dest.top() + dest.height();
    CheckImageSize(width, height);
    // The page starts white, the colour that stays outside dest.
    TBitmap32 page(int(width), int(height), 0xFFFFFFFF);
    // The picture is stretched into dest's area of the page.
    MergeStretched(picture, page, TRect{dest.left(), dest.top(), int(width), int(height)});
    return page;
}

void PrintImage(const TBitmap32& picture, QPrinter& printer) {
    QPainter painter;
    if (!painter.begin(&printer)) throw EDocumentError("The print job cannot be started");
    // Drawn at no more than the raster resolution, then scaled to the printer's.
    const double scale = std::min(1.0, double(kPrintRasterDpi) / printer.resolution());
    const QRect page(0, 0, int(std::lround(printer.width() * scale)),
                     int(std::lround(printer.height() * scale)));
    const QRect dest = TDocument::FitRect(QRect(0, 0, picture.Width(), picture.Height()), page);
    const TBitmap32 raster = PrintPicture(picture, dest);
    // Dividing by the scale draws the raster back at the printer's full page size.
    if (!raster.Empty())
        painter.drawImage(QRectF(0, 0, raster.Width() / scale, raster.Height() / scale),
                          ToOpaqueImage(raster));
    // Reached only when no exception was thrown before it.
    painter.end();
}

} // namespace vz
