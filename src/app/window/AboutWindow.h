#pragma once

#include <QDialog>
#include <QTimer>

namespace vz {

// "Vistello Zavo " followed by the version as major "." minor, the release number
// written straight after the minor (1.2.3 reads "1.23").
QString AboutVersionText(int major, int minor, int release);

// The About window: borderless, a picture filling it with the product line. Where
// the window system composites it fades in: opacity 0, then 20 more (of 255) every
// 5 ms until it reaches 240 or more, when it becomes 255. A click or any key closes it.
class TAboutWindow : public QDialog {
    Q_OBJECT
public:
    TAboutWindow(const QString& productLine, bool fade, QWidget* parent = nullptr);

    // Opacity on the 0..255 scale of the fade.
    int FadeOpacity() const { return opacity_; }
    bool Fading() const { return timer_.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FadeStep();

    QString productLine_;
    QTimer timer_;
    int opacity_ = 255;
};

} // namespace vz
