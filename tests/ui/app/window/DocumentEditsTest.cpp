/*
 * UI tests that drive the main window's Edit menu on the 40 x 30 start picture, covering the
 * selection mode, crop, copy, cut, clear, paste, undo and redo, and the status bar. Each test
 * builds a TEditFixture, which clears the clipboard and shows the window active with keyboard
 * focus. It then acts through menu items, mouse drags on the image view or viewer actions. The
 * checks cover the document bitmap, its undo copy, the rendered image layer, the view's layer
 * count and the clipboard. Error boxes are read and closed with TakeErrors, and cleanup empties
 * the clipboard again after every test.
 */
#include "app/view/BitmapLayer.h"
#include "app/view/ImageSelection.h"
#include "app/view/ImageView.h"
#include "app/view/RubberbandLayer.h"
#include "app/view/ViewGeometry.h"
#include "app/window/DocumentEditor.h"
#include "app/window/Keyboard.h"
#include "imaging/effects/EditOperations.h"
#include "imaging/files/AlphaChannelBlock.h"
#include "platform/AlphaClipboard.h"
#include "settings/Settings.h"
#include "ui/MouseDrive.h"
#include "ui/app/window/WindowFixture.h"

#include <QClipboard>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QtTest>

using namespace vz;
using namespace vz::test;

namespace {

// Every pixel of the start picture is this colour, so the tests compare the whole document with
// TBitmap32(40, 30, kRed) after an undo or a rejected paste.
constexpr TColor32 kRed = 0xFFFF0000; // a.png, the start picture (40 x 30)

// The window must be active and the keyboard widget focused, or key clicks such as Shift+S in the
// selection test would not reach the window's shortcuts.
void ShowActive(TMainWindow& window) {
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.Keyboard()->setFocus();
}

// Every pixel different, alpha included.
TBitmap32 Numbered(int w, int h) {
    // Each channel is built from x and y, so pixel (2, 3) is red 19, green 41, blue 19 and alpha
    // 47. For 30 x 20 the largest values stay below 256 (red 235, green 233, alpha 252), so none
    // wraps.
    TBitmap32 b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.SetPixel(x, y, Color32(x * 8 + 3, y * 12 + 5, (x * 5 + y * 3) & 255, 30 + x * 7 + y));
    return b;
}

// The match is on the exact text with its '&' mnemonic. When no such menu exists it yields null,
// and Trigger would then dereference that null.
QMenu* EditMenu(TMainWindow& window) {
    for (QAction* a : window.menuBar()->actions())
        if (a->text() == QLatin1String("&Edit")) return a->menu();
    return nullptr;
}

// Texts of the error boxes the window shows; they are closed.
QStringList TakeErrors(TMainWindow& window) {
    // Only visible boxes are counted. Each is closed as it is read, so a later call sees only
    // boxes opened after this one.
    QStringList texts;
    for (QMessageBox* box : window.findChildren<QMessageBox*>()) {
        if (!box->isVisible()) continue;
        texts << box->text();
        box->close();
    }
    return texts;
}

// The window on the start picture, shown, with selection helpers.
struct TEditFixture {
    // The member f is built before this body runs, so the window already exists when it is shown.
    // The clipboard is emptied first so Paste starts from nothing left by another test.
    TEditFixture() {
        QGuiApplication::clipboard()->clear();
        ShowActive(*f.window);
    }
    TMainWindow& Window() const { return *f.window; }
    TDocument& Document() const { return *f.document; }
    TImageView* Image() const { return f.window->ViewerFrame().Image; }
    // Picture-relative points are added to this to get points in the image view, as Select and the
    // paste tests do.
    QPoint Origin() const { return f.document->ImagePos; }
    // Chooses an item as the user does: the menu is opened (and brought up to date)
    // first.
    void Trigger(TMenuCommand item) const {
        // Emitting aboutToShow lets the window update its items first. Paste's enabled state, for
        // example, follows the clipboard only after this signal, as the last test shows.
        emit EditMenu(Window())->aboutToShow();
        Window().Item(item)->trigger();
    }
    // The zoom code is written straight into the document and then rendered. Zoom 23 gives Scale
    // 0.5 (200 %), zoom 17 gives 50 % and zoom 20 gives 100 %.
    void SetZoom(int zoom) const {
        Document().Zoom = zoom;
        Window().ViewerFrame().Render();
    }
    void Show(const TBitmap32& picture) const {
        Document().AssignBitmap(picture);
        Window().ViewerFrame().Render();
    }
    // Selection mode on and a rectangle drawn between two points of the picture.
    void Select(QPoint from, QPoint to) const {
        // Selection is triggered only when the mode is off, because a second trigger acts as
        // Select All and ends the mode.
        if (!Window().Selection()->Enabled()) Trigger(TMenuCommand::Selection);
        // Both points are picture-relative. The pointer hovers at the start point and then drags
        // to the end point.
        Hover(Image(), Origin() + from);
        Drag(Image(), Origin() + from, Origin() + to);
    }

