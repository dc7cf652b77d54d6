#pragma once

#include <QImage>
#include <QPoint>
#include <QWidget>

namespace vz {

// One view of the save options preview: a white field with an image drawn from its
// top-left corner at scale 1, a hand cursor, and the points where a mouse button
// went down and up, for panning.
class TPreviewView : public QWidget {
    Q_OBJECT
public:
    explicit TPreviewView(QWidget* parent = nullptr);

    void SetImage(const QImage& image);
    const QImage& Image() const { return image_; }

signals:
    void Pressed(QPoint point);
    void Released(QPoint point);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage image_;
};

} // namespace vz
