#pragma once

#include <QColor>
#include <QFrame>

namespace vz {

// A framed patch of one colour that reports a left click (on release, like the
// shapes the dialogs use as colour buttons).
class TColorSwatch : public QFrame {
    Q_OBJECT
public:
    explicit TColorSwatch(QWidget* parent = nullptr);

    QColor Color() const { return colour_; }
    void SetColor(const QColor& colour);

signals:
    void Clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QColor colour_ = Qt::white;
};

// "#" followed by six upper-case hexadecimal digits: red, green, blue.
QString HtmlColorText(const QColor& colour);

// A platform colour value (red in the low byte, then green, then blue) and back.
int WindowsColorOf(const QColor& colour);
QColor ColorOfWindowsValue(int value);

} // namespace vz