    // Stop and Start replace the window and document inside f. The accessors read through f on
    // every call, so they follow a restart.
    TWindowFixture f;
};

} // namespace

class DocumentEditsTest : public QObject {
    Q_OBJECT
private slots:
    // Runs after each test function, so no clipboard item from one test can feed the next test's
    // paste.
    void cleanup() { QGuiApplication::clipboard()->clear(); }

    // Turning the mode on retitles the item to Select All and enables Crop. Triggering it again,
    // running any viewer action, or resizing ends the mode and disables Crop.
    void selectionMenuFollowsTheMode() {
        TEditFixture e;
        TMainWindow& w = e.Window();
        QAction* selection = w.Item(TMenuCommand::Selection);
        QAction* crop = w.Item(TMenuCommand::Crop);
        QCOMPARE(selection->text(), QStringLiteral("&Selection"));
        QCOMPARE(selection->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_S));
        QVERIFY(!crop->isEnabled());

        selection->trigger();
        QVERIFY(w.Selection()->Enabled());
        QCOMPARE(selection->text(), QStringLiteral("Select All"));
        QVERIFY(crop->isEnabled());
        selection->trigger(); // "Select All" ends the mode
        QVERIFY(!w.Selection()->Enabled());
        QCOMPARE(selection->text(), QStringLiteral("Selection"));
        QVERIFY(!crop->isEnabled());

        QTest::keyClick(w.Keyboard(), Qt::Key_S, Qt::ShiftModifier);
        QVERIFY(w.Selection()->Enabled());
        w.ViewerFrame().RunAction(acZoomIn); // every action ends the mode
        QVERIFY(!w.Selection()->Enabled());
        QCOMPARE(selection->text(), QStringLiteral("Selection"));
        QVERIFY(!crop->isEnabled());

