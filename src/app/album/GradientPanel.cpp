/*
 * Paints a gradient across the whole widget from one colour to the other. When a caption is set,
 * it draws the caption over the gradient, at the left and centred vertically. SetCaption stores
 * the text and asks for a repaint.
 */
#include "app/album/GradientPanel.h"

#include <QLinearGradient>
#include <QPainter>

namespace vz {

namespace {
constexpr int kCaptionIndent = 6;
}

TGradientPanel::TGradientPanel(QColor from, QColor to, Qt::Orientation direction, QWidget* parent)
    : QWidget(parent), from_(from), to_(to), direction_(direction) {}

void TGradientPanel::SetCaption(const QString& caption) {
    caption_ = caption;
    // update() queues a repaint instead of painting now, so several caption changes in a row cost
    // a single paint.
    update();
}

void TGradientPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF r = rect();
    QLinearGradient gradient(r.topLeft(),
                             direction_ == Qt::Horizontal ? r.topRight() : r.bottomLeft());
    gradient.setColorAt(0, from_);
    gradient.setColorAt(1, to_);
    painter.fillRect(r, gradient);
    if (caption_.isEmpty()) return;
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    // The text uses the widget's own font and window-text colour, inset from the left edge by
    // kCaptionIndent.
    painter.drawText(rect().adjusted(kCaptionIndent, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     caption_);
}

} // namespace vz
