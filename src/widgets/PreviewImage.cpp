/*
 * Implements the effect dialogs' preview widget. Each setter that changes the bitmap, fit mode or
 * profile rebuilds shown_ through UpdateShown, as does a resize. UpdateShown takes the bitmap as
 * it is or resamples it to the control in device pixels, then converts it to the screen's colours.
 * Paint draws shown_ centred over the background.
 */
#include "widgets/PreviewImage.h"

#include "imaging/effects/Resampler.h"
#include "widgets/DisplayColour.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vz {

namespace {

// The bitmap's pixels as a non-premultiplied ARGB image; valid while `bitmap` is.
QImage ImageView(const TBitmap32& bitmap) {
    if (bitmap.Empty()) return {};
    return QImage(reinterpret_cast<const uchar*>(bitmap.Bits()), bitmap.Width(), bitmap.Height(),
                  bitmap.Width() * int(sizeof(TColor32)), QImage::Format_ARGB32);
}

} // namespace

TPreviewImage::TPreviewImage(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::OpenHandCursor);
    // Opaque painting is allowed because Paint first fills the whole rect with the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPreviewImage::SetBitmap(const TBitmap32& bitmap) {
    bitmap_ = bitmap;
    UpdateShown();
    update();
}

void TPreviewImage::SetScale(double scale) {
    scale_ = scale;
    update();
}

void TPreviewImage::SetFit(bool on) {
    fit_ = on;
    UpdateShown();
    update();
}

void TPreviewImage::Show(const TBitmap32& bitmap, bool fit) {
    bitmap_ = bitmap;
    fit_ = fit;
    UpdateShown();
    update();
}

void TPreviewImage::SetBackground(const QColor& colour) {
    background_ = colour;
    update();
}

void TPreviewImage::SetColourProfile(std::vector<std::uint8_t> profile) {
    profile_ = std::move(profile);
    UpdateShown();
    update();
}

void TPreviewImage::UpdateShown() {
    // Cleared first, so an empty bitmap or a zero-size control paints only the background.
    shown_ = TBitmap32();
    if (bitmap_.Empty()) return;
    if (!fit_) {
        shown_ = bitmap_;
    } else {
        if (width() < 1 || height() < 1) return;
        // Fitted in device pixels, so a scaled desktop shows it sharp.
        const double ratio =
            std::min(double(width()) / bitmap_.Width(), double(height()) / bitmap_.Height()) *
            devicePixelRatioF();
        // At least one pixel each way, so a very thin picture never resamples to a zero size.
        const int w = std::max(1, int(std::lround(bitmap_.Width() * ratio)));
        const int h = std::max(1, int(std::lround(bitmap_.Height() * ratio)));
        shown_ = Resample(bitmap_, w, h, TResizeFilter::Lanczos);
    }
    ToDisplayColours(shown_, profile_);
}

QImage TPreviewImage::Shown() const {
    QImage shown(size(), QImage::Format_ARGB32);
    QPainter painter(&shown);
    Paint(painter);
    return shown;
}

void TPreviewImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Paint(painter);
}

void TPreviewImage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    UpdateShown();
}

void TPreviewImage::Paint(QPainter& painter) const {
    painter.fillRect(rect(), background_);
    const TBitmap32& shown = shown_;
    if (shown.Empty()) return;
    // A fitted shown_ is in device pixels, so dividing by the ratio brings it back to logical
    // size: the 200 x 100 above paints as 100 x 50.
    const double scale = fit_ ? 1.0 / devicePixelRatioF() : scale_;
    const QSizeF size(shown.Width() * scale, shown.Height() * scale);
    const QRectF target(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2),
                        size);
    painter.drawImage(target, ImageView(shown));
}

void TPreviewImage::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit ImageMouseDown(event->position().toPoint());
}

void TPreviewImage::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit ImageMouseUp(event->position().toPoint());
}

} // namespace vz