        selection->trigger();
        // The render from a resize happens while events are processed, so the check is retried
        // until the mode is off.
        w.resize(w.width() - 40, w.height() - 30); // a resize renders: the mode ends
        QTRY_VERIFY(!w.Selection()->Enabled());
        QCOMPARE(selection->text(), QStringLiteral("Selection"));
        QVERIFY(!crop->isEnabled());
    }

    // The defaults are checked first. New colours and opacity are then written to the settings,
    // and the window is rebuilt so it reads them.
    void selectionTakesItsColoursFromTheSettings() {
        TEditFixture e;
        const TSelection& defaults = e.Window().Selection()->Selection();
        QCOMPARE(defaults.VeilColor(), 0xAA000000u);
        QCOMPARE(defaults.FrameColor(), 0xFFFEFAF0u);
        QCOMPARE(defaults.Opacity(), 192);
        e.Document().Settings->Write(kSelectionColor, 0x80102030);
        e.Document().Settings->Write(kSelectionFrame, 0xFF00FF00);
        e.Document().Settings->Write(kSelectionOpacity, 100);
        // The settings are read when the window is built, so the new values show only after a stop
        // and a fresh start on a.png.
        e.f.Stop();
        e.f.Start(QStringLiteral("a.png"));
        const TSelection& s = e.Window().Selection()->Selection();
        QCOMPARE(s.VeilColor(), 0x80102030u);
        QCOMPARE(s.FrameColor(), 0xFF00FF00u);
        QCOMPARE(s.Opacity(), 100);
        // The overlay is checked only after the mode is on. Its master alpha follows the opacity
        // setting, and its pixel (0, 0) is the veil colour.
        e.Window().Item(TMenuCommand::Selection)->trigger();
        QCOMPARE(s.Overlay()->MasterAlpha(), 100);
        QCOMPARE(s.Overlay()->Bitmap().Pixel(0, 0), 0x80102030u);
    }

    // The from and to columns are view columns, and the rows are always view rows 4 and 24. At 200
    // %, columns 5 and 107 become 2 and 54: the halves 2.5 and 53.5 go to the even neighbour. At
    // 50 %, view -7 becomes picture -14, so the rectangle is not clipped to the picture.
    void selectionConvertsWithTheDocumentScale_data() {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("fromX");
        QTest::addColumn<int>("toX");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("bottom");
        // View rows 4 and 24 below the picture's top edge.
        QTest::newRow("100 %") << 20 << 3 << 43 << 3 << 43 << 4 << 24;
        QTest::newRow("200 %: 100 view pixels are 50") << 23 << 0 << 100 << 0 << 50 << 2 << 12;
        QTest::newRow("200 %: halves to even") << 23 << 5 << 107 << 2 << 54 << 2 << 12;
        QTest::newRow("50 %: 100 view pixels are 200") << 17 << 0 << 100 << 0 << 200 << 8 << 48;
        QTest::newRow("50 %: left of the picture") << 17 << -7 << 3 << -14 << 6 << 8 << 48;
    }

    // The rectangle is drawn in view coordinates on top of Origin. SelectionToImageRect divides by
    // the zoom to give picture pixels, with Right and Bottom one past the last.
    void selectionConvertsWithTheDocumentScale() {
        QFETCH(int, zoom);
        QFETCH(int, fromX);
        QFETCH(int, toX);
        TEditFixture e;
        e.SetZoom(zoom);
        e.Select({fromX, 4}, {toX, 24});
        const TRect r = e.Window().Editor().SelectionToImageRect();
        QTEST(r.Left, "left");
        QTEST(r.Right, "right");
        QTEST(r.Top, "top");
        QTEST(r.Bottom, "bottom");
    }

    // The selection runs from (-5, -4) to (10, 6), so the crop is 15 x 10. Its first 5 columns and
    // first 4 rows lie outside the picture and become transparent black. The picture's own corner
    // lands at (5, 4).
    void cropKeepsTheRectangleAndUndoes() {
        TEditFixture e;
        e.Select({-5, -4}, {10, 6}); // over the picture's top-left corner
        e.Trigger(TMenuCommand::Crop);
        const TBitmap32& b = e.Document().Bitmap;
        QCOMPARE(b.Width(), 15);
        QCOMPARE(b.Height(), 10);
        QCOMPARE(b.Pixel(0, 0), 0x00000000u);
        QCOMPARE(b.Pixel(4, 9), 0x00000000u);
        QCOMPARE(b.Pixel(5, 4), kRed);
        QCOMPARE(b.Pixel(14, 9), kRed);
        QCOMPARE(e.Document().Picture().Width, 15); // committed
        QVERIFY(!e.Window().Selection()->Enabled());
        QVERIFY(!e.Window().Item(TMenuCommand::Crop)->isEnabled());
        QCOMPARE(e.Window().ViewerFrame().ImageLayer()->Bitmap().Width(), 15); // rendered
        // The undo copy holds the picture from before the crop, so Undo brings back the full red
        // picture.
        QVERIFY(e.Document().UndoBitmap == TBitmap32(40, 30, kRed));
        e.Trigger(TMenuCommand::Undo);
        QVERIFY(e.Document().Bitmap == TBitmap32(40, 30, kRed));
    }

    // The three status labels are read after each edit. The start picture reads 24 bit Classic,
    // and every edited picture reads 32 bit Transparent.
    void statusBarFollowsEveryEdit() {
        TEditFixture e;
        TMainWindow& w = e.Window();
        auto status = [&] {
            return Control<QLabel>(w, "Resolution").text() + " " +
                   Control<QLabel>(w, "ColorResolution").text() + " " +
                   Control<QLabel>(w, "Transparent").text();
        };
        QCOMPARE(status(), QStringLiteral("40 x 30 24 bit True Colors Classic"));
        // The effect browser is replaced by a handler that hands the document a 7 x 9 red image.
        // This gives a known size to check on the status bar.
        w.SetActionHandler(acEffectBrowser, [&](int) {
            e.Document().AcceptImage(TBitmap32(7, 9, kRed));
            return true;
        });
        // The steps build on one another: the copy stores the 15 x 10 crop, the cut empties the
        // picture, and the paste into the empty picture brings the 15 x 10 piece straight back.
        const struct {
            const char* Step;
            std::function<void()> Run;
            const char* Shown;
        } steps[] = {
            {"crop",
             [&] {
                 e.Select({0, 0}, {15, 10});
                 e.Trigger(TMenuCommand::Crop);
             },
             "15 x 10 32 bit True Colors Transparent"},
            {"undo", [&] { e.Trigger(TMenuCommand::Undo); },
             "40 x 30 32 bit True Colors Transparent"},
            {"redo", [&] { e.Trigger(TMenuCommand::Redo); },
             "15 x 10 32 bit True Colors Transparent"},
            {"copy and cut",
             [&] {
                 e.Trigger(TMenuCommand::Copy);
                 e.Trigger(TMenuCommand::Cut);
             },
             "0 x 0 24 bit True Colors Classic"}, // an empty picture's label
            {"paste into the empty picture", [&] { e.Trigger(TMenuCommand::Paste); },
             "15 x 10 32 bit True Colors Transparent"},
            {"effect", [&] { w.ViewerFrame().RunAction(acEffectBrowser, 1); },
             "7 x 9 32 bit True Colors Transparent"},
        };
        // Each step's name is passed as the failure message, so a visible error box names the step
        // that caused it.
        for (const auto& step : steps) {
            step.Run();
            QVERIFY2(TakeErrors(w).isEmpty(), step.Step);
            QCOMPARE(status(), QString::fromLatin1(step.Shown));
        }
    }

    void copyLeavesTheDocumentAndPastesBackExactly() {
        TEditFixture e;
        const TBitmap32 picture = Numbered(30, 20);
        const TBitmap32 earlier(5, 5, 0xFF123456);
        e.Document().AssignBitmap(earlier);
        e.Document().AcceptImage(picture); // earlier is the undo copy
        e.Window().ViewerFrame().Render();
        e.Select({2, 3}, {12, 9});
        e.Trigger(TMenuCommand::Copy);
        QVERIFY(e.Document().Bitmap == picture);
        QVERIFY(e.Document().UndoBitmap == earlier);
        QVERIFY(!e.Window().Selection()->Enabled());
        // The alpha item is a 4-byte little-endian count followed by one alpha byte per pixel. The
        // selection from (2, 3) to (12, 9) is 10 x 6 = 60 pixels, hence 0x3c and 64 bytes. The
        // first alpha is that of pixel (2, 3), which is 47.
        const QByteArray block =
            QGuiApplication::clipboard()->mimeData()->data(AlphaClipboardFormat());
        QCOMPARE(block.size(), 4 + 60);
        QCOMPARE(block.left(4), QByteArray("\x3c\0\0\0", 4));
        QCOMPARE(quint8(block[4]), quint8(AlphaOf(picture.Pixel(2, 3))));

        // With the mode off, Clear empties the whole document, and the copied picture becomes the
        // undo copy.
        e.Trigger(TMenuCommand::Clear); // the mode is off: the document is emptied
        QVERIFY(e.Document().Bitmap.Empty());
        QVERIFY(e.Document().UndoBitmap == picture);
        const int renderedLayers = e.Image()->LayerCount();
        e.Trigger(TMenuCommand::Paste); // into an empty document: at once, no undo copy
        TBitmap32 expected = picture;
        // The expected piece is the same 10 x 6 rectangle that was copied, so equality also proves
        // the alpha values came back.
        CropBitmap(expected, TRect{2, 3, 12, 9});
        QVERIFY(e.Document().Bitmap == expected);
        QVERIFY(e.Document().UndoBitmap == picture);
        QVERIFY(!e.Window().Editor().PastePending());
        QCOMPARE(e.Image()->LayerCount(), renderedLayers);
        QVERIFY(e.Window().ViewerFrame().ImageLayer()->Bitmap() == expected); // rendered
        QCOMPARE(e.Document().Picture().Width, 10);
    }

    // The clipboard receives both a plain image and a 10-byte alpha item: a count of 6 followed by
    // the six alphas of the array above.
    void copyOfAThreeByTwoPicturePutsTheTenByteItem() {
        TEditFixture e;
        TBitmap32 small(3, 2);
        const unsigned alpha[6] = {0, 64, 128, 192, 255, 255};
        for (int i = 0; i < 6; ++i)
            small.SetPixel(i % 3, i / 3, Color32(40 * i, 200 - 30 * i, 7 * i, alpha[i]));
        e.Show(small);
        e.Trigger(TMenuCommand::Copy); // the mode is off: the whole picture
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data->hasImage());
        QCOMPARE(data->data(QStringLiteral("G32 Bitmap32 Alpha Channel")),
                 QByteArray("\x06\x00\x00\x00\x00\x40\x80\xc0\xff\xff", 10));
        // Other programs read a plain image of the same colours.
        const QImage plain =
            QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(plain.size(), QSize(3, 2));
        // Pixel (1, 1) is the fifth pixel (i = 4), which has alpha 255, so the plain image's
        // colour must equal the stored one.
        QCOMPARE(plain.pixel(1, 1), small.Pixel(1, 1));
        TBitmap32 back;
        // Reading back through the alpha item restores every pixel exactly, including the one with
        // alpha 0.
        PasteBitmap32FromClipboard(back);
        QVERIFY(back == small);
    }

    // With the mode off, Cut puts the whole 40 x 30 picture on the clipboard and leaves an empty
    // picture whose width reads 0.
    void cutWithTheModeOffEmptiesAndUndoRestores() {
        TEditFixture e;
        e.Trigger(TMenuCommand::Cut);
        QVERIFY(e.Document().Bitmap.Empty());
        QCOMPARE(e.Document().Picture().Width, 0);
        TBitmap32 onClipboard;
        PasteBitmap32FromClipboard(onClipboard);
        QVERIFY(onClipboard == TBitmap32(40, 30, kRed));
        e.Trigger(TMenuCommand::Undo);
        QVERIFY(e.Document().Bitmap == TBitmap32(40, 30, kRed));
    }

    // The selection from (2, 2) to (6, 5) clears columns 2 to 5 and rows 2 to 4, because the right
    // and bottom ends are exclusive. Cleared pixels become transparent white.
    void clearInsideTheSelectionLeavesTransparentWhite() {
        TEditFixture e;
        e.Select({2, 2}, {6, 5});
        e.Trigger(TMenuCommand::Clear);
        const TBitmap32& b = e.Document().Bitmap;
        QCOMPARE(b.Width(), 40);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                const bool cleared = x >= 2 && x < 6 && y >= 2 && y < 5;
                QCOMPARE(b.Pixel(x, y), cleared ? 0x00FFFFFFu : kRed);
            }
        QVERIFY(!e.Window().Selection()->Enabled());
        e.Trigger(TMenuCommand::Undo);
        QVERIFY(e.Document().Bitmap == TBitmap32(40, 30, kRed));
    }

    // The clipboard text "kept" surviving shows that neither Copy nor Cut wrote anything. CanUndo
    // staying false shows that no step was recorded.
    void emptyDocumentIgnoresCropCopyCutAndClear() {
        TEditFixture e;
        e.Show(TBitmap32());
        QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
        e.Select({0, 0}, {10, 10});
        e.Trigger(TMenuCommand::Crop);
        for (TMenuCommand item : {TMenuCommand::Copy, TMenuCommand::Cut, TMenuCommand::Clear})
            e.Trigger(item);
        QVERIFY(e.Document().Bitmap.Empty());
        QVERIFY(!e.Document().CanUndo());
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
    }

    void pasteFloatsAndAPressOnThePictureMergesIt() {
        TEditFixture e;
        e.SetZoom(23); // 200 %: Scale 0.5
        QCOMPARE(e.Document().Scale, 0.5);
        const int renderedLayers = e.Image()->LayerCount();
        // The piece is 20 x 16 green, with columns 10 to 19 set to half-transparent blue, so the
        // merge mixes colours there.
        TBitmap32 piece(20, 16, 0xFF00FF00);
        for (int y = 0; y < 16; ++y)
            for (int x = 10; x < 20; ++x)
                piece.SetPixel(x, y, 0x800000FF); // a half transparent right half
        CopyBitmap32ToClipboard(piece);
        e.Trigger(TMenuCommand::Paste);
        QVERIFY(e.Window().Editor().PastePending());
        // A paste into a picture floats: a bitmap layer is added just after the rendered layers,
        // with a rubberband on top that carries it as its child.
        QCOMPARE(e.Image()->LayerCount(), renderedLayers + 2);
        auto* band = dynamic_cast<TRubberbandLayer*>(&e.Image()->Layer(renderedLayers + 1));
        auto* layer = dynamic_cast<TBitmapLayer*>(&e.Image()->Layer(renderedLayers));
        QVERIFY(band && layer);
        QVERIFY(band->ChildLayer() == layer);
        // At Scale 0.5 the 20 x 16 piece covers 40 x 32 view pixels, starting at the view's
        // top-left corner.
        QCOMPARE(band->Location(), QRectF(0, 0, 40, 32)); // at the current zoom
        QVERIFY(layer->Bitmap() == piece);
        QCOMPARE(layer->Resampler(), TResampler::Lanczos);
        QVERIFY(e.Document().Bitmap == TBitmap32(40, 30, kRed)); // nothing merged yet

        // A press inside the piece moves it; a press off the picture does nothing.
        const QPoint target = e.Origin() + QPoint(10, 12);
        // The press at (15, 12) falls inside the piece, so the drag moves the piece's corner to
        // target. target is Origin + (10, 12) in view pixels, which is picture pixel (5, 6) at 200
        // %.
        Drag(e.Image(), {15, 12}, target + QPoint(15, 12));
        QCOMPARE(layer->Location(), QRectF(target, QSizeF(40, 32)));
        // This point is near the view's bottom-right corner, off the 80 x 60 view area of the
        // picture, so the press leaves the paste pending.
        const QPoint background(e.Image()->width() - 3, e.Image()->height() - 3);
        SendMouse(e.Image(), QEvent::MouseButtonPress, background);
        SendMouse(e.Image(), QEvent::MouseButtonRelease, background);
        QVERIFY(e.Window().Editor().PastePending());

        // A press on the picture merges the piece where it is shown: from (5, 6) on.
        SendMouse(e.Image(), QEvent::MouseButtonPress, e.Origin() + QPoint(70, 50));
        SendMouse(e.Image(), QEvent::MouseButtonRelease, e.Origin() + QPoint(70, 50));
        QVERIFY(!e.Window().Editor().PastePending());
        QCOMPARE(e.Image()->LayerCount(), renderedLayers);
        const TBitmap32& b = e.Document().Bitmap;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                const bool inside = x >= 5 && x < 25 && y >= 6 && y < 22;
                // Inside the 20 x 16 rectangle from (5, 6), each pixel is the piece's pixel merged
                // over red. Outside it, the picture stays red.
                const TColor32 want = inside ? MergeColor(piece.Pixel(x - 5, y - 6), kRed) : kRed;
                QCOMPARE(b.Pixel(x, y), want);
            }
        QCOMPARE(b.Pixel(5, 6), 0xFF00FF00u);
        // Column 20 is piece column 15, in the half-transparent blue half. Merged over red, it
        // gives this mixed opaque colour.
        QCOMPARE(b.Pixel(20, 6), 0xFF7F0080u);
        QVERIFY(e.Window().ViewerFrame().ImageLayer()->Bitmap() == b); // rendered
        QVERIFY(e.Document().UndoBitmap == TBitmap32(40, 30, kRed));
        e.Trigger(TMenuCommand::Undo);
        QVERIFY(e.Document().Bitmap == TBitmap32(40, 30, kRed));
    }

    // At 100 % the 10 x 8 blue piece is first doubled to 20 x 16 by dragging its bottom-right
    // handle.
    void resizedPasteIsStretchedIntoTheDocument() {
        TEditFixture e; // 100 %
        const int renderedLayers = e.Image()->LayerCount();
        CopyBitmap32ToClipboard(TBitmap32(10, 8, 0xFF0000FF));
        e.Trigger(TMenuCommand::Paste);
        QCOMPARE(e.Image()->LayerCount(), renderedLayers + 2);
        auto* band = dynamic_cast<TRubberbandLayer*>(&e.Image()->Layer(renderedLayers + 1));
        QVERIFY(band);
        Drag(e.Image(), {10, 8}, {20, 16}); // the bottom-right handle: twice the size
        QCOMPARE(band->Location(), QRectF(0, 0, 20, 16));
        // A press at (10, 5) lies inside the piece. Moving it to Origin + (13, 7) shifts the piece
        // by (3, 2) relative to the picture.
        Drag(e.Image(), {10, 5}, e.Origin() + QPoint(13, 7)); // to the picture's corner
        QCOMPARE(band->Location(), QRectF(e.Origin() + QPoint(3, 2), QSizeF(20, 16)));
        // This press merges the piece, stretched to 20 x 16, so opaque blue covers columns 3 to 22
        // and rows 2 to 17.
        SendMouse(e.Image(), QEvent::MouseButtonPress, e.Origin() + QPoint(35, 25));
        SendMouse(e.Image(), QEvent::MouseButtonRelease, e.Origin() + QPoint(35, 25));
        const TBitmap32& b = e.Document().Bitmap;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                const bool inside = x >= 3 && x < 23 && y >= 2 && y < 18;
                QCOMPARE(b.Pixel(x, y), inside ? 0xFF0000FFu : kRed);
            }
    }

    // Only one floating paste exists at a time, so the second replaces the first's layers and the
    // count stays at two extra.
    void secondPasteDiscardsTheFirstAndActionsDropIt() {
        TEditFixture e;
        const int renderedLayers = e.Image()->LayerCount();
        CopyBitmap32ToClipboard(TBitmap32(6, 6, 0xFF00FF00));
        e.Trigger(TMenuCommand::Paste);
        CopyBitmap32ToClipboard(TBitmap32(4, 3, 0xFF0000FF));
        e.Trigger(TMenuCommand::Paste);
        QCOMPARE(e.Image()->LayerCount(), renderedLayers + 2);
        auto* layer = dynamic_cast<TBitmapLayer*>(&e.Image()->Layer(renderedLayers));
        QVERIFY(layer && layer->Bitmap() == TBitmap32(4, 3, 0xFF0000FF));
        for (int i = 0; i < e.Image()->LayerCount(); ++i) {
            const auto* l = dynamic_cast<const TBitmapLayer*>(&e.Image()->Layer(i));
            QVERIFY(!l || l->Bitmap() != TBitmap32(6, 6, 0xFF00FF00)); // the first is gone
        }

        e.Trigger(TMenuCommand::Paste);
        QVERIFY(e.Window().Editor().PastePending());
        const TBitmap32 before = e.Document().Bitmap;
        // A viewer action drops the pending paste without merging it: the bitmap is unchanged and
        // the extra layers are gone.
        e.Window().ViewerFrame().RunAction(acZoomOut);
        QVERIFY(!e.Window().Editor().PastePending());
        QVERIFY(e.Document().Bitmap == before);
        QCOMPARE(e.Image()->LayerCount(), renderedLayers);
    }

    void pasteOfAMismatchedAlphaItemChangesNothing() {
        TEditFixture e;
        // The plain image has 3 x 2 = 6 pixels, but the alpha item claims only 5. The clipboard
        // takes ownership of the new QMimeData.
        auto mismatched = [] {
            auto* data = new QMimeData;
            QImage image(3, 2, QImage::Format_ARGB32);
            image.fill(qRgba(10, 20, 30, 255));
            data->setImageData(image);
            data->setData(AlphaClipboardFormat(), QByteArray("\x05\0\0\0\x01\x02\x03\x04\x05", 9));
            QGuiApplication::clipboard()->setMimeData(data);
        };
        const int renderedLayers = e.Image()->LayerCount();
        mismatched();
        e.Trigger(TMenuCommand::Paste);
        // The mismatch shows exactly one error box with this message and changes nothing, neither
        // in the picture nor in the view's layers.
        QCOMPARE(TakeErrors(e.Window()),
                 QStringList{QString::fromLatin1(kAlphaCountMismatchMessage)});
        QVERIFY(!e.Window().Editor().PastePending());
        QCOMPARE(e.Image()->LayerCount(), renderedLayers);
        QVERIFY(e.Document().Bitmap == TBitmap32(40, 30, kRed));

        // Pasting into an empty picture, which would otherwise apply at once, also fails and
        // leaves the picture empty.
        e.Show(TBitmap32());
        mismatched();
        e.Trigger(TMenuCommand::Paste);
        QCOMPARE(TakeErrors(e.Window()).size(), 1);
        QVERIFY(e.Document().Bitmap.Empty());
    }

    void plainImagesPasteOpaqueAndTextIsIgnored() {
        TEditFixture e;
        e.Show(TBitmap32());
        QGuiApplication::clipboard()->setText(QStringLiteral("words"));
        // Text on the clipboard is skipped silently: nothing changes and no error box appears.
        e.Trigger(TMenuCommand::Paste);
        QVERIFY(e.Document().Bitmap.Empty());
        QVERIFY(TakeErrors(e.Window()).isEmpty());

        // Another program's picture: no alpha item, 24-bit colours.
        QImage plain(3, 2, QImage::Format_RGB888);
        plain.fill(QColor(200, 100, 50));
        plain.setPixelColor(2, 1, QColor(1, 2, 3));
        QGuiApplication::clipboard()->setImage(plain);
        e.Trigger(TMenuCommand::Paste);
        const TBitmap32& b = e.Document().Bitmap;
        QCOMPARE(b.Width(), 3);
        // Without an alpha item, pixels come in opaque. QColor(200, 100, 50) becomes 0xFFC86432,
        // since 200, 100 and 50 are C8, 64 and 32 in hex.
        QCOMPARE(b.Pixel(0, 0), 0xFFC86432u);
        QCOMPARE(b.Pixel(2, 1), 0xFF010203u);
    }

    void pasteIsOfferedOnlyWithAnImageOnTheClipboard() {
        TEditFixture e;
        QMenu* edit = EditMenu(e.Window());
        QVERIFY(edit);
        QAction* paste = e.Window().Item(TMenuCommand::Paste);
        QGuiApplication::clipboard()->setText(QStringLiteral("words"));
        emit edit->aboutToShow();
        QVERIFY(!paste->isEnabled());
        CopyBitmap32ToClipboard(TBitmap32(2, 2, 0xFF000000));
        emit edit->aboutToShow();
        QVERIFY(paste->isEnabled());
        // The alpha item alone, with no image beside it, leaves Paste disabled.
        auto* alphaOnly = new QMimeData;
        alphaOnly->setData(AlphaClipboardFormat(), QByteArray("\x01\0\0\0\xff", 5));
        QGuiApplication::clipboard()->setMimeData(alphaOnly);
        emit edit->aboutToShow();
        QVERIFY(!paste->isEnabled());
    }
};

// QTEST_MAIN supplies main, which runs the private slots. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(DocumentEditsTest)
#include "DocumentEditsTest.moc"
