/*
 * Implements the clickable colour patch and the colour conversions the dialogs use. The swatch
 * paints its colour inside its frame and emits Clicked on a left-button release over it. The free
 * functions turn a colour into hexadecimal text, or into a packed integer and back.
 */
#include "widgets/ColorSwatch.h"

#include <QMouseEvent>
#include <QPainter>

namespace vz {

TColorSwatch::TColorSwatch(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setCursor(Qt::PointingHandCursor);
}

void TColorSwatch::SetColor(const QColor& colour) {
    colour_ = colour;
    update();
}

void TColorSwatch::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(contentsRect(), colour_);
    painter.end();
    QFrame::paintEvent(event);
}

void TColorSwatch::mousePressEvent(QMouseEvent* event) {
    // Accepting the press makes this widget the mouse grabber, so the matching release comes here
    // even if the pointer has moved off.
    event->accept();
}

void TColorSwatch::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit Clicked();
}

QString HtmlColorText(const QColor& colour) {
    return QStringLiteral("#%1%2%3")
        .arg(colour.red(), 2, 16, QLatin1Char('0'))
        .arg(colour.green(), 2, 16, QLatin1Char('0'))
        .arg(colour.blue(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

int WindowsColorOf(const QColor& colour) {
    // Example: red 0x12, green 0x34 and blue 0x56 pack to 0x563412.
    return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

QColor ColorOfWindowsValue(int value) {
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

} // namespace vz
