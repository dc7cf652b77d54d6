#pragma once

#include "app/view/CustomLayer.h"

#include <QColor>

namespace vz {

// What a rubber band offers: dragging inside it (Center), a drawn frame (Frame), and
// sizing handles at its corners (Corners) and the middles of its sides (Sides).
enum TRubberbandHandle : unsigned {
    rhCenter = 1,
    rhFrame = 2,
    rhCorners = 4,
    rhSides = 8,
};

// A rectangle the user drags or sizes with the mouse. A bound ChildLayer() follows
// every change of its location, so a bitmap layer can be moved or sized through it.
// There are no limits: the rectangle may leave the control entirely.
class TRubberbandLayer : public TPositionedLayer {
public:
    using TPositionedLayer::TPositionedLayer;

    unsigned Handles() const { return handles_; }
    void SetHandles(unsigned handles);
    TPositionedLayer* ChildLayer() const { return child_; }
    void SetChildLayer(TPositionedLayer* child);
    int HandleSize() const { return handleSize_; }
    void SetHandleSize(int size);
    void SetFrameColor(const QColor& color);
    void SetHandleFill(const QColor& color);
    // Smallest size the handles can make.
    void SetMinSize(double width, double height);

    void SetLocation(const QRectF& location) override;
    bool HitTest(QPointF point) const override;
    void Paint(QPainter& painter, const QRect& clip) override;
    std::optional<QCursor> CursorAt(QPointF point) const override;

    void MouseDown(QMouseEvent& event) override;
    void MouseMove(QMouseEvent& event) override;
    void MouseUp(QMouseEvent& event) override;

    bool Dragging() const { return drag_ != TDrag::None; }

    // Runs after every change made by the mouse.
    std::function<void(TRubberbandLayer&)> OnResizing;

private:
    enum class TDrag {
        None,
        Move,
        Left,
        Right,
        Top,
        Bottom,
        TopLeft,
        TopRight,
        BottomLeft,
        BottomRight
    };

    TDrag DragAt(QPointF point) const;
    QRectF DraggedLocation(QPointF point) const;
    QRectF HandleRect(QPointF centre) const;

    unsigned handles_ = rhCenter | rhFrame | rhCorners | rhSides;
    TPositionedLayer* child_ = nullptr;
    int handleSize_ = 3;
    QColor frameColor_ = Qt::black;
    QColor handleFill_ = Qt::white;
    double minWidth_ = 1;
    double minHeight_ = 1;

    TDrag drag_ = TDrag::None;
    QPointF dragStart_;
    QRectF startLocation_;
};

} // namespace vz
