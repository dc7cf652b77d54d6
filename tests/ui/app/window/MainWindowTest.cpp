/*
 * Exercises the picture viewer's main window end to end with QtTest. Each slot builds its own
 * TWindowFixture, which opens a.png from a pictures folder that also holds B.png and c.png, and
 * drives the window through keys, menu items, mouse events, drops and direct calls. Results are
 * read back from the document (Zoom, Scale, ImagePos, Bitmap, FileName), from named child widgets
 * found with Control, and from the settings store. Dialogs stay off the screen in three ways: the
 * frame's InputBox, Confirm and AskSaveFileName hooks are replaced, real boxes are answered
 * through OnModal, and shown messages are drained with TakeMessages. The folder steps in the order
 * a.png, B.png, c.png and wraps at both ends, and many expectations rely on that order.
 */
#include "ui/app/window/WindowFixture.h"

#include "app/view/BitmapLayer.h"
#include "app/view/ImageView.h"
#include "app/view/RubberbandLayer.h"
#include "app/view/ViewGeometry.h"
#include "app/window/AboutWindow.h"
#include "app/window/Keyboard.h"
#include "settings/Settings.h"
#include "ui/DropDrive.h"
#include "ui/ModalDialogs.h"

#include <QClipboard>
#include <QFrame>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QStackedWidget>
#include <QtTest>

#include <functional>

using namespace vz;
using namespace vz::test;

namespace {

// Scans every top-level widget rather than the window's children, so a box with no parent or
// another parent still counts. Only a visible box returns true, which lets QTRY_VERIFY wait for an
// error that appears later.
bool MessageShown() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMessageBox*>(w) && w->isVisible()) return true;
    return false;
}

// Flattens a menu to its item texts, with each separator as "-", so a whole menu layout, mnemonics
// included, compares as one QStringList.
QStringList MenuTexts(QMenu* menu) {
    QStringList texts;
    for (QAction* a : menu->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return texts;
}

// Finds a top-level menu by its exact menu-bar text, ampersand included ("&File", not "File"), and
// returns nullptr when no entry matches.
QMenu* TopMenu(QMainWindow& window, const QString& title) {
    for (QAction* a : window.menuBar()->actions())
        if (a->text() == title) return a->menu();
    return nullptr;
}

// Keyboard tests need an active window and focus on the window's keyboard widget, because
// QTest::keyClick targets that widget and shortcuts depend on the active window. A failing QVERIFY
// here only returns from this helper, and the calling test goes on with the failure recorded.
void ShowActive(TMainWindow& window) {
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.Keyboard()->setFocus();
}

// Gives the position of the drawn picture in view coordinates; comparing it before and after an
// action measures a move without looking at pixels.
QPointF LayerTopLeft(const TViewerFrame& frame) {
    return frame.ImageLayer()->Location().topLeft();
}

} // namespace

