#pragma once

#include "imaging/core/Bitmap32.h"

#include <QColor>
#include <QImage>

#include <QWidget>
#include <cstdint>
#include <vector>

namespace vz {

// The preview control of the effect dialogs: shows its bitmap blended over a
// background colour, either at a display scale (centred; the bitmap keeps its size,
// only the display grows or shrinks) or scaled to fit the control keeping its
// proportions (Lanczos). A press and a release of the left button are reported
// with the control position, so the owner can pan what it draws into the bitmap.
class TPreviewImage : public QWidget {
    Q_OBJECT
public:
    explicit TPreviewImage(QWidget* parent = nullptr);

    const TBitmap32& Bitmap() const { return bitmap_; }
    void SetBitmap(const TBitmap32& bitmap);

    double Scale() const { return scale_; }
    void SetScale(double scale);

    bool Fit() const { return fit_; }
    void SetFit(bool on);
    // SetBitmap and SetFit at once (a fitted picture is resampled once).
    void Show(const TBitmap32& bitmap, bool fit);

    void SetBackground(const QColor& colour);
    // The colour profile of the pictures shown (empty: sRGB); they are shown in the
    // screen's colours.
    void SetColourProfile(std::vector<std::uint8_t> profile);

    // What the control shows, as painted (for checks of the display).
    QImage Shown() const;

signals:
    void ImageMouseDown(QPoint position);
    void ImageMouseUp(QPoint position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Paint(QPainter& painter) const;
    void UpdateShown();

    TBitmap32 bitmap_;
    // What is painted: the bitmap, or resampled to fit in device pixels while
    // fitting, in the screen's colours.
    TBitmap32 shown_;
    std::vector<std::uint8_t> profile_;
    double scale_ = 1.0;
    bool fit_ = false;
    QColor background_ = Qt::white;
};

} // namespace vz
