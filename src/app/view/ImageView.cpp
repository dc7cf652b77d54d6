/*
 * A widget that paints a background bitmap and then its layers bottom to top, in device pixels.
 * Mouse events are rescaled to device pixels and passed to the layer holding the mouse, or to the
 * topmost hit layer, before being emitted as signals. Repaints are batched by updateCount_: while
 * it is above zero, Changed only marks the view dirty, and EndUpdate repaints once when it falls
 * back to zero. Layers removed during a dispatch move to retired_ and are freed when the outermost
 * dispatch ends, so a handler may remove its own layer.
 */
#include "app/view/ImageView.h"

#include "app/view/BitmapLayer.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vz {

class TImageView::TDispatch {
public:
    // Dispatches can nest when a handler triggers another event; only the outermost one frees the
    // retired layers.
    explicit TDispatch(TImageView& owner) : owner_(owner) { ++owner_.dispatchDepth_; }
    ~TDispatch() {
        if (--owner_.dispatchDepth_ == 0) owner_.retired_.clear();
    }
    TDispatch(const TDispatch&) = delete;
    TDispatch& operator=(const TDispatch&) = delete;

private:
    TImageView& owner_;
};

TImageView::TImageView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

TImageView::~TImageView() = default;

void TImageView::EndUpdate() {
    // The count is checked first, so an unmatched EndUpdate does not make it negative.
    if (updateCount_ > 0 && --updateCount_ == 0 && dirty_) Changed();
}

void TImageView::Changed() {
    if (updateCount_ > 0) {
        dirty_ = true;
        return;
    }
    dirty_ = false;
    update();
}

void TImageView::RemoveLayer(TCustomLayer* layer) {
    auto it = std::find_if(layers_.begin(), layers_.end(),
                           [layer](const auto& l) { return l.get() == layer; });
    if (it == layers_.end()) return;
    // The capture is dropped so that later moves are never sent to a removed layer.
    if (capture_ == layer) capture_ = nullptr;
    // During a dispatch the layer is kept alive in retired_, because its own handler may still be
    // running.
    if (dispatchDepth_ > 0) retired_.push_back(std::move(*it));
    layers_.erase(it);
    Changed();
}

void TImageView::ClearLayers() {
    capture_ = nullptr;
    if (dispatchDepth_ > 0)
        for (auto& l : layers_)
            retired_.push_back(std::move(l));
    layers_.clear();
    Changed();
}

TCustomLayer* TImageView::LayerAt(QPointF point) const {
    // The search runs from the top layer down, so the top one wins; hidden layers and layers
    // without mouse events are skipped.
    for (auto it = layers_.rbegin(); it != layers_.rend(); ++it)
        if ((*it)->Visible() && (*it)->MouseEvents() && (*it)->HitTest(point)) return it->get();
    return nullptr;
}

bool TImageView::HasLayer(const TCustomLayer* layer) const {
    return layer && std::any_of(layers_.begin(), layers_.end(),
                                [layer](const auto& l) { return l.get() == layer; });
}

void TImageView::SetControlCursor(const QCursor& cursor) {
    controlCursor_ = cursor;
    // While a drag cursor is on, the new cursor is only stored; it is shown once a release with no
    // buttons held clears the drag.
    if (!dragCursorOn_) setCursor(cursor);
}

void TImageView::SetDragCursor(const QCursor& cursor) {
    dragCursorOn_ = true;
    setCursor(cursor);
}

void TImageView::UpdateHoverCursor(QPointF point) {
    if (dragCursorOn_) return;
    TCustomLayer* layer = LayerAt(point);
    auto wanted = layer ? layer->CursorAt(point) : std::nullopt;
    setCursor(wanted ? *wanted : controlCursor_);
}

QSize TImageView::DeviceSize() const {
    // For example, an 800x600 widget at a ratio of 1.25 is 1000x750 device pixels.
    const qreal ratio = devicePixelRatioF();
    return {int(std::lround(width() * ratio)), int(std::lround(height() * ratio))};
}

