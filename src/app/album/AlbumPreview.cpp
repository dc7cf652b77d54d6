/*
 * Shows one picture in the album panel. SetPicture shrinks the picture once to at most kKeptSide
 * pixels on a side and converts it to the screen's colours. Rescale then refits that kept copy to
 * the widget's size in device pixels after every resize, and paintEvent draws it centred at
 * ShownRect over a vertical gradient.
 */
#include "app/album/AlbumPreview.h"

#include "app/album/AlbumThumbnails.h"
#include "imaging/files/Thumbnail.h"
#include "imaging/files/ThumbnailFrame.h"
#include "widgets/DisplayColour.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace vz {

namespace {
// The preview keeps at most this much of the picture; the panel is far smaller.
constexpr int kKeptSide = 512;
} // namespace

TAlbumPreview::TAlbumPreview(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("AlbumPreview"));
}

void TAlbumPreview::SetPicture(const TBitmap32& bitmap, const std::vector<std::uint8_t>& profile) {
    const TThumbnailSize kept =
        FitDownSizeOf(bitmap.Width(), bitmap.Height(), kKeptSide, kKeptSide);
    // An empty bitmap clears source_, so Rescale below clears shown_ and only the gradient is
    // painted.
    source_ = bitmap.Empty() ? TBitmap32() : StretchBitmap(bitmap, kept.Width, kept.Height);
    ToDisplayColours(source_, profile);
    Rescale();
}

void TAlbumPreview::Rescale() {
    // A widget with no area yet, as before its first layout, gets a null image rather than a
    // picture stretched to nothing.
    if (source_.Empty() || width() < 1 || height() < 1) {
        shown_ = QImage();
    } else {
        // Fitted in device pixels, so a scaled desktop shows it sharp.
        const qreal ratio = devicePixelRatioF();
        const TThumbnailSize fit =
            FitDownSizeOf(source_.Width(), source_.Height(), int(std::lround(width() * ratio)),
                          int(std::lround(height() * ratio)));
        shown_ = ToImage(StretchBitmap(source_, fit.Width, fit.Height));
        // With the ratio set, Qt draws the image at its device-independent size. At ratio 2, for
        // example, a 400x300 image covers 200x150 logical pixels, which is the size ShownRect
        // centres.
        shown_.setDevicePixelRatio(ratio);
    }
    // Repaints even when shown_ was cleared, so a removed picture disappears.
    update();
}

QRect TAlbumPreview::ShownRect() const {
    const QSize s = shown_.deviceIndependentSize().toSize();
    // Integer centring: a 200-pixel image in a 301-pixel panel starts at x = 50, and the odd pixel
    // falls to the right.
    return {(width() - s.width()) / 2, (height() - s.height()) / 2, s.width(), s.height()};
}

void TAlbumPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, Qt::white);
    gradient.setColorAt(1, QColor::fromRgb(kAlbumBackground));
    painter.fillRect(rect(), gradient);
    if (!shown_.isNull()) painter.drawImage(ShownRect().topLeft(), shown_);
}

void TAlbumPreview::resizeEvent(QResizeEvent*) {
    Rescale();
}

void TAlbumPreview::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit doubleClicked();
}

} // namespace vz
