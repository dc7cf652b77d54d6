/*
 * Implements helpers the effect dialogs share. One paints a spin box's base colour from whether
 * its text is empty. The other draws the gamma curve as a polyline at half scale.
 */
#include "widgets/DialogControls.h"

#include "imaging/effects/PixelEffects.h"

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QStyle>

namespace vz {

QColor EmptyFieldColor() {
    return QColor(0xFF, 0xA0, 0xA0);
}

bool MarkEmptyField(QAbstractSpinBox* field) {
    const bool empty = field->text().trimmed().isEmpty();
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, empty
                                         ? EmptyFieldColor()
                                         : field->style()->standardPalette().color(QPalette::Base));
    field->setPalette(palette);
    return empty;
}

QImage GammaCurve(double gamma) {
    QImage curve(128, 128, QImage::Format_RGB32);
    curve.fill(Qt::white);
    QPainter painter(&curve);
    painter.setPen(QPen(Qt::black, 1));
    QPoint from(0, 127);
    for (int i = 1; i <= 255; ++i) {
        // Level i goes to x = i / 2 and its output to half height, so level 255 lands at x 127 and
        // fits the 128-pixel image.
        const QPoint to(i >> 1, 127 - GammaLevel(i, gamma) / 2);
        painter.drawLine(from, to);
        from = to;
    }
    return curve;
}

} // namespace vz
