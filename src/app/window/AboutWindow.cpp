/*
 * Draws the About window's picture and closes it on any click or key. When fading, a 5 ms timer
 * calls FadeStep, which raises the opacity until it reaches full and then stops the timer.
 */
#include "app/window/AboutWindow.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>

namespace vz {

QString AboutVersionText(int major, int minor, int release) {
    return QStringLiteral("Vistello Zavo %1.%2%3").arg(major).arg(minor).arg(release);
}

TAboutWindow::TAboutWindow(const QString& productLine, bool fade, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), productLine_(productLine) {
    // Fixed size, because the hill outline in paintEvent uses fixed x and y positions.
    setFixedSize(420, 240);
    timer_.setInterval(5);
    connect(&timer_, &QTimer::timeout, this, &TAboutWindow::FadeStep);
    if (fade) {
        // Without a fade the window keeps opacity_ 255 and is never made transparent.
        opacity_ = 0;
        setWindowOpacity(0.0);
        timer_.start();
    }
}

void TAboutWindow::FadeStep() {
    opacity_ += 20;
    // After 12 steps (about 60 ms) opacity_ is 240. It is set to 255 so the window ends fully
    // opaque rather than at 240.
    if (opacity_ >= 240) {
        opacity_ = 255;
        timer_.stop();
    }
    setWindowOpacity(opacity_ / 255.0);
}

void TAboutWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QLinearGradient sky(0, 0, 0, height());
    sky.setColorAt(0.0, QColor(0x1B, 0x3A, 0x5C));
    sky.setColorAt(0.7, QColor(0x4F, 0x86, 0xB8));
    sky.setColorAt(1.0, QColor(0xE8, 0xB0, 0x6A));
    painter.fillRect(rect(), sky);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 40));
    painter.drawEllipse(QPoint(width() - 90, 80), 55, 55);
    painter.setBrush(QColor(0x22, 0x33, 0x22));
    // The hill's first and last points sit on the bottom corners, so the dark shape always covers
    // the full width.
    painter.drawPolygon(QPolygon({QPoint(0, height()), QPoint(120, 150), QPoint(210, 200),
                                  QPoint(300, 130), QPoint(width(), height())}));
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPointSize(14);
    font.setBold(true);
    painter.setFont(font);
    // The product line is drawn inside a 20 pixel margin.
    painter.drawText(rect().adjusted(20, 20, -20, -20), Qt::AlignLeft | Qt::AlignTop, productLine_);
}

void TAboutWindow::mousePressEvent(QMouseEvent*) {
    // Any click or key ends the dialog with the Accepted result.
    accept();
}

void TAboutWindow::keyPressEvent(QKeyEvent*) {
    accept();
}

} // namespace vz
