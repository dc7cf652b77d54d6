#pragma once

#include <QCursor>
#include <QString>
#include <QWidget>

#include <cstdint>

class QMenu;

namespace vz {

class TToolbarImageList;

// A picture button: it shows one of three pictures of an image list, for the
// normal, hovered and pressed states, drawn unscaled at its top-left corner over the
// background of whatever lies behind it (a missing list or index shows only that).
//
// Mouse enter: OnMouseEnter, then hovered. Mouse leave: OnMouseLeave, then normal.
// Left button down: OnMouseDown, then pressed. Left button up: OnClick when released
// over the button, OnMouseUp, then hovered. ResetHover posts a leave to the button,
// so it returns to normal once the event is handled. The image list is referenced,
// not owned; setting it or an index stores it without repainting.
//
// With the automatic drag mode a left press starts dragging the button instead (after
// the pointer moves by the platform's drag distance): it is then offered to the
// controls under the pointer and dropped on release (see ControlDrag.h). A button
// itself takes a drag when an OnDragOver handler accepts it and then reports the drop
// with OnDragDrop.
class TBitmapButton : public QWidget {
    Q_OBJECT
public:
    enum class TDragMode { Manual, Automatic };
    enum TVisualState : std::uint8_t { Hovered = 0, Pressed = 1, Normal = 2 };

    explicit TBitmapButton(QWidget* parent = nullptr);

    const TToolbarImageList* Images() const { return images_; }
    void SetImages(const TToolbarImageList* images) { images_ = images; }
    int ImageIndexEnter() const { return imageIndexEnter_; }
    int ImageIndexDown() const { return imageIndexDown_; }
    int ImageIndexUp() const { return imageIndexUp_; }
    void SetImageIndexEnter(int index) { imageIndexEnter_ = index; }
    void SetImageIndexDown(int index) { imageIndexDown_ = index; }
    void SetImageIndexUp(int index) { imageIndexUp_ = index; }
    TDragMode DragMode() const { return dragMode_; }
    void SetDragMode(TDragMode mode) { dragMode_ = mode; }
    // The hint shows as the tool tip while ShowHint is on.
    QString Hint() const { return hint_; }
    void SetHint(const QString& hint);
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool on);
    // A right click opens it; without one the click goes to the parent.
    void SetPopUpMenu(QMenu* menu) { popUpMenu_ = menu; }

    TVisualState VisualState() const { return visualState_; }
    // The index of the picture the current state shows.
    int CurrentImageIndex() const;
    bool Dragging() const { return dragging_; }

    void ResetHover();

signals:
    void OnMouseEnter(vz::TBitmapButton* sender);
    void OnMouseLeave(vz::TBitmapButton* sender);
    void OnMouseDown(vz::TBitmapButton* sender);
    void OnMouseUp(vz::TBitmapButton* sender);
    void OnMouseMove(vz::TBitmapButton* sender, QPoint position);
    void OnClick(vz::TBitmapButton* sender);
    void OnDblClick(vz::TBitmapButton* sender);
    // `accept` starts false; a handler sets it to take the drag.
    void OnDragOver(vz::TBitmapButton* sender, QWidget* source, bool& accept);
    void OnDragDrop(vz::TBitmapButton* sender, QWidget* source);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void SetVisualState(TVisualState state);
    void EndDrag(QPoint globalPos);

    const TToolbarImageList* images_ = nullptr;
    int imageIndexEnter_ = -1;
    int imageIndexDown_ = -1;
    int imageIndexUp_ = -1;
    TDragMode dragMode_ = TDragMode::Manual;
    QString hint_;
    bool showHint_ = false;
    QMenu* popUpMenu_ = nullptr;
    TVisualState visualState_ = Normal;
    bool dragPending_ = false;
    bool dragging_ = false;
    QPoint dragStart_;
    QCursor cursorBeforeDrag_;
};

} // namespace vz
