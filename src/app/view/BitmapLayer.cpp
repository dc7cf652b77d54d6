/*
 * Turns a 32-bit bitmap into QImages ready to paint, and keeps a layer's scaled pixels between
 * paints. ToPaintImage copies the wanted rows in parallel bands through PaintRow, which runs the
 * optional colour transform and then forces full alpha or premultiplies. TBitmapLayer keeps the
 * scaled part of its displayed rectangle in cache_, cacheRegion_ and cacheSize_. The setters that
 * change the pixels clear that cache through Invalidate, while master alpha only asks for a
 * repaint. Paint calls Prepare, which rescales only when the cache misses the visible part or the
 * displayed size has changed; AdoptPrepared fills the cache with pixels scaled elsewhere.
 */
#include "app/view/BitmapLayer.h"

#include "app/view/ImageView.h"
#include "app/view/ViewResampler.h"
#include "imaging/effects/ParallelRows.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vz {

namespace {

// One row as painted: converted for the screen (straight colours), then opaque or
// premultiplied.
void PaintRow(const TColor32* in, TColor32* out, int width, bool opaque,
              const TColourTransform* colour) {
    // The transform works in place on the output row, so the source bitmap is never altered.
    std::copy(in, in + width, out);
    if (colour) colour->Apply(out, std::size_t(width));
    // In the opaque case the alpha byte is set to 255 whatever the bitmap holds, since
    // Format_RGB32 expects 0xFF there.
    if (opaque) {
        for (int x = 0; x < width; ++x)
            out[x] |= 0xFF000000u;
        return;
    }
    for (int x = 0; x < width; ++x) {
        const TColor32 c = out[x];
        const unsigned a = AlphaOf(c);
        // Fully opaque pixels are left as they are, because premultiplying by 255/255 changes
        // nothing.
        if (a != 255) {
            // x * a / 255 rounded, without a division.
            auto mul = [a](unsigned v) {
                // For example, v = 200 and a = 128 give t = 25728, then (25728 + 100) >> 8 = 100,
                // which is 200 * 128 / 255 = 100.4 rounded.
                unsigned t = v * a + 128;
                return (t + (t >> 8)) >> 8;
            };
            out[x] = Color32(mul(RedOf(c)), mul(GreenOf(c)), mul(BlueOf(c)), a);
        }
    }
}

} // namespace

QImage ToPaintImage(const TBitmap32& bitmap, const QRect& part, bool opaque,
                    const TColourTransform* colour) {
    // The part is clipped to the bitmap first; a part lying wholly outside it gives a null image.
    const QRect area = part & QRect(0, 0, bitmap.Width(), bitmap.Height());
    if (area.isEmpty()) return {};
    QImage image(area.size(), opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    uchar* const bits = image.bits(); // detached once, before the bands share it
    const qsizetype bytesPerLine = image.bytesPerLine();
    // A screenful of colour conversion is worth both cores.
    ParallelRows(area.height(), area.width() * (colour ? 16LL : 2LL), [&](int first, int last) {
        // Each band writes only its own rows [first, last), and image row y comes from bitmap row
        // area.top() + y, starting at column area.left().
        for (int y = first; y < last; ++y)
            PaintRow(bitmap.ScanLine(area.top() + y) + area.left(),
                     reinterpret_cast<TColor32*>(bits + bytesPerLine * y), area.width(), opaque,
                     colour);
    });
    return image;
}

void TBitmapLayer::SetBitmap(const TBitmap32& bitmap) {
    bitmap_ = bitmap;
    Invalidate();
}

void TBitmapLayer::SetDrawMode(TDrawMode mode) {
    if (drawMode_ == mode) return;
    drawMode_ = mode;
    Invalidate();
}

// Out-of-range values are clamped, so 300 becomes 255. Only a repaint is asked for, because Paint
// applies this value as painter opacity and the cached pixels stay valid.
void TBitmapLayer::SetMasterAlpha(int alpha) {
    alpha = std::clamp(alpha, 0, 255);
    if (masterAlpha_ == alpha) return;
    masterAlpha_ = alpha;
    Changed();
}

void TBitmapLayer::SetResampler(TResampler resampler) {
    if (resampler_ == resampler) return;
    resampler_ = resampler;
    Invalidate();
}

// The pointers are compared, not the transforms, so a different object with the same effect still
// clears the cache.
void TBitmapLayer::SetColourTransform(std::shared_ptr<const TColourTransform> transform) {
    if (colour_ == transform) return;
    colour_ = std::move(transform);
    Invalidate();
}

void TBitmapLayer::SetLocation(const QRectF& location) {
    // Moving keeps the scaled pixels; only a new displayed size needs new ones.
    if (location.size() != Location().size()) cache_ = QImage();
    TPositionedLayer::SetLocation(location);
}

void TBitmapLayer::Invalidate() {
    cache_ = QImage();
    Changed();
}

// Each edge and extent is rounded on its own. For example, left 0.5 and width 10.4 give 1 and 10.
QRect TBitmapLayer::DisplayedRect() const {
    const QRectF& r = Location();
    return QRect(int(std::lround(r.left())), int(std::lround(r.top())), int(std::lround(r.width())),
                 int(std::lround(r.height())));
}

QImage TBitmapLayer::ScaledRegion(const TBitmap32& bitmap, const QSize& size, const QRect& region,
                                  TResampler resampler, TDrawMode mode,
                                  const TColourTransform* colour) {
    const bool opaque = mode == TDrawMode::Opaque;
    // At the bitmap's own size nothing is scaled; only the region is converted.
    if (size == QSize(bitmap.Width(), bitmap.Height()))
        return ToPaintImage(bitmap, region, opaque, colour);
    if (resampler == TResampler::Lanczos) {
        // QRect's right() and bottom() are inclusive, hence the + 1. For example, a 100x50 region
        // at (10, 20) is passed as 10, 20, 110, 70.
        TBitmap32 scaled =
            ScaleRegion(bitmap, size.width(), size.height(),
                        {region.left(), region.top(), region.right() + 1, region.bottom() + 1});
        return ToPaintImage(scaled, QRect(0, 0, scaled.Width(), scaled.Height()), opaque, colour);
    }
    // Only overlays use the other resamplers; they are small, so converting the
    // whole bitmap before scaling costs little.
    QImage whole =
        ToPaintImage(bitmap, QRect(0, 0, bitmap.Width(), bitmap.Height()), opaque, colour);
    // Source composition copies the scaled pixels, alpha included, into the transparent image
    // instead of blending them. Drawing the whole bitmap at minus the region's offset puts the
    // region's corner at (0, 0).
    QImage image(region.size(), whole.format());
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, resampler == TResampler::Linear);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRectF(-region.left(), -region.top(), size.width(), size.height()), whole);
    return image;
}

