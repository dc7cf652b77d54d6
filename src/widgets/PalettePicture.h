#pragma once

#include "imaging/core/Bitmap32.h"

#include <QWidget>

namespace vz {

// The colour disc of the tint page. It reports the mouse entering it, every move
// over it (buttons pressed or not) and every press with its button; PixelAt gives
// the disc's pixel under a control position.
class TPalettePicture : public QWidget {
    Q_OBJECT
public:
    explicit TPalettePicture(int size, QWidget* parent = nullptr);

    const TBitmap32& Disc() const { return disc_; }
    // The disc pixel at `position`; transparent white outside the picture.
    TColor32 PixelAt(QPoint position) const;

signals:
    void MouseEntered();
    void MouseMoved(QPoint position);
    void MousePressed(Qt::MouseButton button, QPoint position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    TBitmap32 disc_;
};

} // namespace vz
