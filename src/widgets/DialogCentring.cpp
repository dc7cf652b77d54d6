/*
 * Centres dialogs on their parent's top-level window. CentreOnOwner attaches a filter object owned
 * by the dialog, and each Show event schedules a zero-delay move. Centre therefore runs after the
 * dialog has its final size, and it clamps the position to the screen's available area.
 */
#include "widgets/DialogCentring.h"

#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace vz {

namespace {

void Centre(QWidget& dialog) {
    const QWidget* parent = dialog.parentWidget();
    // A dialog without a parent stays wherever the window manager puts it.
    if (!parent) return;
    const QWidget* owner = parent->window();
    QRect frame = dialog.frameGeometry();
    frame.moveCenter(owner->frameGeometry().center());
    if (const QScreen* screen = owner->screen()) {
        const QRect area = screen->availableGeometry();
        // Example: a 500-wide dialog on a screen spanning 0 to 1919 that would start at 1600 moves
        // to 1919 - 500 = 1419, and one starting at -100 moves to 0.
        frame.moveLeft(std::max(area.left(), std::min(frame.left(), area.right() - frame.width())));
        frame.moveTop(std::max(area.top(), std::min(frame.top(), area.bottom() - frame.height())));
    }
    dialog.move(frame.topLeft());
}

class TCentring : public QObject {
public:
    explicit TCentring(QWidget* dialog) : QObject(dialog) { dialog->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            // The dialog's own show handling runs after this and may still resize it.
            QPointer<QWidget> dialog = static_cast<QWidget*>(watched);
            QTimer::singleShot(0, this, [dialog] {
                if (dialog) Centre(*dialog);
            });
        }
        // Returning false lets the Show event reach the dialog as usual.
        return false;
    }
};

} // namespace

void CentreOnOwner(QWidget* dialog) {
    if (dialog) new TCentring(dialog);
}

} // namespace vz
