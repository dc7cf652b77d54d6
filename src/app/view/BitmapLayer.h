#pragma once

#include "app/view/CustomLayer.h"
#include "imaging/core/Bitmap32.h"
#include "imaging/effects/ColourTransform.h"

#include <QImage>

#include <memory>

namespace vz {

enum class TDrawMode {
    Opaque, // the bitmap's alpha is ignored
    Blend,  // alpha-blended over what lies below
};

enum class TResampler {
    Nearest, // pixel repetition, for overlays that must stay crisp
    Linear,
    Lanczos, // the picture filter: sharp reductions and enlargements
};

// A bitmap shown in the rectangle Location(), scaled with Resampler() when the
// rectangle's size differs from the bitmap's, drawn with DrawMode() and faded by
// MasterAlpha(). Only the part inside the control is ever scaled, plus a margin so
// dragging does not rescale at every step; that part is kept until the bitmap, the
// displayed size or the resampler changes or the view leaves it.
class TBitmapLayer : public TPositionedLayer {
public:
    using TPositionedLayer::TPositionedLayer;

    const TBitmap32& Bitmap() const { return bitmap_; }
    void SetBitmap(const TBitmap32& bitmap);

    TDrawMode DrawMode() const { return drawMode_; }
    void SetDrawMode(TDrawMode mode);
    int MasterAlpha() const { return masterAlpha_; }
    void SetMasterAlpha(int alpha);
    TResampler Resampler() const { return resampler_; }
    void SetResampler(TResampler resampler);
    // The conversion of the bitmap's colours for the screen, run on the scaled
    // pixels only; null shows them as they are.
    const std::shared_ptr<const TColourTransform>& ColourTransform() const { return colour_; }
    void SetColourTransform(std::shared_ptr<const TColourTransform> transform);

    void SetLocation(const QRectF& location) override;
    void Paint(QPainter& painter, const QRect& clip) override;

    // Makes sure the part of the layer inside `viewport` is scaled and ready to paint.
    void Prepare(const QRect& viewport);

    // The part of a layer shown at `shown` that Prepare scales for `viewport`, in
    // displayed-picture coordinates: the visible part with a margin around it.
    static QRect PreparedRegion(const QRect& shown, const QRect& viewport);
    // `region` of `bitmap` shown at `size`, its colours converted with `colour`
    // when given, ready to paint; safe on any thread.
    static QImage ScaledRegion(const TBitmap32& bitmap, const QSize& size, const QRect& region,
                               TResampler resampler, TDrawMode mode,
                               const TColourTransform* colour = nullptr);
    // Takes pixels scaled elsewhere (ScaledRegion of this layer's bitmap, displayed
    // size and PreparedRegion), so painting need not scale them again.
    void AdoptPrepared(const QImage& image, const QRect& region);

private:
    QRect DisplayedRect() const;
    void Invalidate();

    TBitmap32 bitmap_;
    TDrawMode drawMode_ = TDrawMode::Blend;
    int masterAlpha_ = 255;
    TResampler resampler_ = TResampler::Lanczos;
    std::shared_ptr<const TColourTransform> colour_;

    // Scaled pixels of cacheRegion_, in displayed-picture coordinates.
    QImage cache_;
    QRect cacheRegion_;
    QSize cacheSize_;
};

// Converts pixels of a bitmap to a premultiplied image ready to paint, their colours
// converted with `colour` when given; with `opaque` the alpha is dropped.
QImage ToPaintImage(const TBitmap32& bitmap, const QRect& part, bool opaque,
                    const TColourTransform* colour = nullptr);

} // namespace vz
