/*
 * Keeps a two-corner rectangle in view pixels and shows it through a veil layer on the picture
 * control. SetStartPoint makes the selection active, SetEndPoint moves the second corner only
 * while active, and FinishSelection ends it and stores the corners ordered. UpdateOverlay makes
 * sure the veil layer is in the control and repaints it. Repainting refills the previously painted
 * hole with the veil colour, then clears the current rectangle and edges it with a frame.
 * RemoveOverlay and Reset take the veil out of the control.
 */
#include "app/view/Selection.h"

#include "app/view/BitmapLayer.h"
#include "app/view/HandCursors.h"
#include "app/view/ImageView.h"

#include <algorithm>

namespace vz {

namespace {

// Fills the part of `rect` inside the bitmap with `color`, without blending.
void FillRect(TBitmap32& bitmap, const TViewRect& rect, TColor32 color) {
    // Clipping to the bitmap keeps negative or oversized view rectangles inside it; a rectangle
    // that is empty or wholly outside writes nothing.
    const int left = std::max(rect.Left, 0), right = std::min(rect.Right, bitmap.Width());
    const int top = std::max(rect.Top, 0), bottom = std::min(rect.Bottom, bitmap.Height());
    if (left >= right || top >= bottom) return;
    for (int y = top; y < bottom; ++y)
        std::fill(bitmap.ScanLine(y) + left, bitmap.ScanLine(y) + right, color);
}

// Takes the min and max on each axis: corners (50, 10) and (20, 40) give left 20, top 10, right
// 50, bottom 40.
TViewRect Ordered(QPoint a, QPoint b) {
    return {std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()),
            std::max(a.y(), b.y())};
}

} // namespace

QCursor CursorOfPart(TSelectionPart part) {
    switch (part) {
    case spLeft:
    case spRight:
        return QCursor(Qt::SizeHorCursor);
    case spTop:
    case spBottom:
        return QCursor(Qt::SizeVerCursor);
    case spTopLeft:
    case spBottomRight:
        return QCursor(Qt::SizeFDiagCursor);
    case spTopRight:
    case spBottomLeft:
        return QCursor(Qt::SizeBDiagCursor);
    case spInside:
        return GrabHandCursor();
    case spNone:
        break;
    }
    // spNone, and any value not listed, shows the cross.
    return QCursor(Qt::CrossCursor);
}

void TSelection::SetStartPoint(QPoint point) {
    startPoint_ = point;
    active_ = true;
}

void TSelection::SetEndPoint(QPoint point) {
    if (active_) endPoint_ = point;
}

void TSelection::FinishSelection() {
    active_ = false;
    const TViewRect r = GetRect();
    // Storing the ordered corners makes the start corner the top-left one; GetRect returns the
    // same rectangle as before.
    startPoint_ = QPoint(r.Left, r.Top);
    endPoint_ = QPoint(r.Right, r.Bottom);
}

TViewRect TSelection::GetRect() const {
    return Ordered(startPoint_, endPoint_);
}

bool TSelection::IsOnPart(QPoint point, TSelectionPart part) const {
    const TViewRect r = GetRect();
    const int x = point.x(), y = point.y();
    // The edge parts leave out the corner pixels, which belong to the corner parts. Inside uses
    // the half-open range, so a point on the left or top edge also counts as inside, while one on
    // the right or bottom edge does not.
    const bool betweenRows = r.Top < y && y < r.Bottom;
    const bool betweenColumns = r.Left < x && x < r.Right;
    switch (part) {
    case spLeft:
        return x == r.Left && betweenRows;
    case spRight:
        return x == r.Right && betweenRows;
    case spTop:
        return y == r.Top && betweenColumns;
    case spBottom:
        return y == r.Bottom && betweenColumns;
    case spTopLeft:
        return x == r.Left && y == r.Top;
    case spTopRight:
        return x == r.Right && y == r.Top;
    case spBottomLeft:
        return x == r.Left && y == r.Bottom;
    case spBottomRight:
        return x == r.Right && y == r.Bottom;
    case spInside:
        return r.Left <= x && x < r.Right && r.Top <= y && y < r.Bottom;
    case spNone:
        break;
    }
    return false;
}

void TSelection::CreateOverlay(TImageView& control) {
    auto& layer = control.AddLayer<TBitmapLayer>();
    const QSize size = control.DeviceSize();
    // The layer starts fully covered in the veil colour; PaintOverlay cuts the hole.
    layer.SetBitmap(TBitmap32(size.width(), size.height(), veilColor_));
    layer.SetDrawMode(TDrawMode::Blend);
    layer.SetMasterAlpha(opacity_);
    layer.SetResampler(TResampler::Nearest);
    layer.SetLocation(QRectF(0, 0, size.width(), size.height()));
    overlay_ = &layer;
    overlayShown_ = true;
}

void TSelection::RemoveOverlay(TImageView& control) {
    // The veil is removed by identity: whatever was added above it stays.
    if (overlayShown_ && control.HasLayer(overlay_)) control.RemoveLayer(overlay_);
    overlay_ = nullptr;
    overlayShown_ = false;
}

void TSelection::Reset(TImageView& control) {
    RemoveOverlay(control);
    active_ = false;
}

void TSelection::UpdateOverlay(TImageView& control) {
    if (!active_) return;
    // The veil is created again if it was removed from the control in the meantime.
    if (!overlayShown_ || !control.HasLayer(overlay_)) CreateOverlay(control);
    PaintOverlay();
}

void TSelection::PaintOverlay() {
    // The veil is painted on a copy of the layer's bitmap, which SetBitmap then hands back to the
    // layer.
    TBitmap32 veil = overlay_->Bitmap();
    FillRect(veil, paintedRect_, veilColor_); // closes the previous hole
    const TViewRect r = GetRect();
    paintedRect_ = r;
    // The hole is made fully transparent. Then four one-pixel strips on its inside border form the
    // frame: for 10,10 to 20,20 they lie on rows 10 and 19 and columns 10 and 19.
    FillRect(veil, r, 0x00000000);
    // A rectangle with no width or no height leaves no hole and gets no frame.
    if (r.Width() > 0 && r.Height() > 0) {
        FillRect(veil, {r.Left, r.Top, r.Right, r.Top + 1}, frameColor_);
        FillRect(veil, {r.Left, r.Bottom - 1, r.Right, r.Bottom}, frameColor_);
        FillRect(veil, {r.Left, r.Top, r.Left + 1, r.Bottom}, frameColor_);
        FillRect(veil, {r.Right - 1, r.Top, r.Right, r.Bottom}, frameColor_);
    }
    overlay_->SetBitmap(veil);
}

} // namespace vz
