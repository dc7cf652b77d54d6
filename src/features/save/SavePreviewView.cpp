/*
 * Implements the preview view: it keeps a QImage, repaints when SetImage replaces it, and reports
 * press and release points in widget coordinates as signals, switching between open and closed
 * hand cursors.
 */
#include "features/save/SavePreviewView.h"

#include "imaging/files/SavePreview.h"

#include <QMouseEvent>
#include <QPainter>

namespace vz {

TPreviewView::TPreviewView(QWidget* parent) : QWidget(parent) {
    // A fixed size, so an image larger than the view is clipped at the right and bottom.
    setFixedSize(kPreviewWidth, kPreviewHeight);
    setCursor(Qt::OpenHandCursor);
}

void TPreviewView::SetImage(const QImage& image) {
    image_ = image;
    update();
}

void TPreviewView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // A null image leaves only the white field.
    if (!image_.isNull()) painter.drawImage(QPoint(0, 0), image_);
}

void TPreviewView::mousePressEvent(QMouseEvent* event) {
    setCursor(Qt::ClosedHandCursor);
    emit Pressed(event->position().toPoint());
}

void TPreviewView::mouseReleaseEvent(QMouseEvent* event) {
    setCursor(Qt::OpenHandCursor);
    emit Released(event->position().toPoint());
}

} // namespace vz
