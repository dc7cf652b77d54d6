#pragma once

#include "app/view/Selection.h"

#include <QCursor>
#include <QPoint>
#include <QPointer>

#include <cstdint>
#include <memory>

namespace vz {

class TImageView;

// Selection mode of one picture control. While the mode is on, the control's mouse
// presses, moves and releases are the selection's (the control's own mouse handling
// is suspended), the control is veiled, and the mouse draws a new rectangle from a
// press outside the current one, moves it by a press inside, and sizes it by a press
// on an edge or corner; nothing keeps the rectangle inside the control. Switching
// the mode off gives the control its mouse handling and cursor back.
class TImageSelection {
public:
    explicit TImageSelection(TImageView& image);
    ~TImageSelection();
    TImageSelection(const TImageSelection&) = delete;
    TImageSelection& operator=(const TImageSelection&) = delete;

    bool Enabled() const { return enabled_; }
    // Switching on starts with an empty rectangle and the whole control veiled.
    void SetEnabled(bool on);

    TViewRect GetRect() const { return selection_.GetRect(); }
    void SetVeilColor(TColor32 color) { selection_.SetVeilColor(color); }
    void SetFrameColor(TColor32 color) { selection_.SetFrameColor(color); }
    void SetOpacity(std::uint8_t opacity) { selection_.SetOpacity(opacity); }

    // The mouse while the mode is on, in view pixels; any button.
    void SelectionMouseDown(QPoint point);
    void SelectionMouseMove(QPoint point);
    void SelectionMouseUp(QPoint point);

    // The part under `point`, and the control's cursor set to its cursor; while a
    // rubber band is being drawn, spNone and the cursor is left alone.
    TSelectionPart DetectPart(QPoint point);

    const TSelection& Selection() const { return selection_; }
    TSelectionPart Part() const { return part_; }
    bool Dragging() const { return dragging_; }

private:
    class TMouseFilter;
    void Drag(QPoint point);

    QPointer<TImageView> image_;
    TSelection selection_;
    bool enabled_ = false;
    QCursor savedCursor_;
    TSelectionPart part_ = spNone;
    QPoint lastPoint_;
    bool dragging_ = false;
    std::unique_ptr<TMouseFilter> filter_;
};

} // namespace vz