// Each private slot is one test run by QTEST_MAIN. A slot ending in _data supplies rows for the
// slot of the same name, which reads them with QFETCH.
class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void startsOnTheCommandLineFileWithItsStatus() {
        TWindowFixture f;
        auto status = [&](const char* name) -> QLabel& { return Control<QLabel>(*f.window, name); };
        // The title embeds the full path of the shown file. a.png is 40 x 30 and 24-bit, so it
        // reports no transparency ("Classic").
        QCOMPARE(f.window->windowTitle(), "Vistello Zavo - [" + f.Picture("a.png") + "]");
        QCOMPARE(status("Resolution").text(), QStringLiteral("40 x 30"));
        QCOMPARE(status("ColorResolution").text(), QStringLiteral("24 bit True Colors"));
        QCOMPARE(status("Transparent").text(), QStringLiteral("Classic"));
        QCOMPARE(status("Zoom").text(), QStringLiteral("100%"));
        // Date and Time show the modification stamp, and their tooltips list created, accessed and
        // modified times; the modified line must equal the two labels joined by a space.
        QVERIFY(!status("Date").text().isEmpty());
        QVERIFY(status("Date").toolTip().startsWith("Created: "));
        QVERIFY(status("Time").toolTip().contains("\nAccessed: "));
        QVERIFY(status("Time").toolTip().contains("\nModified: " + status("Date").text() + " " +
                                                  status("Time").text()));
        // The 32-bit picture reads as transparent.
        f.Frame().RunAction(acPreviousImage);
        // Previous from the first file wraps to the last, c.png, which is 64 x 48 with an alpha
        // channel.
        QVERIFY(f.WaitForPicture("c.png"));
        QCOMPARE(status("ColorResolution").text(), QStringLiteral("32 bit True Colors"));
        QCOMPARE(status("Transparent").text(), QStringLiteral("Transparent"));
        QCOMPARE(status("Resolution").text(), QStringLiteral("64 x 48"));
    }

    // Runs the key test twice: once with the menu's own shortcuts live, and once where only the
    // window's key table can react.
    void keyTableWorksWithAndWithoutMenuBar_data() {
        QTest::addColumn<bool>("menuBar");
        QTest::newRow("menu bar shown") << true;
        QTest::newRow("menu bar hidden") << false;
    }
    void keyTableWorksWithAndWithoutMenuBar() {
        QFETCH(bool, menuBar);
        TWindowFixture f;
        ShowActive(*f.window);
        // Triggering the checked Menubar item hides the bar; the comparison that follows confirms
        // the starting state for both rows.
        if (!menuBar) f.window->Item(TMenuCommand::MenuBar)->trigger();
        QCOMPARE(f.window->menuBar()->isVisible(), menuBar);
        TKeyboard* keys = f.window->Keyboard();
        TDocument& doc = *f.document;
        auto key = [&](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
            QTest::keyClick(keys, k, m);
        };
        // Each key acts once, whether the menu's shortcut or the key table takes it.
        key(Qt::Key_Plus, Qt::KeypadModifier);
        // Zoom is an index where 20 is 100%: one step in gives 21, and two steps out from there
        // give 19.
        QCOMPARE(doc.Zoom, 21);
        key(Qt::Key_Minus, Qt::KeypadModifier);
        key(Qt::Key_Minus, Qt::KeypadModifier);
        QCOMPARE(doc.Zoom, 19);
        // A switches to kAutoZoom, and the status label spells that out instead of a percentage; C
        // returns to index 20 and sets Center.
        key(Qt::Key_A);
        QCOMPARE(doc.Zoom, kAutoZoom);
        QCOMPARE(Control<QLabel>(*f.window, "Zoom").text(), QStringLiteral("Auto Zoom"));
        key(Qt::Key_C);
        QCOMPARE(doc.Zoom, 20);
        QVERIFY(doc.Center);

        // Arrows move the picture by Movement without re-rendering.
        const QPointF start = LayerTopLeft(f.Frame());
        struct TMove {
            Qt::Key Key;
            QPointF Shift;
        };
        // Each arrow shifts the picture against its own direction by 30 pixels: Left gives +30 in
        // x, Up gives +30 in y. Pressing C after each arrow re-centres the picture, so every shift
        // is measured from the same start.
        for (const TMove& m : {TMove{Qt::Key_Left, {30, 0}}, TMove{Qt::Key_Right, {-30, 0}},
                               TMove{Qt::Key_Up, {0, 30}}, TMove{Qt::Key_Down, {0, -30}}}) {
            key(m.Key);
            QCOMPARE(LayerTopLeft(f.Frame()), start + m.Shift);
            key(Qt::Key_C); // renders again
        }

        // PgDn and PgUp step through a.png, B.png and c.png, PgUp on the first file wraps to the
        // last, and Home and End jump to the two ends.
        key(Qt::Key_PageDown);
        QVERIFY(f.WaitForPicture("B.png"));
        key(Qt::Key_PageUp);
        QVERIFY(f.WaitForPicture("a.png"));
        key(Qt::Key_PageUp); // wraps to the last
        QVERIFY(f.WaitForPicture("c.png"));
        key(Qt::Key_Home);
        QVERIFY(f.WaitForPicture("a.png"));
        key(Qt::Key_End);
        QVERIFY(f.WaitForPicture("c.png"));

        // The hooks record what would be asked. InputBox hands back the name unchanged and Confirm
        // refuses, so F6 (rename) and F8 and Delete (both delete) leave the folder unchanged.
        QStringList asked;
        f.Frame().InputBox = [&](const QString& title, const QString&, const QString& text) {
            asked << title;
            return text;
        };
        f.Frame().Confirm = [&](const QString& question) {
            asked << question;
            return false;
        };
        key(Qt::Key_F6);
        key(Qt::Key_F8);
        key(Qt::Key_Delete);
        // Expects three prompts in order: the rename box's title, then the same delete question
        // twice, each naming c.png with its full path.
        QCOMPARE(asked.size(), 3);
        QCOMPARE(asked[0], QStringLiteral("Rename File"));
        QVERIFY(asked[1].contains(f.Picture("c.png")) && asked[2] == asked[1]);
        QVERIFY(QFile::exists(f.Picture("c.png")));

        // Ctrl shortcuts belong to the menu alone.
        const TBitmap32 before = doc.Bitmap;
        doc.AcceptImage(TBitmap32(5, 5, 0xFF000000));
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(doc.Bitmap == before, menuBar);

        key(Qt::Key_F);
        QVERIFY(f.window->FullScreen());
        // Full screen hides the menu bar: the key table is the way back.
        key(Qt::Key_F);
        QVERIFY(!f.window->FullScreen());
        // Without the menu's undo the edit is still there: closing asks first.
        QStringList closing;
        // OnModal answers the save question with Discard only in the hidden-bar row, where the
        // edit survived. In the other row undo removed the edit and no box is expected, so closing
        // stays empty.
        if (!menuBar)
            OnModal<QMessageBox>([&](QMessageBox* box) {
                closing << box->text();
                box->button(QMessageBox::Discard)->click();
            });
        // Escape is the Exit shortcut; QTRY_VERIFY keeps running the event loop until the window
        // is hidden or the timeout passes.
        key(Qt::Key_Escape);
        QTRY_VERIFY(!f.window->isVisible());
        QCOMPARE(closing.size(), menuBar ? 0 : 1);
    }

    // Covers keys outside the key table's main set: Space and Backspace step, the main keyboard's
    // plus, equals and minus zoom, and F11 toggles full screen.
    void everydayKeysBesideTheKeyTable() {
        TWindowFixture f;
        ShowActive(*f.window);
        TKeyboard* keys = f.window->Keyboard();
        TDocument& doc = *f.document;
        // Space and BackSpace step like PgDn and PgUp.
        QTest::keyClick(keys, Qt::Key_Space);
        QVERIFY(f.WaitForPicture("B.png"));
        QTest::keyClick(keys, Qt::Key_Backspace);
        QVERIFY(f.WaitForPicture("a.png"));
        // The main keyboard's "+" (with Shift or as "=") and "-" zoom as the keypad's.
        const struct {
            Qt::Key Key;
            Qt::KeyboardModifiers Modifiers;
            int Zoom;
        } zooms[] = {
            {Qt::Key_Plus, Qt::ShiftModifier, 21},   {Qt::Key_Equal, Qt::NoModifier, 22},
            {Qt::Key_Minus, Qt::NoModifier, 21},     {Qt::Key_Plus, Qt::KeypadModifier, 22},
            {Qt::Key_Minus, Qt::KeypadModifier, 21},
        };
        for (const auto& z : zooms) {
            QTest::keyClick(keys, z.Key, z.Modifiers);
            QCOMPARE(doc.Zoom, z.Zoom);
        }
        // F11 toggles full screen as F does.
        QTest::keyClick(keys, Qt::Key_F11);
        QVERIFY(f.window->FullScreen());
        QTest::keyClick(keys, Qt::Key_F11);
        QVERIFY(!f.window->FullScreen());
    }

    // Normal view and full screen each keep their own set of view items. Changes made in one mode
    // must not leak into the other, and both sets are saved.
    void viewItemsPerMode() {
        TWindowFixture f;
        TMainWindow& w = *f.window;
        // Uses isHidden rather than isVisible, because the window is never shown here and
        // isVisible would be false for every child.
        auto shown = [](QWidget* widget) { return !widget->isHidden(); };
        struct TState {
            bool Toolbar, Bottom, Tabs, Status, Menu, Dropper;
        };
        auto check = [&](const TState& s) {
            QCOMPARE(shown(w.ToolbarPanel()), s.Toolbar);
            // The toolbar's index in its parent layout tells where it sits: 0 puts it above the
            // picture, 1 below it when Bottom is set.
            QCOMPARE(w.ToolbarPanel()->parentWidget()->layout()->indexOf(w.ToolbarPanel()),
                     s.Bottom ? 1 : 0);
            QCOMPARE(shown(&Control<QWidget>(w, "MainTabs")), s.Tabs);
            QCOMPARE(shown(&Control<QFrame>(w, "StatusBar")), s.Status);
            QCOMPARE(shown(w.menuBar()), s.Menu);
            QCOMPARE(shown(&Control<QFrame>(w, "Dropper")), s.Dropper);
            // Both the View menu's Menubar item and the toolbar popup's item must mirror the bar's
            // state.
            QCOMPARE(w.Item(TMenuCommand::MenuBar)->isChecked(), s.Menu);
            QCOMPARE(w.Item(TMenuCommand::PopupMenuBar)->isChecked(), s.Menu);
            QCOMPARE(w.Item(TMenuCommand::ColorDropper)->isChecked(), s.Dropper);
        };
        check({true, false, true, true, true, false}); // normal view defaults
        w.Item(TMenuCommand::ToolbarAtBottom)->trigger();
        w.Item(TMenuCommand::StatusBar)->trigger();
        w.Item(TMenuCommand::ColorDropper)->trigger();
        check({true, true, true, false, true, true});
        // With the dropper panel on, the picture's tooltip advertises the D key; full screen turns
        // the dropper off, and the tooltip goes with it.
        QCOMPARE(w.ViewerFrame().Image->toolTip(),
                 QStringLiteral("Push key [D] - copy HTML color value to clipboard"));

        // Entering full screen loads that mode's defaults, with all items off, regardless of the
        // normal-mode changes just made.
        w.ToggleFullScreen();
        check({false, false, false, false, false, false}); // full-screen defaults
        QVERIFY(w.ViewerFrame().Image->toolTip().isEmpty());
        w.Item(TMenuCommand::Tabs)->trigger();
        w.Item(TMenuCommand::PopupMenuBar)->trigger();
        check({false, false, true, false, true, false});

        TSettings& settings = *f.document->Settings;
        // The first argument of ViewItemSetting picks the mode, true for full screen and false for
        // normal; the values read back are the ones toggled above.
        QCOMPARE(settings.Read(ViewItemSetting(true, TViewItem::TabsEnabled)), true);
        QCOMPARE(settings.Read(ViewItemSetting(true, TViewItem::MenuBar)), true);
        QCOMPARE(settings.Read(ViewItemSetting(false, TViewItem::StatusBar)), false);
        QCOMPARE(settings.Read(ViewItemSetting(false, TViewItem::Bottom)), true);

        // Both modes and the mode itself come back at the next start.
        f.Stop();
        f.Start();
        QVERIFY(f.window->FullScreen());
        TMainWindow& again = *f.window;
        QVERIFY(!Control<QWidget>(again, "MainTabs").isHidden());
        QVERIFY(!again.menuBar()->isHidden());
        again.ToggleFullScreen();
        QVERIFY(Control<QFrame>(again, "StatusBar").isHidden());
        QVERIFY(!Control<QFrame>(again, "Dropper").isHidden());
        QCOMPARE(again.ToolbarPanel()->parentWidget()->layout()->indexOf(again.ToolbarPanel()), 1);
    }

    void fullScreenToggling() {
        TWindowFixture f;
        TMainWindow& w = *f.window;
        w.show();
        QVERIFY(!w.FullScreen());
        // acFullScreen toggles; after each toggle the FullScreen flag, the Qt window state and the
        // saved kViewFullScreen value must all agree.
        f.Frame().RunAction(acFullScreen);
        QVERIFY(w.FullScreen());
        QVERIFY(w.windowState() & Qt::WindowFullScreen);
        QCOMPARE(f.document->Settings->Read(kViewFullScreen), true);
        f.Frame().RunAction(acFullScreen);
        QVERIFY(!w.FullScreen());
        QVERIFY(!(w.windowState() & Qt::WindowFullScreen));
        QVERIFY(w.windowState() & Qt::WindowMaximized); // leaving keeps it maximised
        QCOMPARE(f.document->Settings->Read(kViewFullScreen), false);
        // A double click on the picture goes full screen.
        QTest::mouseDClick(w.ViewerFrame().Image, Qt::LeftButton, {}, {10, 10});
        QVERIFY(w.FullScreen());
    }

    void renderGeometry_data() {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("view");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<QRectF>("shown");
        QTest::addColumn<double>("scale");
        // Zoom -1 is Auto Zoom, and scale is picture pixels per screen pixel. A 4000 x 3000
        // picture in an 800 x 600 view gets scale 5 and fills the view. A 400 x 300 picture is not
        // enlarged (scale 1) and sits at ((800-400)/2, (600-300)/2) = (200, 150). A 1000 x 500
        // picture in 500 x 500 gets scale 2, height 250 and top (500-250)/2 = 125.
        QTest::newRow("auto, reduced to the view")
            << QSize(4000, 3000) << QSize(800, 600) << -1 << QRectF(0, 0, 800, 600) << 5.0;
        QTest::newRow("auto, small picture centred")
            << QSize(400, 300) << QSize(800, 600) << -1 << QRectF(200, 150, 400, 300) << 1.0;
        QTest::newRow("auto, wide picture")
            << QSize(1000, 500) << QSize(500, 500) << -1 << QRectF(0, 125, 500, 250) << 2.0;
        // Index 19 is 75%: 1000 x 10 becomes 750 x 7.5, shown 7 high, with left (500-750)/2 =
        // -125, top 246 and scale 1000/750. An empty picture collapses to a zero-size rectangle at
        // the view's centre.
        QTest::newRow("75 %, larger than the view") << QSize(1000, 10) << QSize(500, 500) << 19
                                                    << QRectF(-125, 246, 750, 7) << 1000.0 / 750;
        QTest::newRow("empty document")
            << QSize(0, 0) << QSize(500, 500) << 20 << QRectF(250, 250, 0, 0) << 1.0;
    }
    void renderGeometry() {
        QFETCH(QSize, picture);
        QFETCH(QSize, view);
        QFETCH(int, zoom);
        QFETCH(QRectF, shown);
        QFETCH(double, scale);
        TWindowFixture f;
        TViewerFrame& frame = f.Frame();
        // A fixed size pins the view, so the results do not depend on the platform's default
        // window geometry; QTRY_COMPARE waits until the layout has applied it.
        frame.Image->setFixedSize(view);
        f.window->show();
        QTRY_COMPARE(frame.Image->size(), view);
        // The bitmap and zoom are set directly, and RefreshView recomputes the layers, Scale and
        // ImagePos from them without going through the loader.
        f.document->Bitmap = TBitmap32(picture.width(), picture.height(), 0xFF808080);
        f.document->Zoom = zoom;
        frame.RefreshView();
        QCOMPARE(frame.ImageLayer()->Location(), shown);
        QCOMPARE(f.document->Scale, scale);
        // ImagePos is the same top-left as an integer point, and toPoint rounds, so -125 and 246
        // carry over unchanged.
        QCOMPARE(f.document->ImagePos, shown.topLeft().toPoint());
        QCOMPARE(frame.Image->Bitmap().Width(), view.width()); // background fills the control
        // Auto Zoom has no move layer and the arrow; a zoom index the grab hand.
        QCOMPARE(frame.MoveLayer() != nullptr, zoom != kAutoZoom);
        QCOMPARE(frame.Image->ControlCursor().shape() == Qt::ArrowCursor, zoom == kAutoZoom);
        // When there is a move layer, it covers exactly the picture's rectangle.
        if (frame.MoveLayer()) QCOMPARE(frame.MoveLayer()->Location(), shown);
    }

    void pixelAtFollowsScaleAndEdges() {
        TWindowFixture f;
        TViewerFrame& frame = f.Frame();
        frame.Image->setFixedSize(500, 500);
        f.window->show();
        QTRY_COMPARE(frame.Image->size(), QSize(500, 500));
        TBitmap32 picture(100, 50);
        // Each pixel encodes its own column in red, its row in green, and a falling alpha, so a
        // read at the wrong column or row gives a different value.
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 100; ++x)
                picture.SetPixel(x, y, Color32(x, y, 7, 255 - x));
        f.document->Bitmap = picture;
        struct TCase {
            int Zoom;
            QPoint At; // relative to the picture's top-left corner
            TColor32 Expected;
        };
        // Positions outside the picture read 0. At 200% (index 23) the scale is 0.5, so y = 1 maps
        // to 0.5, which rounds to 0 under half-to-even, and x = 3 maps to 1.5, which rounds to 2.
        const TCase cases[] = {
            {20, {0, 0}, picture.Pixel(0, 0)},
            {20, {99, 49}, picture.Pixel(99, 49)},
            {20, {100, 10}, 0}, // just right of the last column
            {20, {-1, 10}, 0},
            {20, {10, 50}, 0},
            {17, {10, 3}, picture.Pixel(20, 6)}, // 50 %: scale 2
            {23, {3, 3}, picture.Pixel(2, 2)},   // 200 %: 1.5 rounds half to even
            {23, {5, 1}, picture.Pixel(2, 0)},   // 2.5 -> 2
            {23, {7, 1}, picture.Pixel(4, 0)},   // 3.5 -> 4
        };
        for (const TCase& c : cases) {
            f.document->Zoom = c.Zoom;
            // Render places the picture afresh for the new zoom, and ImagePos is read after it
            // because the picture's origin moves with each zoom.
            frame.Render();
            const QPoint origin = f.document->ImagePos;
            QCOMPARE(frame.PixelAt(origin.x() + c.At.x(), origin.y() + c.At.y()), c.Expected);
        }
        // An empty bitmap reads 0 anywhere, including the view's centre.
        f.document->Bitmap = TBitmap32();
        frame.Render();
        QCOMPARE(frame.PixelAt(250, 250), 0u);
    }

    void runActionChangesTheView_data() {
        QTest::addColumn<int>("zoomBefore");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("zoomAfter");
        QTest::addColumn<QPoint>("shift");
        // The codes are raw action numbers: 2 centres back to index 20, 4 is Auto Zoom, 18 and 19
        // zoom in and out, and 9 to 12 move. From Auto Zoom, zooming in starts at 20 and gives 21,
        // and zooming out gives 19. Index 30 is the top and 2 the bottom, where a further step
        // leaves the zoom unchanged. A move in Auto Zoom does nothing.
        QTest::newRow("center") << 25 << 2 << 20 << QPoint();
        QTest::newRow("auto zoom") << 25 << 4 << -1 << QPoint();
        QTest::newRow("zoom in from auto") << -1 << 18 << 21 << QPoint();
        QTest::newRow("zoom out from auto") << -1 << 19 << 19 << QPoint();
        QTest::newRow("zoom in at the top") << 30 << 18 << 30 << QPoint();
        QTest::newRow("zoom out at the bottom") << 2 << 19 << 2 << QPoint();
        QTest::newRow("move down") << 20 << 9 << 20 << QPoint(0, -30);
        QTest::newRow("move left") << 20 << 10 << 20 << QPoint(30, 0);
        QTest::newRow("move right") << 20 << 11 << 20 << QPoint(-30, 0);
        QTest::newRow("move up") << 20 << 12 << 20 << QPoint(0, 30);
        QTest::newRow("no move in auto zoom") << -1 << 10 << -1 << QPoint();
    }
    void runActionChangesTheView() {
        QFETCH(int, zoomBefore);
        QFETCH(int, code);
        QFETCH(int, zoomAfter);
        QFETCH(QPoint, shift);
        TWindowFixture f;
        f.document->Zoom = zoomBefore;
        f.Frame().Render();
        const QPointF before = LayerTopLeft(f.Frame());
        // StartSlideshow(false) runs the show forwards; every code in the table must stop it, zoom
        // and move alike.
        f.window->StartSlideshow(false);
        f.Frame().RunAction(code);
        QVERIFY(!f.window->SlideshowRunning()); // every action stops the slideshow
        QCOMPARE(f.document->Zoom, zoomAfter);
        // The status label must match ZoomLabel for the resulting index, converted from
        // std::string.
        QCOMPARE(Control<QLabel>(*f.window, "Zoom").text(),
                 QString::fromStdString(ZoomLabel(zoomAfter)));
        // Only the four move codes check the shift. The range test relies on the move codes being
        // contiguous, as the table's 9 to 12 are.
        if (code >= acMoveDown && code <= acMoveUp)
            QCOMPARE(LayerTopLeft(f.Frame()), before + QPointF(shift));
    }

    void navigationAndSlideshowWrap() {
        TWindowFixture f;
        TViewerFrame& frame = f.Frame();
        // Three next steps from a.png visit B.png and c.png and wrap back to a.png; the previous
        // step then wraps to c.png.
        for (const char* name : {"B.png", "c.png", "a.png"}) {
            frame.RunAction(acNextImage);
            QVERIFY(f.WaitForPicture(name));
        }
        frame.RunAction(acPreviousImage);
        QVERIFY(f.WaitForPicture("c.png"));
        QCOMPARE(f.window->windowTitle(), "Vistello Zavo - [" + f.Picture("c.png") + "]");
        QCOMPARE(Control<QLabel>(*f.window, "Resolution").text(), QStringLiteral("64 x 48"));

        // Writes a 100 ms slideshow time and applies it before starting, so the show advances from
        // c.png to a.png and then B.png within WaitForPicture's wait.
        f.document->Settings->Write(kSlideshowTime, 100);
        f.window->ApplySettings();
        f.window->StartSlideshow(false);
        QVERIFY(f.WaitForPicture("a.png"));
        QVERIFY(f.WaitForPicture("B.png"));
        // Stop halts the show. Slideshow Backward restarts it the other way, from B.png back to
        // a.png and then wrapping to c.png, and a view action such as Center stops it again.
        f.window->Item(TMenuCommand::SlideshowStop)->trigger();
        QVERIFY(!f.window->SlideshowRunning());
        f.window->Item(TMenuCommand::SlideshowBackward)->trigger();
        QVERIFY(f.window->SlideBackward());
        QVERIFY(f.WaitForPicture("a.png"));
        QVERIFY(f.WaitForPicture("c.png"));
        frame.RunAction(acCenterImage);
        QVERIFY(!f.window->SlideshowRunning());
    }

    void slideshowStopsAtAnUnreadablePictureWithOneBox() {
        // A picture that cannot be read stops the show and gives one box; a later
        // error takes that box's place; nothing blocks Ctrl+F5 meanwhile.
        TWindowFixture f;
        // b2.png is written with bytes the loader cannot decode, and it sorts between B.png and
        // c.png, so the show reaches it on its second step.
        QFile broken(f.Picture("b2.png"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("\x89PNG\r\n\x1a\n truncated");
        broken.close();
        // Positions the file list on a.png, so the show's next steps are B.png and then b2.png.
        f.document->FileList.SetFile(f.Picture("a.png"));
        ShowActive(*f.window);
        f.document->Settings->Write(kSlideshowTime, 100);
        f.window->ApplySettings();
        f.window->StartSlideshow(false);
        // Allows up to 5 s for the failing load to stop the show. The half-second wait then lets
        // five more 100 ms ticks pass, and these must neither restart the show nor add boxes.
        QTRY_VERIFY_WITH_TIMEOUT(!f.window->SlideshowRunning(), 5000);
        QTest::qWait(500); // ticks that would have come
        const auto boxes = [] {
            QList<QMessageBox*> shown;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                    shown << box;
            return shown;
        };
        // There must be exactly one visible box, and it is not modal, so input still reaches other
        // widgets.
        QCOMPARE(boxes().size(), 1);
        QVERIFY(!f.window->SlideshowRunning());
        QVERIFY(!QApplication::activeModalWidget());

        // A later error and a later message replace the shown box's text instead of opening new
        // boxes, so the one box now reads "third".
        f.window->ShowError(QStringLiteral("second"));
        f.window->ShowMessage(QStringLiteral("third"));
        QCOMPARE(boxes().size(), 1);
        QCOMPARE(boxes().constFirst()->text(), QStringLiteral("third"));

        // Ctrl+F5 is Slideshow Stop. It must work with focus on the message box as well as on the
        // window's keyboard widget, and the show is restarted before each press.
        for (QWidget* target : {static_cast<QWidget*>(boxes().constFirst()),
                                static_cast<QWidget*>(f.window->Keyboard())}) {
            f.window->StartSlideshow(false);
            QTest::keyClick(target, Qt::Key_F5, Qt::ControlModifier);
            QVERIFY2(!f.window->SlideshowRunning(), qPrintable(target->objectName()));
        }
        // Three texts passed through the box, yet TakeMessages returns a single entry.
        QCOMPARE(TakeMessages().size(), 1);
    }

    void unsavedEditsAskBeforeTheyAreLeft_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("edited");
        QTest::addColumn<bool>("ask");
        QTest::addColumn<int>("answer"); // NoButton: no question expected
        QTest::addColumn<bool>("left");
        QTest::addColumn<bool>("written");
        const int none = QMessageBox::NoButton, save = QMessageBox::Save,
                  discard = QMessageBox::Discard, cancel = QMessageBox::Cancel;
        // Rows are grouped by route: step (PgDn), close and drop. "left" says whether the window
        // moved on or closed, and "written" says whether the blue edit reached a.png on disk. With
        // asking off, or with no edit, nothing is asked and the step simply happens.
        QTest::newRow("PgDn, Cancel") << "step" << true << true << cancel << false << false;
        QTest::newRow("PgDn, Discard") << "step" << true << true << discard << true << false;
        QTest::newRow("PgDn, Save") << "step" << true << true << save << true << true;
        QTest::newRow("PgDn, asking off") << "step" << true << false << none << true << false;
        QTest::newRow("PgDn, no edit") << "step" << false << true << none << true << false;
        QTest::newRow("close, Cancel") << "close" << true << true << cancel << false << false;
        QTest::newRow("close, Save") << "close" << true << true << save << true << true;
        QTest::newRow("close, Discard") << "close" << true << true << discard << true << false;
        QTest::newRow("drop, Cancel") << "drop" << true << true << cancel << false << false;
        QTest::newRow("drop, Save") << "drop" << true << true << save << true << true;
    }
    void unsavedEditsAskBeforeTheyAreLeft() {
        QFETCH(QString, route);
        QFETCH(bool, edited);
        QFETCH(bool, ask);
        QFETCH(int, answer);
        QFETCH(bool, left);
        QFETCH(bool, written);
        TWindowFixture f;
        ShowActive(*f.window);
        f.document->Settings->Write(kViewAskBeforeDiscarding, ask);
        if (edited) {
            // The edit fills a.png's size with 0xFF0000FF, the same colour the on-disk check reads
            // as qRgb(0, 0, 255); Render shows it before the route runs.
            f.document->AcceptImage(TBitmap32(40, 30, 0xFF0000FF));
            f.Frame().Render();
        }
        // A question nobody expects is recorded and cancelled, so it cannot hang.
        QStringList asked;
        const QPointer<QTimer> watch = OnModal<QMessageBox>([&](QMessageBox* box) {
            asked << box->text();
            const int button = answer == QMessageBox::NoButton ? QMessageBox::Cancel : answer;
            box->button(QMessageBox::StandardButton(button))->click();
        });
        // Deleting the watch timer on every exit path, including a failed QVERIFY, stops it from
        // answering boxes after this test.
        const auto stopWatching = qScopeGuard([&] { delete watch.data(); });
        bool gone = false;
        if (route == "step") {
            QTest::keyClick(f.window->Keyboard(), Qt::Key_PageDown);
            // When the step should be blocked, only 300 ms are spent confirming that nothing
            // changed; when it should happen, the load may take up to 5 s.
            gone = QTest::qWaitFor(
                [&] { return !f.Frame().Loading() && f.document->FileName == f.Picture("B.png"); },
                left ? 5000 : 300);
        } else if (route == "close") {
            // QWidget::close returns false when the close event is ignored, which is what Cancel
            // must cause.
            gone = f.window->close();
        } else {
            // The drop of c.png must be accepted even when the question is then cancelled; whether
            // the file name changed tells if the drop went through.
            QVERIFY(DropFiles(f.window.get(), QPoint(50, 50), {f.Picture("c.png")}).Accepted);
            gone = f.document->FileName == f.Picture("c.png");
        }
        QCOMPARE(gone, left);
        QCOMPARE(asked, answer == QMessageBox::NoButton ? QStringList()
                                                        : QStringList{"Save changes to a.png?"});
        const QImage onDisk(f.Picture("a.png"));
        // Only Save writes: pixel (0, 0) of a.png on disk is blue only in the Save rows.
        QCOMPARE(onDisk.pixel(0, 0) == qRgb(0, 0, 255), written);
        // When the user stays, the edit, its modified flag, the list position and the window all
        // survive.
        if (!left) {
            QVERIFY(f.document->Modified());
            QCOMPARE(f.document->Bitmap.Pixel(0, 0), 0xFF0000FFu);
            QCOMPARE(f.document->FileList.FileName, f.Picture("a.png"));
            QVERIFY(f.window->isVisible());
        }
    }

    void deleteThenPageKeysShowTheNeighboursOfTheDeletedFile_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("shown");
        QTest::newRow("PgDn: the file that followed") << int(Qt::Key_PageDown) << "c.png";
        QTest::newRow("PgUp: the file before") << int(Qt::Key_PageUp) << "a.png";
    }
    void deleteThenPageKeysShowTheNeighboursOfTheDeletedFile() {
        QFETCH(int, key);
        QFETCH(QString, shown);
        // The fixture opens B.png, which is 20 wide. F8 with a Confirm that agrees deletes it, yet
        // the picture stays in memory, and the page keys then take the file's former neighbours:
        // c.png after it, a.png before it.
        TWindowFixture f("B.png");
        ShowActive(*f.window);
        f.Frame().Confirm = [](const QString&) { return true; };
        QTest::keyClick(f.window->Keyboard(), Qt::Key_F8);
        QVERIFY(!QFile::exists(f.Picture("B.png")));
        QCOMPARE(f.document->Bitmap.Width(), 20); // shown until the next load
        QTest::keyClick(f.window->Keyboard(), Qt::Key(key));
        QVERIFY(f.WaitForPicture(shown));
    }

    void droppedFileOrFolderOpensItsPicture_data() {
        QTest::addColumn<QString>("dropped"); // relative to the pictures folder
        QTest::addColumn<QString>("opened");  // empty: the drop is refused
        QTest::newRow("picture") << "c.png"
                                 << "c.png";
        QTest::newRow("folder: its first picture") << "more"
                                                   << "more/img2.png";
        QTest::newRow("not a picture") << "more/notes.txt"
                                       << "";
        QTest::newRow("empty folder") << "more/none"
                                      << "";
    }
    void droppedFileOrFolderOpensItsPicture() {
        QFETCH(QString, dropped);
        QFETCH(QString, opened);
        TWindowFixture f;
        // The folder holds img10.png, img2.png and Img3.png, and its first picture must be
        // img2.png. Only a comparison that reads the numbers and ignores case (2 before 3 before
        // 10) yields that. more/none stays empty, and notes.txt is not a picture.
        QVERIFY(QDir().mkpath(f.Picture("more/none")));
        for (const char* name : {"img10.png", "img2.png", "Img3.png"})
            WritePicture(f.Picture("more/") + name, 3, 2, qRgb(1, 2, 3));
        QFile notes(f.Picture("more/notes.txt"));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.close();
        // Starts on the album page, so a successful drop can be seen switching back to page 0, the
        // viewer.
        f.window->ShowAlbumPage();

        // A file manager proposes a move; the source must keep its file.
        const TDropResult result = DropFiles(f.window.get(), QPoint(50, 50), {f.Picture(dropped)});
        // Entered tells whether the drag was taken on entering; a refused drop leaves a.png shown.
        QCOMPARE(result.Entered, !opened.isEmpty());
        QCOMPARE(f.document->FileName, opened.isEmpty() ? f.Picture("a.png") : f.Picture(opened));
        QVERIFY(QFileInfo::exists(f.Picture(dropped)));
        if (opened.isEmpty()) return;
        QVERIFY(result.Accepted);
        // Accepting a proposed move as a copy keeps the source, which the exists check above
        // confirms for every row.
        QCOMPARE(result.Action, Qt::CopyAction);
        QVERIFY(f.window->windowTitle().contains(f.Picture(opened)));
        QCOMPARE(Control<QStackedWidget>(*f.window, "Pages").currentIndex(), 0);
    }

    void steppedPictureShowsAsARenderDoes() {
        // The worker scales the visible part of a stepped-to picture; what is painted
        // must be exactly what rendering it on the spot paints.
        TWindowFixture f;
        TViewerFrame& frame = f.Frame();
        // A 50 x 41 view showing c.png (64 x 48) at Auto Zoom: 50 columns at scale 1.28 give 37.5
        // rows, laid out as 38 rows starting at y = 1.
        frame.Image->setFixedSize(50, 41);
        f.window->show();
        QTRY_COMPARE(frame.Image->size(), QSize(50, 41));
        f.document->Zoom = kAutoZoom;
        frame.RunAction(acPreviousImage); // a.png -> c.png, 64 x 48: reduced
        QVERIFY(f.WaitForPicture("c.png"));
        QCOMPARE(frame.ImageLayer()->Location(), QRectF(0, 1, 50, 38));
        // Grabs what the step painted, forces a Render on the spot, and grabs again; the two RGB32
        // images must match pixel for pixel.
        QImage stepped(frame.Image->size(), QImage::Format_RGB32);
        frame.Image->render(&stepped);
        frame.Render();
        QImage rendered(frame.Image->size(), QImage::Format_RGB32);
        frame.Image->render(&rendered);
        QCOMPARE(stepped, rendered);
    }

    void loaderKeepsOnlyTheLatestAndFreshPreloads() {
        TWindowFixture f;
        TImageLoader loader;
        QStringList delivered;
        QList<int> widths;
        connect(&loader, &TImageLoader::Loaded, this, [&](const TImageLoader::TResult& r) {
            delivered << r->File.FileName;
            widths << r->File.Bitmap.Width();
        });
        // Two loads in a row deliver only the second, so Loaded fires once, for B.png; the extra
        // 50 ms wait catches a late delivery of a.png.
        loader.Load(f.Picture("a.png"));
        loader.Load(f.Picture("B.png"));
        QTRY_VERIFY(!loader.Busy());
        QTest::qWait(50);
        QCOMPARE(delivered, QStringList{f.Picture("B.png")});

        // A kept preload is not used once the file changed on disk.
        loader.Preload(f.Picture("c.png"));
        // The 200 ms wait lets the preload finish. The 1.1 s pause makes the rewrite's
        // modification time differ from the preloaded one, so the 7 x 5 rewrite is decoded afresh
        // instead of the kept 64-wide preload being used.
        QTest::qWait(200);
        QTest::qWait(1100); // file times resolve to at least whole milliseconds
        WritePicture(f.Picture("c.png"), 7, 5, qRgb(1, 2, 3));
        delivered.clear();
        widths.clear();
        loader.Load(f.Picture("c.png"));
        QTRY_COMPARE(delivered.size(), 1);
        QCOMPARE(widths, QList<int>{7});
        // An unchanged preload is delivered as decoded.
        loader.Preload(f.Picture("a.png"));
        QTest::qWait(200);
        delivered.clear();
        widths.clear();
        loader.Load(f.Picture("a.png"));
        QTRY_COMPARE(delivered.size(), 1);
        QCOMPARE(widths, QList<int>{40});
    }

    void saveAsProposesANameAndWrites() {
        TWindowFixture f;
        // The list follows the save in place once the folder has been listed.
        QTRY_VERIFY(f.document->FileList.Listed());
        QString proposed;
        // The hook stands in for the save dialog: it records the proposed name, checks the filter,
        // and answers copy.bmp, a different format from the source.
        f.Frame().AskSaveFileName = [&](const QString& name, const QString& filter) {
            proposed = name;
            // QVERIFY returns from its enclosing function, so it sits in an immediately called
            // void lambda inside this QString-returning hook; a failure is still recorded.
            [&] { QVERIFY(filter.contains("(*.png)") || filter.contains("*.png")); }();
            return f.Picture("copy.bmp");
        };
        f.Frame().RunAction(acSaveImage);
        // The proposed name is the current path minus its extension, so a.png becomes a.
        QCOMPARE(proposed, f.Picture("a"));
        QImage written(f.Picture("copy.bmp"));
        QCOMPARE(written.size(), QSize(40, 30));
        QCOMPARE(written.pixel(5, 5), qRgb(255, 0, 0));
        QVERIFY(f.document->FileList.Files.contains(f.Picture("copy.bmp"))); // list rebuilt
        QCOMPARE(f.document->FileName, f.Picture("a.png"));                  // still bound to a.png
        QVERIFY(TakeMessages().isEmpty());

        // A name whose extension has no writer is refused with a message.
        f.Frame().AskSaveFileName = [&](const QString&, const QString&) {
            return f.Picture("x.qqq");
        };
        f.Frame().RunAction(acSaveImage);
        QCOMPARE(TakeMessages(), QStringList{"Unsupported file format!"});
        QVERIFY(!QFile::exists(f.Picture("x.qqq")));
        // Cancelling writes nothing.
        f.Frame().AskSaveFileName = [](const QString&, const QString&) { return QString(); };
        // SaveAsDialog returns false when the hook yields an empty name.
        QVERIFY(!f.Frame().SaveAsDialog());
    }

    void proposedSaveName_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("proposed");
        // Only the last path component changes: its final extension is dropped and any dots left
        // in it become underscores, so a hidden file's leading dot turns into an underscore. Dots
        // in folder names stay.
        QTest::newRow("extension removed") << "/p/photo.jpg"
                                           << "/p/photo";
        QTest::newRow("dots of the name replaced") << "/p/a.b.c.png"
                                                   << "/p/a_b_c";
        QTest::newRow("dots of folders kept") << "/p/my.pictures/x.y.gif"
                                              << "/p/my.pictures/x_y";
        QTest::newRow("no extension") << "/p.q/name"
                                      << "/p.q/name";
        QTest::newRow("hidden file") << "/p/.hidden.png"
                                     << "/p/_hidden";
    }
    void proposedSaveName() {
        QFETCH(QString, current);
        QFETCH(QString, proposed);
        QCOMPARE(ProposedSaveName(current), proposed);
    }

    void saveAfterFailedLoadIsRefused() {
        TWindowFixture f;
        // broken.png holds bytes the loader cannot decode, and it follows B.png in the listing.
        QFile broken(f.Picture("broken.png"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("\x89PNG\r\n\x1a\n this is not a picture");
        broken.close();
        // The list is placed on B.png while a.png stays shown, so the next step tries broken.png.
        f.document->FileList.SetFile(f.Picture("B.png"));
        f.Frame().RunAction(acNextImage); // B.png -> broken.png
        // The failure is reported once, and the shown picture and file name stay those of a.png.
        QTRY_VERIFY(MessageShown());
        QCOMPARE(TakeMessages().size(), 1);
        QCOMPARE(f.document->FileName, f.Picture("a.png")); // whose picture stays
        QCOMPARE(f.document->Bitmap.Width(), 40);
        f.Frame().AskSaveFileName = [&](const QString&, const QString&) {
            return f.Picture("broken.png");
        };
        // Saving over the file that failed to load is refused with one message, and the bytes on
        // disk stay as they were.
        f.Frame().RunAction(acSaveImage);
        QCOMPARE(TakeMessages().size(), 1);
        QFile check(f.Picture("broken.png"));
        QVERIFY(check.open(QIODevice::ReadOnly));
        QVERIFY(check.readAll().contains("this is not a picture"));
        // "&Save" on a file whose extension has no writer.
        WritePicture(f.Picture("a.png"), 3, 3, qRgb(9, 9, 9));
        // Binding the document to a .qqq name makes Save look for a writer for that extension, and
        // none exists.
        f.document->FileName = f.Picture("notes.qqq");
        f.window->Item(TMenuCommand::Save)->trigger();
        QCOMPARE(TakeMessages(), QStringList{"Unsupported file format!"});
    }

    void failedLoadLeavesEverythingOnTheShownFile_data() {
        QTest::addColumn<bool>("removed");
        QTest::newRow("unreadable file") << false;
        QTest::newRow("file removed behind the program's back") << true;
    }
    void failedLoadLeavesEverythingOnTheShownFile() {
        QFETCH(bool, removed);
        TWindowFixture f;
        // Keeps the caption from before the failure for comparison later.
        const QString shownCaption = f.window->windowTitle();
        QVERIFY(shownCaption.contains(f.Picture("a.png")));
        QFile bad(f.Picture("b2.png"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("\x89PNG\r\n\x1a\n no picture here");
        bad.close();
        f.document->FileList.SetFile(f.Picture("B.png")); // B.png -> b2.png
        // In the removed row the file vanishes after the list has seen it; no message is awaited
        // there, only the end of loading.
        if (removed) QVERIFY(QFile::remove(f.Picture("b2.png")));
        f.Frame().RunAction(acNextImage);
        if (removed)
            QTRY_VERIFY(!f.Frame().Loading());
        else
            QTRY_VERIFY(MessageShown());
        // Drains whatever messages appeared, so the rename and delete hooks below start clean.
        TakeMessages();
        QCOMPARE(f.document->Bitmap.Width(), 40); // a.png's picture is shown
        QCOMPARE(f.window->windowTitle(), shownCaption);
        QStringList offered;
        f.Frame().InputBox = [&](const QString&, const QString&, const QString& text) {
            offered << text;
            return text;
        };
        f.Frame().Confirm = [&](const QString& question) {
            offered << question;
            return false;
        };
        // Rename offers, and Delete asks about, a.png, the file still shown, not the one that
        // failed.
        f.window->Item(TMenuCommand::Rename)->trigger();
        f.window->Item(TMenuCommand::Delete)->trigger();
        QCOMPARE(offered.size(), 2);
        QCOMPARE(offered[0], f.Picture("a.png"));
        QVERIFY2(offered[1].contains(f.Picture("a.png")), qPrintable(offered[1]));
        // Stepping goes on from the file that failed.
        f.Frame().RunAction(acNextImage);
        QVERIFY(f.WaitForPicture("c.png"));
    }

    void boxesAreCentredOnTheWindowAndRenameShowsTheWholeName() {
        TWindowFixture f;
        f.window->resize(700, 500); // well inside the screen, so boxes can be centred
        ShowActive(*f.window);
        f.window->move(50, 40);
        // The target is the window's frame centre after the move. A box within 1 pixel of it on
        // both axes counts as centred; otherwise the geometries are logged.
        const QPoint centre = f.window->frameGeometry().center();
        auto centred = [&](QWidget* box) {
            const QPoint off = box->frameGeometry().center() - centre;
            if (std::abs(off.x()) <= 1 && std::abs(off.y()) <= 1) return true;
            qWarning() << "box" << box->frameGeometry() << "window" << f.window->frameGeometry();
            return false;
        };
        f.window->ShowError(QStringLiteral("A message long enough to widen its box a good deal"));
        // ShowError gives the box the window as parent, so findChild finds it; QTRY_VERIFY
        // re-checks until the position settles or the timeout passes.
        QMessageBox* error = f.window->findChild<QMessageBox*>();
        QVERIFY(error);
        QTRY_VERIFY(centred(error));
        TakeMessages();

        // The real question and input boxes behind Delete and Rename.
        TViewerFrame fresh(*f.document, *f.window, f.window.get());
        // Copying a freshly built frame's Confirm and InputBox onto the fixture's frame puts real
        // dialogs behind Delete and Rename.
        f.Frame().Confirm = fresh.Confirm;
        f.Frame().InputBox = fresh.InputBox;
        bool asked = false;
        // The handler waits up to 2 s for the box to settle at the centre and then rejects it, so
        // Delete removes nothing.
        OnModal<QMessageBox>([&](QMessageBox* box) {
            asked = QTest::qWaitFor([&] { return centred(box); }, 2000);
            box->reject();
        });
        f.window->Item(TMenuCommand::Delete)->trigger();
        QVERIFY(asked);
        QVERIFY(QFile::exists(f.Picture("a.png")));

        // The path has a 40-character folder name, and the rename box's edit must be wider than
        // the whole path's rendered width.
        const QString longName = f.pictures + QString(40, u'x') + QStringLiteral("/long-name.png");
        f.document->FileName = longName;
        int editWidth = 0, textWidth = 0;
        bool inputCentred = false;
        OnModal<QInputDialog>([&](QInputDialog* box) {
            inputCentred = QTest::qWaitFor([&] { return centred(box); }, 2000);
            auto* edit = box->findChild<QLineEdit*>();
            editWidth = edit->width();
            textWidth = edit->fontMetrics().horizontalAdvance(longName);
            box->reject();
        });
        f.window->Item(TMenuCommand::Rename)->trigger();
        QVERIFY(inputCentred);
        QVERIFY2(editWidth > textWidth,
                 qPrintable(QStringLiteral("%1 <= %2").arg(editWidth).arg(textWidth)));
    }

    void renameAndRecycle() {
        TWindowFixture f;
        TViewerFrame& frame = f.Frame();
        QTRY_VERIFY(f.document->FileList.Listed());
        // Renaming into a folder that does not exist fails with one message carrying the system's
        // error text, and a.png stays.
        QString answer = f.Picture("missing-folder/z.png");
        frame.InputBox = [&](const QString&, const QString& prompt, const QString& text) {
            // Uses the same void-lambda wrapping as in saveAsProposesANameAndWrites, so QCOMPARE
            // can run inside a hook that returns a QString.
            [&] { QCOMPARE(prompt, QStringLiteral("New Filename")); }();
            [&] { QCOMPARE(text, f.document->FileName); }();
            return answer;
        };
        frame.RunAction(acRenameImage);
        const QStringList failure = TakeMessages();
        QCOMPARE(failure.size(), 1);
        QVERIFY2(failure[0].contains("No such file or directory"), qPrintable(failure[0]));
        QVERIFY(QFile::exists(f.Picture("a.png")));

        // A valid target renames the file on disk, rebinds the document to z.png and updates the
        // listed files.
        answer = f.Picture("z.png");
        frame.RunAction(acRenameImage);
        QVERIFY(TakeMessages().isEmpty());
        QVERIFY(QFile::exists(f.Picture("z.png")) && !QFile::exists(f.Picture("a.png")));
        QCOMPARE(f.document->FileName, f.Picture("z.png"));
        QVERIFY(f.document->FileList.Files.contains(f.Picture("z.png")));
        QVERIFY(!f.document->FileList.Files.contains(f.Picture("a.png")));

        bool agree = false;
        // Recycle asks first: a refusal keeps z.png, while agreement removes it from disk and from
        // the list, though its picture stays in memory.
        frame.Confirm = [&](const QString&) { return agree; };
        frame.RunAction(acRecycleImage);
        QVERIFY(QFile::exists(f.Picture("z.png")));
        agree = true;
        frame.RunAction(acRecycleImage);
        QVERIFY(!QFile::exists(f.Picture("z.png")));
        QVERIFY(!f.document->FileList.Files.contains(f.Picture("z.png")));
        QCOMPARE(f.document->Bitmap.Width(), 40); // still shown until the next load
    }

    void dropperReadsAndCopies() {
        TWindowFixture f;
        TMainWindow& w = *f.window;
        ShowActive(w);
        // Turning the dropper on shows its panel, and hovering over the picture then reads the
        // pixel under the mouse.
        w.Item(TMenuCommand::ColorDropper)->trigger();
        QVERIFY(Control<QFrame>(w, "Dropper").isVisible());
        TImageView* image = w.ViewerFrame().Image;
        // Sends a plain MouseMove event with no buttons straight to the image, so no real cursor
        // is needed.
        auto hover = [image](QPoint at) {
            QMouseEvent move(QEvent::MouseMove, at, image->mapToGlobal(at), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(image, &move);
        };
        // Three pixels inside the picture's top-left is a.png's red. (1, 1) lies left of and above
        // the centred 40 x 30 picture and reads fully transparent black.
        hover(f.document->ImagePos + QPoint(3, 3));
        QCOMPARE(Control<QLabel>(w, "DropperTitle").text(),
                 QStringLiteral("R:255, G:0, B:0, A:255"));
        // D copies the current readout as an HTML colour.
        QTest::keyClick(w.Keyboard(), Qt::Key_D);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("#FF0000"));
        hover(QPoint(1, 1));
        QCOMPARE(Control<QLabel>(w, "DropperTitle").text(), QStringLiteral("R:0, G:0, B:0, A:0"));

        // DropperReadOut sets the readout directly, and its alpha byte is left out of the copied
        // value.
        w.DropperReadOut(0x80FF8000);
        QTest::keyClick(w.Keyboard(), Qt::Key_D);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("#FF8000"));
        // Without the panel D does nothing.
        w.Item(TMenuCommand::ColorDropper)->trigger();
        QApplication::clipboard()->setText("unchanged");
        w.Item(TMenuCommand::MenuBar)->trigger();
        QTest::keyClick(w.Keyboard(), Qt::Key_D);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("unchanged"));
    }

    void wheelAndMiddleButtonRunTheirActions() {
        TWindowFixture f;
        TMainWindow& w = *f.window;
        ShowActive(w);
        TImageView* image = w.ViewerFrame().Image;
        // The picture and the frame leave the wheel to the window, where it arrives.
        auto wheel = [&](int delta) {
            // The event is built in window coordinates at the picture's (20, 20) point, with 120
            // as one notch.
            const QPointF at = image->mapTo(&w, QPointF(20, 20));
            QWheelEvent event(at, w.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(&w, &event);
        };
        // By default wheel up zooms in and wheel down zooms out: 20 goes to 21, then two steps
        // down reach 19.
        wheel(120);
        QCOMPARE(f.document->Zoom, 21);
        wheel(-120);
        wheel(-120);
        QCOMPARE(f.document->Zoom, 19);

        // "Move Image to Left" on the wheel shifts the picture right by Movement.
        f.document->Settings->Write(kMouseWheelUp, 10);
        w.ApplySettings();
        f.Frame().Render();
        const QPointF before = LayerTopLeft(f.Frame());
        wheel(120);
        QCOMPARE(LayerTopLeft(f.Frame()), before + QPointF(30, 0));

        int tuned = 0;
        // Installing a handler for acModificationWizard enables Tuning Wizard, and a middle click
        // inside the picture calls the handler once.
        w.SetActionHandler(acModificationWizard, [&](int) {
            ++tuned;
            return false;
        });
        QVERIFY(w.Item(TMenuCommand::TuningWizard)->isEnabled());
        QTest::mouseClick(image, Qt::MiddleButton, {}, f.document->ImagePos + QPoint(2, 2));
        QCOMPARE(tuned, 1);
    }

    void menusHoldTheirItems() {
        TWindowFixture f;
        TMainWindow& w = *f.window;
        // Menu texts keep their ampersand mnemonics, and separators appear as "-".
        QCOMPARE(MenuTexts(TopMenu(w, "&File")),
                 (QStringList{"&Open", "-", "&Save", "Save &As...", "-", "&Delete", "Rename",
                              "Proper&ties...", "-", "S&end e-mail", "Acquire (&TWAIN)",
                              "&Print Image...", "-", "Optio&ns...", "-", "E&xit"}));
        QCOMPARE(MenuTexts(TopMenu(w, "&Edit")),
                 (QStringList{"&Undo", "&Redo", "-", "Re&load", "-", "Cu&t", "&Copy", "&Paste",
                              "&Clear", "-", "&Selection", "Cr&op"}));
        QCOMPARE(MenuTexts(TopMenu(w, "&View")), (QStringList{"&Full Screen",
                                                              "&Auto Zoom",
                                                              "&Center (Zoom to 100%)",
                                                              "-",
                                                              "Zoom &In",
                                                              "Zoom &Out",
                                                              "-",
                                                              "&Previous Image",
                                                              "&Next Image",
                                                              "F&irst Image",
                                                              "&Last Image",
                                                              "-",
                                                              "Slideshow &Backward",
                                                              "Slideshow Fo&rward",
                                                              "Slideshow &Stop",
                                                              "-",
                                                              "&Menubar",
                                                              "&Toolbar",
                                                              "T&abs",
                                                              "Status&bar"}));
        QCOMPARE(MenuTexts(TopMenu(w, "&Tools")),
                 (QStringList{"Tuning Wizard", "-", "Batch Convert", "Set &Wallpaper",
                              "Screen To Bitmap", "Image Info", "Color Dropper", "Picture Frame",
                              "-", "Open With..."}));
        // The Effects menu is checked by size (23) and three slices rather than in full.
        const QStringList effects = MenuTexts(TopMenu(w, "Effe&cts"));
        QCOMPARE(effects.size(), 23);
        QCOMPARE(effects.mid(0, 3), (QStringList{"&Effect Browser", "-", "Brightness/Contrast"}));
        QCOMPARE(effects.mid(8, 5), (QStringList{"Glass Satin", "-", "Antialiasing - Blur",
                                                 "Despeckle - Remove Noise", "Sharpen"}));
        QCOMPARE(effects.mid(20), (QStringList{"-", "Resize", "Rotate"}));

        struct TShortcut {
            TMenuCommand Item;
            QKeySequence Keys;
        };
        // Each listed item must carry exactly this key sequence; Escape on Exit is what
        // keyTableWorksWithAndWithoutMenuBar uses to close the window.
        const TShortcut shortcuts[] = {
            {TMenuCommand::Redo, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
            {TMenuCommand::Options, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Return)},
            {TMenuCommand::ZoomIn, QKeySequence(Qt::KeypadModifier | Qt::Key_Plus)},
            {TMenuCommand::Clear, QKeySequence(Qt::CTRL | Qt::Key_Delete)},
            {TMenuCommand::SlideshowStop, QKeySequence(Qt::CTRL | Qt::Key_F5)},
            {TMenuCommand::Details, QKeySequence(Qt::SHIFT | Qt::Key_F1)},
            {TMenuCommand::Exit, QKeySequence(Qt::Key_Escape)},
        };
        for (const TShortcut& s : shortcuts)
            QCOMPARE(w.Item(s.Item)->shortcut(), s.Keys);

        // Items running an outside feature are disabled until it installs its handler;
        // undo follows the document.
        QAction* sharpen = w.EffectItem(9);
        QCOMPARE(sharpen->text(), QStringLiteral("Sharpen"));
        for (QAction* item : {w.Item(TMenuCommand::Print), w.Item(TMenuCommand::SendMail),
                              w.Item(TMenuCommand::Acquire), sharpen, w.Item(TMenuCommand::Options),
                              w.Item(TMenuCommand::Undo)})
            QVERIFY2(!item->isEnabled(), qPrintable(item->text()));
        // Installing the effect browser's handler enables Sharpen as well.
        w.SetActionHandler(acEffectBrowser, [](int) { return false; });
        QVERIFY(sharpen->isEnabled());
        f.document->AcceptImage(TBitmap32(2, 2, 0xFFFFFFFF));
        // aboutToShow is emitted by hand so that the test sees Undo and Redo as the Edit menu
        // refreshes them on opening. After the 2 x 2 edit Undo is on; undoing brings back the
        // 40-wide a.png and swaps the two states.
        emit TopMenu(w, "&Edit")->aboutToShow();
        QVERIFY(w.Item(TMenuCommand::Undo)->isEnabled());
        QVERIFY(!w.Item(TMenuCommand::Redo)->isEnabled());
        w.Item(TMenuCommand::Undo)->trigger();
        QCOMPARE(f.document->Bitmap.Width(), 40);
        QVERIFY(!w.Item(TMenuCommand::Undo)->isEnabled());
        QVERIFY(w.Item(TMenuCommand::Redo)->isEnabled());
    }

    void everyCommandHasItsOwnItem() {
        TWindowFixture f;
        TMainWindow& w = *f.window;
        struct TCommandItem {
            TMenuCommand Command;
            const char* Text;
        };
        const TCommandItem items[] = {
            {TMenuCommand::Open, "&Open"},
            {TMenuCommand::Save, "&Save"},
            {TMenuCommand::SaveAs, "Save &As..."},
            {TMenuCommand::Delete, "&Delete"},
            {TMenuCommand::Rename, "Rename"},
            {TMenuCommand::Properties, "Proper&ties..."},
            {TMenuCommand::SendMail, "S&end e-mail"},
            {TMenuCommand::Acquire, "Acquire (&TWAIN)"},
            {TMenuCommand::Print, "&Print Image..."},
            {TMenuCommand::Options, "Optio&ns..."},
            {TMenuCommand::Exit, "E&xit"},
            {TMenuCommand::Undo, "&Undo"},
            {TMenuCommand::Redo, "&Redo"},
            {TMenuCommand::Reload, "Re&load"},
            {TMenuCommand::Cut, "Cu&t"},
            {TMenuCommand::Copy, "&Copy"},
            {TMenuCommand::Paste, "&Paste"},
            {TMenuCommand::Clear, "&Clear"},
            {TMenuCommand::Selection, "&Selection"},
            {TMenuCommand::Crop, "Cr&op"},
            {TMenuCommand::FullScreen, "&Full Screen"},
            {TMenuCommand::AutoZoom, "&Auto Zoom"},
            {TMenuCommand::CenterImage, "&Center (Zoom to 100%)"},
            {TMenuCommand::ZoomIn, "Zoom &In"},
            {TMenuCommand::ZoomOut, "Zoom &Out"},
            {TMenuCommand::PreviousImage, "&Previous Image"},
            {TMenuCommand::NextImage, "&Next Image"},
            {TMenuCommand::FirstImage, "F&irst Image"},
            {TMenuCommand::LastImage, "&Last Image"},
            {TMenuCommand::SlideshowBackward, "Slideshow &Backward"},
            {TMenuCommand::SlideshowForward, "Slideshow Fo&rward"},
            {TMenuCommand::SlideshowStop, "Slideshow &Stop"},
            {TMenuCommand::MenuBar, "&Menubar"},
            {TMenuCommand::ManageToolbar, "&Manage"},
            {TMenuCommand::ShowToolbar, "S&how"},
            {TMenuCommand::ToolbarAtBottom, "Bottom"},
            {TMenuCommand::Tabs, "T&abs"},
            {TMenuCommand::StatusBar, "Status&bar"},
            {TMenuCommand::MyPictures, "My Pictures"},
            {TMenuCommand::MyDocuments, "My Documents"},
            {TMenuCommand::SelectAll, "&Select All"},
            {TMenuCommand::UnselectAll, "U&nselect All"},
            {TMenuCommand::IconsStyle, "&Icons"},
            {TMenuCommand::SmallIconsStyle, "S&mall Icons"},
            {TMenuCommand::ListStyle, "&List"},
            {TMenuCommand::ReportStyle, "&Report"},
            {TMenuCommand::ThumbnailsStyle, "&Thumbnails"},
            {TMenuCommand::Captions, "Captions"},
            {TMenuCommand::Details, "&Details"},
            {TMenuCommand::EffectBrowser, "&Effect Browser"},
            {TMenuCommand::TuningWizard, "Tuning Wizard"},
            {TMenuCommand::BatchConvert, "Batch Convert"},
            {TMenuCommand::WallpaperCentred, "&Centred"},
            {TMenuCommand::WallpaperTiled, "&Tiled"},
            {TMenuCommand::WallpaperStretched, "&Stretch"},
            {TMenuCommand::HideAndCapture, "Hide And Capture "},
            {TMenuCommand::Capture, "Capture"},
            {TMenuCommand::ImageInfo, "Image Info"},
            {TMenuCommand::ColorDropper, "Color Dropper"},
            {TMenuCommand::PictureFrame, "Picture Frame"},
            {TMenuCommand::OpenWith, "Open With..."},
            {TMenuCommand::AddFavorite, "&Add"},
            {TMenuCommand::ManageFavorites, "&Manage Favorites"},
            {TMenuCommand::About, "About Vistello &Zavo"},
            {TMenuCommand::PopupManageToolbar, "Manage Toolbar"},
            {TMenuCommand::PopupMenuBar, "Menubar"},
        };
        // The table must cover every command: its length equals kMenuCommandCount, each command
        // resolves to an action with exactly this text, and no two commands share an action.
        QCOMPARE(std::size(items), kMenuCommandCount);
        QSet<QAction*> seen;
        for (const TCommandItem& c : items) {
            QAction* item = w.Item(c.Command);
            QVERIFY2(item, c.Text);
            QCOMPARE(item->text(), QString::fromLatin1(c.Text));
            QVERIFY2(!seen.contains(item), c.Text);
            seen.insert(item);
        }
        // The popup's items are its own, not the View menu's.
        QVERIFY(w.ToolbarPopup()->actions().contains(w.Item(TMenuCommand::PopupMenuBar)));
        QVERIFY(w.ToolbarPopup()->actions().contains(w.Item(TMenuCommand::PopupManageToolbar)));
    }

    void aboutWindowFadesAndCloses() {
        // AboutVersionText puts the major number before the point and joins the minor and release
        // numbers after it, so 1, 2, 3 reads 1.23.
        QCOMPARE(AboutVersionText(1, 2, 3), QStringLiteral("Vistello Zavo 1.23"));
        // A fading window starts at opacity 0 and must reach 255 within 2 s and stop fading. A key
        // press or a click closes it, and the plain window starts opaque.
        TAboutWindow fading(AboutVersionText(1, 2, 3), true);
        QCOMPARE(fading.FadeOpacity(), 0);
        fading.show();
        QTRY_COMPARE_WITH_TIMEOUT(fading.FadeOpacity(), 255, 2000);
        QVERIFY(!fading.Fading());
        QTest::keyClick(&fading, Qt::Key_Space);
        QVERIFY(!fading.isVisible());
        TAboutWindow plain(AboutVersionText(1, 2, 3), false);
        QCOMPARE(plain.FadeOpacity(), 255);
        plain.show();
        QTest::mouseClick(&plain, Qt::LeftButton);
        QVERIFY(!plain.isVisible());
    }

    void firstRunAndRememberedSettings() {
        TWindowFixture f;
        // A fresh settings store reports a first run, and showing the window writes defaults such
        // as App/Shadow and an alpha blend value of 255.
        QVERIFY(f.document->Settings->IsFirstRun());
        f.window->show();
        QVERIFY(f.document->Settings->ValueExists("App", "Shadow"));
        QCOMPARE(f.document->Settings->Read(kAppAlphaBlendValue), 255);
        f.Frame().RunAction(acZoomIn);
        // Stop writes the store to an ini file under XDG_CONFIG_HOME: the zoom step above is saved
        // as Zoom=21 in the View section, and Captions, Details and ViewStyle values are written
        // as well.
        f.Stop();
        QFile ini(qEnvironmentVariable("XDG_CONFIG_HOME") + "/VistelloZavo/registry.ini");
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(ini.readAll());
        QVERIFY2(
            text.contains("[HKEY_CURRENT_USER\\SOFTWARE\\TREVOSK\\VistelloZavo\\View]\nZoom=21"),
            qPrintable(text));
        QVERIFY(text.contains("Captions=1\nDetails=0\nViewStyle=4"));
        // Restarting reads the file back: it is no longer a first run, the zoom is 21, and the
        // starting file is the same.
        f.Start();
        QVERIFY(!f.document->Settings->IsFirstRun());
        QCOMPARE(f.document->Zoom, 21);
        QCOMPARE(f.document->FileName, f.Picture("a.png"));
    }
};

// QTEST_MAIN creates the application object the widgets need and runs every slot; the moc include
// supplies the Q_OBJECT code for a class defined in a .cpp file.
QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
