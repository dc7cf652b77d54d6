/*
 * Checks the bitmap button widget by sending it synthetic Qt events. Enter, leave and mouse
 * presses move it between its normal, hovered and pressed states, and each state draws the picture
 * at its own image index. Signal spies count the mouse and click signals the button emits. Helper
 * functions build a three-colour image list and read the colour at the picture's centre, so the
 * colour alone shows which picture is drawn. The other cases cover the posted hover reset, drawing
 * with no list or a bad index, the faded disabled look, and the rule that a hint becomes the
 * tooltip only with ShowHint set.
 */
#include "ui/MouseDrive.h"

#include "features/toolbar/BitmapButton.h"
#include "features/toolbar/ToolbarImageList.h"

#include <QEnterEvent>
#include <QImage>
#include <QSignalSpy>
#include <QtTest>

using namespace vz;
using namespace vz::test;

namespace {

// Three plain pictures: red pressed, green hovered, blue normal.
TToolbarImageList ThreeColours() {
    // Indices follow insertion order: 0 red, 1 green, 2 blue. The first test pairs them with Down,
    // Enter and Up.
    TToolbarImageList list;
    for (QColor colour : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)}) {
        // 48 by 47 is the size the first test expects the button to take once the list is set.
        QPixmap picture(48, 47);
        picture.fill(colour);
        list.Add(picture);
    }
    return list;
}

QRgb ShownColour(TBitmapButton& button) {
    // (24, 23) is the middle of a 48x47 picture. Masking with 0xFFFFFF drops the alpha byte, so
    // the result compares directly with plain RGB values such as 0x0000FF.
    return button.grab().toImage().pixel(24, 23) & 0xFFFFFF;
}

void Enter(QWidget* widget) {
    // Local, window and global positions are all given, so the event looks like a real pointer
    // entry at (5, 5).
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(widget, &enter);
}

void Leave(QWidget* widget) {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(widget, &leave);
}

} // namespace

class BitmapButtonTest : public QObject {
    Q_OBJECT
private slots:
    void StatesFollowTheMouseAndShowTheirPictures() {
        const TToolbarImageList images = ThreeColours();
        QWidget parent;
        parent.resize(200, 100);
        TBitmapButton button(&parent);
        button.SetImages(&images);
        button.SetImageIndexDown(0);
        button.SetImageIndexEnter(1);
        button.SetImageIndexUp(2);
        parent.show();
        // The button takes its size from the pictures, not from its 200x100 parent.
        QCOMPARE(button.size(), QSize(48, 47));
        QSignalSpy entered(&button, &TBitmapButton::OnMouseEnter);
        QSignalSpy left(&button, &TBitmapButton::OnMouseLeave);
        QSignalSpy down(&button, &TBitmapButton::OnMouseDown);
        QSignalSpy up(&button, &TBitmapButton::OnMouseUp);
        QSignalSpy clicked(&button, &TBitmapButton::OnClick);

        // Before any event the Up index is drawn, which is 2, so blue.
        QCOMPARE(button.VisualState(), TBitmapButton::Normal);
        QCOMPARE(ShownColour(button), 0x0000FFu);
        Enter(&button);
        QCOMPARE(button.VisualState(), TBitmapButton::Hovered);
        QCOMPARE(ShownColour(button), 0x00FF00u);
        QCOMPARE(entered.count(), 1);
        SendMouse(&button, QEvent::MouseButtonPress, {10, 10});
        QCOMPARE(button.VisualState(), TBitmapButton::Pressed);
        QCOMPARE(ShownColour(button), 0xFF0000u);
        QCOMPARE(down.count(), 1);
        // A release inside the button after a press counts as a click. It returns the button to
        // Hovered, not Normal, because the pointer is still over it.
        SendMouse(&button, QEvent::MouseButtonRelease, {10, 10});
        QCOMPARE(button.VisualState(), TBitmapButton::Hovered);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(up.count(), 1);
        // Released away from the button: no click.
        SendMouse(&button, QEvent::MouseButtonPress, {10, 10});
        // x = 100 lies outside the 48-wide button, so only the Up signal fires and the click count
        // stays at 1.
        SendMouse(&button, QEvent::MouseButtonRelease, {100, 10});
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(up.count(), 2);
        Leave(&button);
        QCOMPARE(button.VisualState(), TBitmapButton::Normal);
        QCOMPARE(left.count(), 1);
        // The right button neither presses nor clicks.
        SendMouse(&button, QEvent::MouseButtonPress, {10, 10}, Qt::RightButton);
        SendMouse(&button, QEvent::MouseButtonRelease, {10, 10}, Qt::RightButton);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(button.VisualState(), TBitmapButton::Normal);
    }

    void ResetHoverReturnsToNormalOnceHandled() {
        TBitmapButton button;
        Enter(&button);
        QSignalSpy left(&button, &TBitmapButton::OnMouseLeave);
        // The reset is posted rather than applied at once, so the state reads Hovered until the
        // event loop runs.
        button.ResetHover();
        QCOMPARE(button.VisualState(), TBitmapButton::Hovered); // posted, not yet handled
        QCoreApplication::processEvents();
        QCOMPARE(button.VisualState(), TBitmapButton::Normal);
        QCOMPARE(left.count(), 1);
    }

    void MissingListOrIndexShowsOnlyTheBackground() {
        const TToolbarImageList images = ThreeColours();
        QWidget parent;
        parent.resize(100, 100);
        parent.setAutoFillBackground(true);
        QPalette palette = parent.palette();
        palette.setColor(QPalette::Window, QColor(0x12, 0x34, 0x56));
        parent.setPalette(palette);
        TBitmapButton button(&parent);
        parent.show();
        // Grabbing the parent captures the button's area over the parent's filled background.
        // Reading 0x123456 there means the button drew nothing.
        const auto background = [&] { return parent.grab().toImage().pixel(24, 23) & 0xFFFFFF; };
        QCOMPARE(background(), 0x123456u); // no list
        button.SetImages(&images);
        // With three pictures, both 7 and -1 are out of range, and neither may draw.
        button.SetImageIndexUp(7); // outside the list
        QCOMPARE(background(), 0x123456u);
        button.SetImageIndexUp(-1);
        QCOMPARE(background(), 0x123456u);
        button.SetImageIndexUp(1);
        QCOMPARE(background(), 0x00FF00u);
    }

    void DisabledButtonShowsFaded() {
        const TToolbarImageList images = ThreeColours();
        QWidget parent;
        parent.resize(100, 100);
        TBitmapButton button(&parent);
        button.SetImages(&images);
        button.SetImageIndexUp(2);
        parent.show();
        button.setEnabled(false);
        // The blue picture must come out with less than full blue and some red, so it was blended
        // rather than drawn unchanged.
        const QColor shown = button.grab().toImage().pixelColor(24, 23);
        QVERIFY2(shown.blue() < 255 && shown.red() > 0, qPrintable(shown.name()));
    }

    void HintShowsOnlyWithShowHint() {
        TBitmapButton button;
        button.SetHint(QStringLiteral("Zoom In"));
        // Until SetShowHint(true), the hint is kept but the tooltip stays empty.
        QCOMPARE(button.toolTip(), QString());
        button.SetShowHint(true);
        QCOMPARE(button.toolTip(), QStringLiteral("Zoom In"));
    }
};

QTEST_MAIN(BitmapButtonTest)
#include "BitmapButtonTest.moc"
