#pragma once

#include "imaging/core/Bitmap32.h"

#include <QRect>
#include <QString>

class QPrinter;

namespace vz {

class TDocument;
class TWallpaper;

// The desktop operations on the document's picture and file.

// The document's picture goes to "Wallpaper.bmp" at `wallpaperFile` (overwritten;
// the data folder is made when missing), then Tile, Stretch and the wallpaper path
// are set. EImageError or EFileError when the picture cannot be written (an empty
// document, a full disk); the desktop is then left alone.
void SetWallpaper(const TDocument& document, TWallpaper& wallpaper, const QString& wallpaperFile,
                  bool tile, bool stretch);

// The primary screen's contents from its top-left corner, opaque, at the screen's
// own pixel size. EDocumentError when the window system gives no picture.
TBitmap32 GrabScreen();

// The screen becomes the document's picture; the previous picture becomes the undo
// copy and the file name stays.
void CaptureScreen(TDocument& document);

// The printed page's picture: `dest` (a rectangle of the page's raster, usually
// FitRect of the picture in the page) filled with the picture stretched with the
// Lanczos filter and composed over white; the rest up to dest's right and bottom
// edges is white. An empty dest gives an empty bitmap.
TBitmap32 PrintPicture(const TBitmap32& picture, const QRect& dest);

// The raster resolution of printing: a printer's own finer resolution would ask for
// pictures of hundreds of megabytes for no visible gain.
inline constexpr int kPrintRasterDpi = 300;

// Prints the picture on one page of the printer: fitted to the printable area
// (enlarged when smaller), centred, on white. EDocumentError when the print job
// cannot start. The job is ended whatever happens.
void PrintImage(const TBitmap32& picture, QPrinter& printer);

} // namespace vz
