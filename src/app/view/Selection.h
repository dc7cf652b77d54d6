#pragma once

#include "app/view/ViewGeometry.h"
#include "imaging/core/Bitmap32.h"

#include <QCursor>
#include <QPoint>

#include <cstdint>

namespace vz {

class TBitmapLayer;
class TImageView;

// The parts of a selection rectangle the mouse can be over. Edges and corners are
// one pixel wide: the left and top ones lie on the rectangle's first column and row,
// the right and bottom ones on the column and row just past it.
enum TSelectionPart : std::uint8_t {
    spNone = 0,
    spLeft = 1,
    spRight = 2,
    spTop = 3,
    spBottom = 4,
    spTopLeft = 5,
    spTopRight = 6,
    spBottomLeft = 7,
    spBottomRight = 8,
    spInside = 9,
};

// The cursor shown over a part: the cross outside, the resize arrows on edges and
// corners, the grab hand inside.
QCursor CursorOfPart(TSelectionPart part);

// A rectangle drawn over a picture control, in view pixels (the control's client
// area), and the veil that shows it: a translucent layer over the whole control with
// a clear hole where the rectangle is and a one-pixel frame on the hole's border.
//
// The two corners stay where the mouse put them while a rubber band or a drag is in
// progress (active); FinishSelection orders them, the start corner becoming the
// top-left one. Rectangles have exclusive right and bottom edges. The end corner and
// the veil change only while active.
class TSelection {
public:
    void SetStartPoint(QPoint point); // also makes the selection active
    void SetEndPoint(QPoint point);   // only while active
    void FinishSelection();

    // While active: creates the veil if there is none and repaints it.
    void UpdateOverlay(TImageView& control);
    // The veil: a layer the size of the control, on top of all others, filled with
    // the veil colour and shown at the opacity.
    void CreateOverlay(TImageView& control);
    void RemoveOverlay(TImageView& control);
    // Removes the veil and ends any drawing; the corners are kept.
    void Reset(TImageView& control);

    // Whether `point` is on `part` of the ordered rectangle (the part table).
    bool IsOnPart(QPoint point, TSelectionPart part) const;
    // The rectangle spanned by the corners, ordered.
    TViewRect GetRect() const;

    void SetVeilColor(TColor32 color) { veilColor_ = color; }
    void SetFrameColor(TColor32 color) { frameColor_ = color; }
    void SetOpacity(std::uint8_t opacity) { opacity_ = opacity; }
    void SetActive(bool active) { active_ = active; }

    bool Active() const { return active_; }
    bool OverlayShown() const { return overlayShown_; }
    QPoint StartPoint() const { return startPoint_; }
    QPoint EndPoint() const { return endPoint_; }
    TColor32 VeilColor() const { return veilColor_; }
    TColor32 FrameColor() const { return frameColor_; }
    std::uint8_t Opacity() const { return opacity_; }
    // The hole as last painted.
    TViewRect PaintedRect() const { return paintedRect_; }
    // The veil layer while it is shown, else null.
    TBitmapLayer* Overlay() const { return overlay_; }

private:
    void PaintOverlay();

    bool active_ = false;
    bool overlayShown_ = false;
    QPoint startPoint_;
    QPoint endPoint_;
    TColor32 veilColor_ = 0xFFBFBFBF;
    TColor32 frameColor_ = 0xFFFEFAF0;
    std::uint8_t opacity_ = 128;
    TViewRect paintedRect_;
    TBitmapLayer* overlay_ = nullptr;
};

} // namespace vz
