/*
 * Moves TBitmap32 pictures through the Qt clipboard. Copying builds one QMimeData that holds both
 * a QImage and the alpha block from EncodeAlphaChannel. Pasting first takes the QImage and then,
 * when the block is present, overlays it with DecodeAlphaChannel. ToImage and FromImage copy whole
 * rows of 32-bit words between the two image types, relying on QImage::Format_ARGB32 having the
 * same non-premultiplied word layout.
 */
#include "platform/AlphaClipboard.h"

#include "imaging/core/ImageError.h"
#include "imaging/files/AlphaChannelBlock.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <cstring>
#include <span>

namespace vz {

namespace {

QClipboard* ClipboardOr(QClipboard* clipboard) {
    return clipboard != nullptr ? clipboard : QGuiApplication::clipboard();
}

// The bitmap as a non-premultiplied ARGB image, the same 0xAARRGGBB words.
QImage ToImage(const TBitmap32& bitmap) {
    QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_ARGB32);
    for (int y = 0; y < bitmap.Height(); ++y)
        std::memcpy(image.scanLine(y), bitmap.ScanLine(y), std::size_t(bitmap.Width()) * 4);
    return image;
}

TBitmap32 FromImage(const QImage& source) {
    // Checked before the conversion, so an oversized image raises EImageError before any copy of
    // it is made.
    CheckImageSize(source.width(), source.height());
    // Converting gives non-premultiplied ARGB words; a source without alpha comes out with every
    // alpha byte at 255, that is opaque.
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    TBitmap32 bitmap(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(bitmap.ScanLine(y), image.constScanLine(y), std::size_t(image.width()) * 4);
    return bitmap;
}

} // namespace

QString AlphaClipboardFormat() {
    return QStringLiteral("G32 Bitmap32 Alpha Channel");
}

bool ClipboardHasBitmap(QClipboard* clipboard) {
    const QMimeData* data = ClipboardOr(clipboard)->mimeData();
    return data != nullptr && data->hasImage();
}

void CopyBitmap32ToClipboard(const TBitmap32& bitmap, QClipboard* clipboard) {
    const std::vector<std::uint8_t> block = EncodeAlphaChannel(bitmap);
    auto* data = new QMimeData;
    data->setImageData(ToImage(bitmap));
    data->setData(AlphaClipboardFormat(),
                  QByteArray(reinterpret_cast<const char*>(block.data()), qsizetype(block.size())));
    // The clipboard takes ownership of data.
    ClipboardOr(clipboard)->setMimeData(data);
}

void PasteBitmap32FromClipboard(TBitmap32& dest, QClipboard* clipboard) {
    const QMimeData* data = ClipboardOr(clipboard)->mimeData();
    if (data == nullptr || !data->hasImage()) return;
    const QImage image = qvariant_cast<QImage>(data->imageData());
    if (image.isNull()) return;
    // dest is assigned before the alpha block is read, so a block that DecodeAlphaChannel rejects
    // leaves dest holding the image's colours and alpha.
    dest = FromImage(image);
    if (!data->hasFormat(AlphaClipboardFormat())) return;
    const QByteArray block = data->data(AlphaClipboardFormat());
    DecodeAlphaChannel(std::span(reinterpret_cast<const std::uint8_t*>(block.constData()),
                                 std::size_t(block.size())),
                       dest);
}

} // namespace vz
