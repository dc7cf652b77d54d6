#pragma once

#include "app/view/CustomLayer.h"
#include "imaging/core/Bitmap32.h"

#include <QWidget>

#include <memory>
#include <vector>

namespace vz {

// The picture control of the view: its own bitmap as background (shown at the
// top-left corner, normally the size of the control) and a list of layers painted
// over it, bottom to top. A mouse press goes to the topmost visible layer that takes
// mouse events and is hit; that layer keeps the following moves and the release.
// Then the control reports the event through its signals, with the layer or null.
// Layers removed while one of them handles an event live until the event is over.
//
// The control counts in device pixels, the screen's own: the background bitmap,
// the layers' locations and the positions of the mouse events handed to layers and
// signals. On a desktop scaled 2x a picture at 100 % thus shows one pixel per
// device pixel, and drawn lines are one device pixel wide.
class TImageView : public QWidget {
    Q_OBJECT
public:
    explicit TImageView(QWidget* parent = nullptr);
    ~TImageView() override;

    // The control's size in device pixels; the background should be this size.
    QSize DeviceSize() const;
    QRect DeviceRect() const { return {QPoint(0, 0), DeviceSize()}; }

    // The background; call Changed() after painting into it.
    TBitmap32& Bitmap() { return bitmap_; }
    const TBitmap32& Bitmap() const { return bitmap_; }

    // Repaints once after the outermost EndUpdate instead of at every change.
    void BeginUpdate() { ++updateCount_; }
    void EndUpdate();
    void Changed();

    template <typename Layer, typename... Args> Layer& AddLayer(Args&&... args) {
        auto layer = std::make_unique<Layer>(*this, std::forward<Args>(args)...);
        Layer& result = *layer;
        layers_.push_back(std::move(layer));
        Changed();
        return result;
    }
    void RemoveLayer(TCustomLayer* layer);
    void ClearLayers();
    int LayerCount() const { return int(layers_.size()); }
    TCustomLayer& Layer(int index) const { return *layers_.at(std::size_t(index)); }
    // Topmost visible layer taking mouse events that `point` hits, or null.
    TCustomLayer* LayerAt(QPointF point) const;
    TCustomLayer* MouseCapture() const { return capture_; }
    // Whether `layer` is (still) one of the control's layers.
    bool HasLayer(const TCustomLayer* layer) const;

    // The cursor of the control itself, shown where no layer asks for another.
    void SetControlCursor(const QCursor& cursor);
    const QCursor& ControlCursor() const { return controlCursor_; }
    // Cursor shown until the mouse button is released (a layer's drag in progress).
    void SetDragCursor(const QCursor& cursor);

    QSize sizeHint() const override { return {320, 240}; }

signals:
    void ImageMouseDown(QMouseEvent* event, vz::TCustomLayer* layer);
    void ImageMouseMove(QMouseEvent* event, vz::TCustomLayer* layer);
    void ImageMouseUp(QMouseEvent* event, vz::TCustomLayer* layer);
    void ImageDoubleClick(QMouseEvent* event);
    void ImageResize();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // Keeps layers removed during event handling alive until the handling is over.
    class TDispatch;
    void UpdateHoverCursor(QPointF point);
    void Press(QMouseEvent* event);
    void Move(QMouseEvent* event);
    void Release(QMouseEvent* event);
    // Runs `handle` with `event` as the control counts: positions in device pixels.
    template <typename Handle> void InDevicePixels(QMouseEvent* event, Handle handle);

    TBitmap32 bitmap_;
    std::vector<std::unique_ptr<TCustomLayer>> layers_;
    std::vector<std::unique_ptr<TCustomLayer>> retired_;
    int dispatchDepth_ = 0;
    int updateCount_ = 0;
    bool dirty_ = false;
    TCustomLayer* capture_ = nullptr;
    QCursor controlCursor_;
    bool dragCursorOn_ = false;
};

} // namespace vz