void TImageView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const qreal ratio = devicePixelRatioF();
    // From here on one unit is one device pixel, so images are drawn 1:1.
    painter.scale(1 / ratio, 1 / ratio);
    const QRectF logical = event->rect();
    // The logical repaint rectangle is scaled and widened to whole device pixels.
    const QRect clip = QRectF(logical.topLeft() * ratio, logical.size() * ratio).toAlignedRect();
    const QSize device = DeviceSize();
    // WA_OpaquePaintEvent means Qt does not clear the widget, so any area the background bitmap
    // leaves uncovered is filled with the window colour.
    if (bitmap_.Width() < device.width() || bitmap_.Height() < device.height())
        painter.fillRect(QRect(QPoint(0, 0), device), palette().window());
    if (!bitmap_.Empty()) {
        // The QImage wraps the bitmap's memory without copying, with rows Width() * 4 bytes apart.
        // As RGB32, its alpha is ignored.
        const QImage background(reinterpret_cast<const uchar*>(bitmap_.Bits()), bitmap_.Width(),
                                bitmap_.Height(), bitmap_.Width() * 4, QImage::Format_RGB32);
        painter.drawImage(QPoint(0, 0), background);
    }
    for (const auto& layer : layers_)
        if (layer->Visible()) layer->Paint(painter, clip);
}

void TImageView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    emit ImageResize();
}

template <typename Handle> void TImageView::InDevicePixels(QMouseEvent* event, Handle handle) {
    const qreal ratio = devicePixelRatioF();
    // At a ratio of 1 the event is passed on unchanged.
    if (ratio == 1) {
        handle(event);
        return;
    }
    // Only the widget-relative position is scaled; the scene and global positions stay as they
    // were. Acceptance is copied back to the original event.
    QMouseEvent scaled(event->type(), event->position() * ratio, event->scenePosition(),
                       event->globalPosition(), event->button(), event->buttons(),
                       event->modifiers(), event->pointingDevice());
    scaled.setTimestamp(event->timestamp());
    handle(&scaled);
    event->setAccepted(scaled.isAccepted());
}

void TImageView::mousePressEvent(QMouseEvent* event) {
    InDevicePixels(event, [this](QMouseEvent* e) { Press(e); });
}

void TImageView::mouseMoveEvent(QMouseEvent* event) {
    InDevicePixels(event, [this](QMouseEvent* e) { Move(e); });
}

void TImageView::mouseReleaseEvent(QMouseEvent* event) {
    InDevicePixels(event, [this](QMouseEvent* e) { Release(e); });
}

void TImageView::Press(QMouseEvent* event) {
    TDispatch dispatch(*this);
    // A captured layer takes precedence, so a press of a second button goes to the layer already
    // holding the mouse.
    TCustomLayer* layer = capture_ ? capture_ : LayerAt(event->position());
    if (layer) {
        capture_ = layer;
        layer->MouseDown(*event);
        // The handler may have removed the layer; the signal then reports null.
        if (!HasLayer(layer)) layer = nullptr;
    }
    emit ImageMouseDown(event, layer);
}

void TImageView::Move(QMouseEvent* event) {
    TDispatch dispatch(*this);
    TCustomLayer* layer = capture_;
    if (layer) {
        layer->MouseMove(*event);
        if (!HasLayer(layer)) layer = nullptr;
    } else {
        layer = LayerAt(event->position());
        // The hover cursor is updated only when no layer holds the mouse.
        UpdateHoverCursor(event->position());
    }
    emit ImageMouseMove(event, layer);
}

void TImageView::Release(QMouseEvent* event) {
    TDispatch dispatch(*this);
    TCustomLayer* layer = capture_ ? capture_ : LayerAt(event->position());
    // The capture ends only when the last button is released: releasing the left button while the
    // right is held keeps it.
    if (event->buttons() == Qt::NoButton) {
        capture_ = nullptr;
        dragCursorOn_ = false;
    }
    if (layer) {
        layer->MouseUp(*event);
        if (!HasLayer(layer)) layer = nullptr;
    }
    if (!dragCursorOn_) UpdateHoverCursor(event->position());
    emit ImageMouseUp(event, layer);
}

void TImageView::mouseDoubleClickEvent(QMouseEvent* event) {
    InDevicePixels(event, [this](QMouseEvent* e) {
        // Slots run inside a dispatch, so layers they remove are freed only after the signal
        // returns.
        TDispatch dispatch(*this);
        emit ImageDoubleClick(e);
    });
}

} // namespace vz