QRect TBitmapLayer::PreparedRegion(const QRect& shown, const QRect& viewport) {
    // The margin is a quarter of the viewport on every side. For example, an 800x600 viewport is
    // widened by 200 and 150, giving 1200x900, before it is cut to the shown rectangle and moved
    // into picture coordinates.
    const int marginX = viewport.width() / 4;
    const int marginY = viewport.height() / 4;
    return (viewport.adjusted(-marginX, -marginY, marginX, marginY) & shown)
        .translated(-shown.topLeft());
}

void TBitmapLayer::AdoptPrepared(const QImage& image, const QRect& region) {
    // A null image or one whose size differs from the region's is ignored. The displayed size
    // recorded is the current one, so the image must have been scaled for the layer's present
    // size.
    if (image.isNull() || image.size() != region.size()) return;
    cache_ = image;
    cacheRegion_ = region;
    cacheSize_ = DisplayedRect().size();
    Changed();
}

void TBitmapLayer::Prepare(const QRect& viewport) {
    const QRect shown = DisplayedRect();
    // With nothing to show, the cache is cleared, so Paint draws nothing.
    if (bitmap_.Empty() || shown.isEmpty()) {
        cache_ = QImage();
        return;
    }
    const QRect visible = (shown & viewport).translated(-shown.topLeft());
    // When the layer is off-screen the cache is kept, ready for when the view comes back over it.
    if (visible.isEmpty()) return;
    // The cache is reused while the displayed size is unchanged and the cache still covers the
    // visible part, for instance while a drag stays within the margin.
    if (!cache_.isNull() && cacheSize_ == shown.size() && cacheRegion_.contains(visible)) return;
    cacheRegion_ = PreparedRegion(shown, viewport);
    cacheSize_ = shown.size();
    cache_ =
        ScaledRegion(bitmap_, shown.size(), cacheRegion_, resampler_, drawMode_, colour_.get());
}

void TBitmapLayer::Paint(QPainter& painter, const QRect&) {
    // The clip is not used: Prepare gets the whole device rectangle of the control.
    Prepare(Owner().DeviceRect());
    if (cache_.isNull()) return;
    const QRect shown = DisplayedRect();
    painter.save();
    painter.setOpacity(masterAlpha_ / 255.0);
    // The cache is in displayed-picture coordinates, so it is shifted back by the shown
    // rectangle's corner.
    painter.drawImage(shown.topLeft() + cacheRegion_.topLeft(), cache_);
    painter.restore();
}

} // namespace vz
