/*
 * Implements the tint page's colour disc widget. It builds the disc bitmap once at the given size
 * and paints it straight from the bitmap's memory. Mouse entry, moves and presses are forwarded as
 * signals, and the owner reads colours through PixelAt.
 */
#include "widgets/PalettePicture.h"

#include "widgets/DialogArt.h"

#include <QMouseEvent>
#include <QPainter>

namespace vz {

TPalettePicture::TPalettePicture(int size, QWidget* parent)
    : QWidget(parent), disc_(ColorDisc(size)) {
    setFixedSize(size, size);
    // Tracking makes moves report even when no button is held.
    setMouseTracking(true);
}

TColor32 TPalettePicture::PixelAt(QPoint position) const {
    if (position.x() < 0 || position.y() < 0 || position.x() >= disc_.Width() ||
        position.y() >= disc_.Height())
        return 0x00FFFFFF;
    return disc_.Pixel(position.x(), position.y());
}

void TPalettePicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (disc_.Empty()) return;
    // The QImage wraps disc_'s pixels without copying them and lives only for this paint.
    const QImage image(reinterpret_cast<const uchar*>(disc_.Bits()), disc_.Width(), disc_.Height(),
                       disc_.Width() * int(sizeof(TColor32)), QImage::Format_ARGB32);
    painter.drawImage(0, 0, image);
}

void TPalettePicture::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    emit MouseEntered();
}

void TPalettePicture::mouseMoveEvent(QMouseEvent* event) {
    emit MouseMoved(event->position().toPoint());
}

void TPalettePicture::mousePressEvent(QMouseEvent* event) {
    emit MousePressed(event->button(), event->position().toPoint());
}

} // namespace vz
