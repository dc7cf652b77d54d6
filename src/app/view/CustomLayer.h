#pragma once

#include <QCursor>
#include <QPointF>
#include <QRect>
#include <QRectF>

#include <functional>
#include <optional>

class QMouseEvent;
class QPainter;

namespace vz {

class TImageView;

// One layer of a TImageView. Layers are owned by their control and painted bottom to
// top over its background. A layer that takes mouse events and is hit by a press
// receives that press and the moves and release that follow it; the control then
// reports the event with that layer. Handlers bound to OnMouseDown, OnMouseMove and
// OnMouseUp run after the layer's own handling.
class TCustomLayer {
public:
    using TMouseHandler = std::function<void(TCustomLayer&, QMouseEvent&)>;

    explicit TCustomLayer(TImageView& owner) : owner_(owner) {}
    virtual ~TCustomLayer() = default;
    TCustomLayer(const TCustomLayer&) = delete;
    TCustomLayer& operator=(const TCustomLayer&) = delete;

    TImageView& Owner() const { return owner_; }

    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    // Whether the layer takes part in hit testing for mouse events.
    bool MouseEvents() const { return mouseEvents_; }
    void SetMouseEvents(bool on) { mouseEvents_ = on; }

    virtual bool HitTest(QPointF point) const = 0;
    // Paints the layer in control coordinates; `clip` is the part being repainted.
    virtual void Paint(QPainter& painter, const QRect& clip) = 0;
    // Cursor to show while the mouse hovers `point` without a button held, if any.
    virtual std::optional<QCursor> CursorAt(QPointF point) const;

    virtual void MouseDown(QMouseEvent& event);
    virtual void MouseMove(QMouseEvent& event);
    virtual void MouseUp(QMouseEvent& event);

    TMouseHandler OnMouseDown;
    TMouseHandler OnMouseMove;
    TMouseHandler OnMouseUp;

protected:
    // Asks the control to repaint.
    void Changed();

private:
    TImageView& owner_;
    bool visible_ = true;
    bool mouseEvents_ = true;
};

// A layer occupying a rectangle of the control, in control pixels.
class TPositionedLayer : public TCustomLayer {
public:
    using TCustomLayer::TCustomLayer;

    const QRectF& Location() const { return location_; }
    virtual void SetLocation(const QRectF& location);

    bool HitTest(QPointF point) const override;

private:
    QRectF location_;
};

} // namespace vz
