#pragma once

#include "imaging/core/Bitmap32.h"

#include <cstdint>
#include <vector>

#include <QImage>
#include <QWidget>

namespace vz {

// The album's preview (`Preview`): the current picture centred and scaled down
// proportionally to fit (never enlarged), over a white-to-light-blue gradient. A
// double click is reported.
class TAlbumPreview : public QWidget {
    Q_OBJECT
public:
    explicit TAlbumPreview(QWidget* parent = nullptr);

    // `profile` is the picture's colour profile (empty: sRGB), for the screen.
    void SetPicture(const TBitmap32& bitmap, const std::vector<std::uint8_t>& profile = {});
    // The picture as it is drawn now, and where.
    const QImage& Shown() const { return shown_; }
    QRect ShownRect() const;

signals:
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void Rescale();

    TBitmap32 source_; // reduced once to a moderate size, so resizing stays cheap
    QImage shown_;
};

} // namespace vz
