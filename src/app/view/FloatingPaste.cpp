/*
 * Tracks the single floating picture and its rubber band through raw pointers into the view's
 * layer list, checking them with HasLayer before removal because the view may already have removed
 * them. view_ is a QPointer, so a destroyed view reads as null.
 */
#include "app/view/FloatingPaste.h"

#include "app/view/BitmapLayer.h"
#include "app/view/ImageView.h"
#include "app/view/RubberbandLayer.h"

namespace vz {

void TFloatingPaste::Show(TImageView& view, const TBitmap32& picture, QSizeF size) {
    // The earlier floating picture is removed before the new layers are added.
    Drop();
    auto& layer = view.AddLayer<TBitmapLayer>();
    layer.SetBitmap(picture);
    layer.SetDrawMode(TDrawMode::Blend);
    layer.SetResampler(TResampler::Lanczos);
    auto& band = view.AddLayer<TRubberbandLayer>();
    band.SetChildLayer(&layer);
    band.SetLocation(QRectF(QPointF(0, 0), size));
    layer_ = &layer;
    band_ = &band;
    view_ = &view;
    pending_ = true;
}

bool TFloatingPaste::Intact() const {
    return pending_ && view_ && view_->HasLayer(layer_) && view_->HasLayer(band_);
}

const TBitmap32& TFloatingPaste::Picture() const {
    return layer_->Bitmap();
}

QRectF TFloatingPaste::Location() const {
    return layer_->Location();
}

void TFloatingPaste::Drop() {
    if (!pending_) return;
    pending_ = false;
    if (view_) {
        // Each layer is removed only if the view still holds it, since a render may have freed
        // either one.
        if (view_->HasLayer(band_)) view_->RemoveLayer(band_);
        if (view_->HasLayer(layer_)) view_->RemoveLayer(layer_);
    }
    layer_ = nullptr;
    band_ = nullptr;
    view_ = nullptr;
}

} // namespace vz
