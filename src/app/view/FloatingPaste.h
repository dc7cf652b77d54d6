#pragma once

#include "imaging/core/Bitmap32.h"

#include <QPointer>
#include <QRectF>
#include <QSizeF>

namespace vz {

class TBitmapLayer;
class TImageView;
class TRubberbandLayer;

// A picture floating over the view control until it is merged or dropped: a blending
// picture layer with the Lanczos resampler and a rubber band over it that moves and
// sizes it. At most one floats at a time. The view may free its layers meanwhile (a
// render does); Intact tells whether the picture is still shown.
class TFloatingPaste {
public:
    // Drops a floating picture first; the new one lies over the view's top-left
    // corner, `size` view pixels large.
    void Show(TImageView& view, const TBitmap32& picture, QSizeF size);
    bool Pending() const { return pending_; }
    bool Intact() const;
    TImageView* View() const { return view_; }
    // The floating picture and where it lies in view pixels; only while Intact.
    const TBitmap32& Picture() const;
    QRectF Location() const;
    // Removes the picture and its band from the view, when they are still there.
    void Drop();

private:
    bool pending_ = false;
    QPointer<TImageView> view_;
    TBitmapLayer* layer_ = nullptr;
    TRubberbandLayer* band_ = nullptr;
};

} // namespace vz
