/*
 * Drives a real main window through animated GIFs built in memory and checks playback: frame order
 * and timing, loop counts, the status bar's frame label, what the view paints, and when playback
 * stops. Each test writes a GIF into the fixture's pictures folder, starts the window on it, and
 * attaches a TFrameLog to the viewer frame before showing it, so that every AnimationFrameShown
 * and AnimationStopped signal is recorded. The tests then press shortcut keys on the window's
 * keyboard widget and wait on the log with timeouts. Throughout, the document's bitmap must stay
 * the first, red frame while the image layer shows the current one.
 */
#include "ui/app/window/WindowFixture.h"

#include "app/view/BitmapLayer.h"
#include "app/view/ImageSelection.h"
#include "app/view/ImageView.h"
#include "app/window/Keyboard.h"
#include "settings/Settings.h"
#include "support/Bytes.h"
#include "support/GifMaker.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QtTest>

using namespace vz;
using namespace vz::test;

namespace {

constexpr TColor32 kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

// Three 40 x 30 frames, red, green and blue, of `delayCs` hundredths each.
TGifMaker ThreeColours(int delayCs, std::optional<int> loops) {
    // The frames use palette indices 0, 1 and 2, so they come out solid red, green and blue. As
    // the tests show, Loops of 1 plays the sequence twice in all and 0 keeps it looping.
    TGifMaker gif;
    gif.Width = 40;
    gif.Height = 30;
    gif.Colours = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    gif.Loops = loops;
    for (std::uint8_t colour = 0; colour < 3; ++colour)
        gif.Frames.push_back(SolidFrame(0, 0, 40, 30, colour, delayCs));
    return gif;
}

void ShowActive(TMainWindow& window) {
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Focus goes to the keyboard widget so that the tests' key clicks reach the window's
    // shortcuts.
    window.Keyboard()->setFocus();
}

// Used to confirm that a playback problem is never reported to the user in a dialog.
bool MessageShown() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMessageBox*>(w) && w->isVisible()) return true;
    return false;
}

// The frame numbers (from 1) the status bar showed, in order.
class TFrameLog {
public:
    explicit TFrameLog(TViewerFrame& frame) {
        // Connecting with context_ as the receiver drops both connections when the log is
        // destroyed, so the lambdas capturing this never run on a dead log. The signal's
        // zero-based index is stored from 1.
        QObject::connect(&frame, &TViewerFrame::AnimationFrameShown, &context_,
                         [this](int index, int count) {
                             Shown << index + 1;
                             Count = count;
                         });
        QObject::connect(&frame, &TViewerFrame::AnimationStopped, &context_, [this] { ++Stops; });
    }
    QList<int> Shown;
    int Count = 0;
    int Stops = 0;

private:
    QObject context_;
};

} // namespace

class AnimationTest : public QObject {
    Q_OBJECT

    // The window started on `name`, written first into the pictures folder.
    static void StartOn(TWindowFixture& f, const QString& name, const TBytes& bytes) {
        // The window is stopped before the file is written and then started on it, so the picture
        // is loaded from the new bytes.
        f.Stop();
        WriteBytes(f.Picture(name).toStdString(), bytes);
        f.Start(name);
    }

    static TColor32 ShownPixel(const TWindowFixture& f) {
        // Samples the middle of the 40 x 30 frame that the layer currently holds. It gives 0 when
        // there is no layer or the layer is empty, a value that matches none of the three colours.
        const TBitmapLayer* layer = f.Frame().ImageLayer();
        return layer && !layer->Bitmap().Empty() ? layer->Bitmap().Pixel(20, 15) : 0;
    }

private slots:
    void animatedGifPlaysInTheViewWithItsFrameCount() {
        TWindowFixture f;
        StartOn(f, "anim.gif", ThreeColours(5, 0).Bytes());
        TFrameLog log(f.Frame());
        QElapsedTimer clock;
        clock.start();
        ShowActive(*f.window);
        QLabel& status = Control<QLabel>(*f.window, "Frame");

        // Every frame in turn, each shown for at least its 50 ms, and round again.
        QList<TColor32> seen;
        QList<QString> texts;
        // The label text and pixel are recorded only when the text changes, so that seen gets one
        // entry per displayed frame. The wait ends after seven logged frames, two full rounds and
        // one more.
        QVERIFY(QTest::qWaitFor(
            [&] {
                if (!status.isVisible()) return false;
                if (texts.isEmpty() || texts.last() != status.text()) {
                    texts << status.text();
                    seen << ShownPixel(f);
                }
                return log.Shown.size() >= 7;
            },
            5000));
        // Seven frames shown means at least six intervals of 5 hundredths (50 ms) each have
        // passed.
        QVERIFY(clock.elapsed() >= 6 * 50);
        QCOMPARE(log.Shown.mid(0, 7), (QList<int>{1, 2, 3, 1, 2, 3, 1}));
        QCOMPARE(log.Count, 3);
        QVERIFY(texts.contains(QStringLiteral("frame 1 / 3")));
        QVERIFY(texts.contains(QStringLiteral("frame 2 / 3")));
        QVERIFY(texts.contains(QStringLiteral("frame 3 / 3")));
        QVERIFY(seen.contains(kRed) && seen.contains(kGreen) && seen.contains(kBlue));
        // The colour under the mouse is the frame shown.
        const QPoint centre = f.Frame().ImageLayer()->Location().center().toPoint();
        QCOMPARE(f.Frame().PixelAt(centre.x(), centre.y()), ShownPixel(f));
        // The document keeps the first frame for editing and saving.
        QCOMPARE(f.document->Bitmap.Pixel(20, 15), kRed);
        QCOMPARE(f.document->Bitmap.Width(), 40);
        QCOMPARE(Control<QLabel>(*f.window, "Resolution").text(), QStringLiteral("40 x 30"));
        QVERIFY(f.Frame().Animation().Playing());

        // Zooming renders again without stopping it.
        const int before = log.Shown.size();
        // The A key selects auto zoom, index -1.
        QTest::keyClick(f.window->Keyboard(), Qt::Key_A);
        QCOMPARE(f.document->Zoom, -1);
        // Three more frames after the re-render, with no stop, show that playback carried on.
        QVERIFY(QTest::qWaitFor([&] { return log.Shown.size() >= before + 3; }, 5000));
        QCOMPARE(log.Stops, 0);

        // Enlarged, each frame is scaled on the worker; what the view paints is the
        // frame the status bar names.
        QTest::keyClick(f.window->Keyboard(), Qt::Key_Plus, Qt::KeypadModifier);
        QTest::keyClick(f.window->Keyboard(), Qt::Key_Plus, Qt::KeypadModifier);
        // Auto zoom steps as index 20, so two Zoom In presses reach 22, which is 200%.
        QCOMPARE(f.document->Zoom, 22);
        for (int i = 0; i < 6; ++i) {
            const int count = log.Shown.size();
            QVERIFY(QTest::qWaitFor([&] { return log.Shown.size() > count; }, 5000));
            const QPoint middle = f.Frame().ImageLayer()->Location().center().toPoint();
            const QImage painted = f.Frame().Image->grab().toImage();
            // The alpha byte is forced on so that only the colour of the grabbed pixel is compared
            // with the opaque frame pixel.
            QCOMPARE(painted.pixel(middle) | 0xFF000000u, ShownPixel(f));
            QCOMPARE(Control<QLabel>(*f.window, "Frame").text(),
                     QStringLiteral("frame %1 / 3").arg(log.Shown.last()));
        }
        QVERIFY(!MessageShown());
    }

    void playsAsOftenAsTheFileSaysThenKeepsTheLastFrame() {
        TWindowFixture f;
        // With a 1-hundredth delay and Loops 1, six frames and a single stop are expected.
        StartOn(f, "twice.gif", ThreeColours(1, 1).Bytes());
        TFrameLog log(f.Frame());
        ShowActive(*f.window);
        QVERIFY(QTest::qWaitFor([&] { return log.Stops == 1; }, 5000));
        // The extra wait would catch any frame that arrived after the stop.
        QTest::qWait(100);
        QCOMPARE(log.Shown, (QList<int>{1, 2, 3, 1, 2, 3}));
        QCOMPARE(log.Stops, 1);
        QVERIFY(!Control<QLabel>(*f.window, "Frame").isVisible());
        QVERIFY(!f.Frame().Animation().Playing());
        QCOMPARE(ShownPixel(f), kBlue);
        QCOMPARE(f.document->Bitmap.Pixel(20, 15), kRed);
    }

    void anEditStopsTheAnimation() {
        TWindowFixture f;
        StartOn(f, "anim.gif", ThreeColours(2, 0).Bytes());
        TFrameLog log(f.Frame());
        ShowActive(*f.window);
        QVERIFY(QTest::qWaitFor([&] { return log.Shown.size() >= 2; }, 5000));

        // Selection mode marks the document's picture: the first frame comes back.
        QTest::keyClick(f.window->Keyboard(), Qt::Key_S, Qt::ShiftModifier);
        QVERIFY(f.window->Selection()->Enabled());
        QCOMPARE(log.Stops, 1);
        QCOMPARE(ShownPixel(f), kRed);
        QVERIFY(!Control<QLabel>(*f.window, "Frame").isVisible());
        QTest::keyClick(f.window->Keyboard(), Qt::Key_S, Qt::ShiftModifier);
        QVERIFY(!f.window->Selection()->Enabled());

        // Reloading plays again; clearing the picture stops it for good.
        QTest::keyClick(f.window->Keyboard(), Qt::Key_L, Qt::ControlModifier);
        const int shown = log.Shown.size();
        QVERIFY(QTest::qWaitFor([&] { return log.Shown.size() >= shown + 2; }, 5000));
        QTest::keyClick(f.window->Keyboard(), Qt::Key_Delete, Qt::ControlModifier);
        QVERIFY(f.document->Bitmap.Empty());
        QCOMPARE(log.Stops, 2);
        const int after = log.Shown.size();
        QTest::qWait(200);
        QCOMPARE(log.Shown.size(), after);
        QVERIFY(f.Frame().ImageLayer()->Bitmap().Empty());
        QVERIFY(!Control<QLabel>(*f.window, "Frame").isVisible());
        // Undo brings the first frame back as a still picture.
        QTest::keyClick(f.window->Keyboard(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(ShownPixel(f), kRed);
        QTest::qWait(150);
        QCOMPARE(log.Shown.size(), after);
    }

    void steppingAwayStopsAndComingBackPlaysAgain() {
        TWindowFixture f;
        StartOn(f, "anim.gif", ThreeColours(2, 0).Bytes());
        TFrameLog log(f.Frame());
        ShowActive(*f.window);
        QVERIFY(QTest::qWaitFor([&] { return log.Shown.size() >= 2; }, 5000));
        // a.png, anim.gif, B.png, c.png
        QTest::keyClick(f.window->Keyboard(), Qt::Key_PageUp);
        QVERIFY(f.WaitForPicture("a.png"));
        QCOMPARE(log.Stops, 1);
        QCOMPARE(ShownPixel(f), kRed);
        const int after = log.Shown.size();
        QTest::qWait(150);
        QCOMPARE(log.Shown.size(), after);
        // Coming back with PageDown loads the GIF again and at least three new frames must follow.
        QTest::keyClick(f.window->Keyboard(), Qt::Key_PageDown);
        QVERIFY(f.WaitForPicture("anim.gif"));
        QVERIFY(QTest::qWaitFor([&] { return log.Shown.size() >= after + 3; }, 5000));
    }

    void damagedFramesEndThePlayQuietly() {
        // Cut inside the third frame: two whole frames play.
        TBytes cut = ThreeColours(1, 0).Bytes();
        // Dropping the last 8 bytes leaves two whole frames; as the case table expects, these keep
        // looping as 1, 2, 1, 2 with no stop.
        cut.resize(cut.size() - 8);
        // The third frame's pixel codes made nonsense: its decoding fails.
        TBytes broken = ThreeColours(1, 0).Bytes();
        // Four bytes, from size - 6 up to size - 3, are overwritten. The third frame then fails to
        // decode, so frames 1 and 2 play and a single stop follows.
        for (std::size_t i = broken.size() - 6; i < broken.size() - 2; ++i)
            broken[i] = 0xFF;
        // Each case gives the opening frame sequence and the number of stops; 0 stops means the
        // playable frames keep looping.
        const struct {
            const char* Name;
            TBytes Bytes;
            QList<int> Shown;
            int Stops;
        } cases[] = {
            {"cut.gif", cut, {1, 2, 1, 2}, 0},
            {"broken.gif", broken, {1, 2}, 1},
        };
        for (const auto& c : cases) {
            TWindowFixture f;
            StartOn(f, c.Name, c.Bytes);
            TFrameLog log(f.Frame());
            ShowActive(*f.window);
            QVERIFY2(QTest::qWaitFor([&] { return log.Shown.size() >= c.Shown.size(); }, 5000),
                     c.Name);
            if (c.Stops) QVERIFY(QTest::qWaitFor([&] { return log.Stops == c.Stops; }, 5000));
            // The pause catches any frame logged after the expected ones, or after the stop.
            QTest::qWait(150);
            QCOMPARE(log.Shown.mid(0, c.Shown.size()), c.Shown);
            // The stopping case must have logged exactly its frames. The looping one must report a
            // frame count of 2, the frames it could read.
            if (c.Stops) {
                QCOMPARE(log.Shown, c.Shown);
                QCOMPARE(log.Stops, c.Stops);
            } else {
                QCOMPARE(log.Count, 2);
            }
            QVERIFY(!MessageShown());
            // Neither file may disturb the document's red first frame, and no dialog may appear.
            QCOMPARE(f.document->Bitmap.Pixel(20, 15), kRed);
        }
    }

    void theSettingTurnsAnimationOff() {
        TWindowFixture f;
        f.Stop();
        // The setting is written through a fresh TSettings while the window is stopped, so the
        // window starts with animation already off.
        TSettings().Write(kViewAnimation, false);
        WriteBytes(f.Picture("anim.gif").toStdString(), ThreeColours(1, 0).Bytes());
        f.Start("anim.gif");
        TFrameLog log(f.Frame());
        QVERIFY(!f.Frame().AnimationEnabled());
        ShowActive(*f.window);
        QTest::qWait(200);
        QVERIFY(log.Shown.isEmpty());
        QCOMPARE(ShownPixel(f), kRed);
        QVERIFY(!Control<QLabel>(*f.window, "Frame").isVisible());

        // On again, the next load plays.
        f.document->Settings->Write(kViewAnimation, true);
        // The change takes effect on the next load, done here with Ctrl+L.
        f.window->ApplySettings();
        QTest::keyClick(f.window->Keyboard(), Qt::Key_L, Qt::ControlModifier);
        QVERIFY(QTest::qWaitFor([&] { return log.Shown.size() >= 3; }, 5000));
        // Off again stops it at once.
        f.document->Settings->Write(kViewAnimation, false);
        // Turning the setting off and applying it stops playback at once and shows the red first
        // frame again.
        f.window->ApplySettings();
        QCOMPARE(log.Stops, 1);
        QCOMPARE(ShownPixel(f), kRed);
    }

    void stillGifsAndOtherFilesDoNotPlay() {
        TWindowFixture f;
        TGifMaker still = ThreeColours(1, 0);
        // Keeping only the first frame gives a GIF with nothing to play.
        still.Frames.resize(1);
        StartOn(f, "still.gif", still.Bytes());
        TFrameLog log(f.Frame());
        ShowActive(*f.window);
        QTest::qWait(150);
        QVERIFY(log.Shown.isEmpty());
        QCOMPARE(ShownPixel(f), kRed);
        // In the folder's order c.png comes before still.gif, so PageUp goes there; since nothing
        // played, there must be no stop either.
        QTest::keyClick(f.window->Keyboard(), Qt::Key_PageUp);
        QVERIFY(f.WaitForPicture("c.png"));
        QTest::qWait(100);
        QVERIFY(log.Shown.isEmpty());
        QCOMPARE(log.Stops, 0);
    }
};

// Creates a full application, which the main window needs.
QTEST_MAIN(AnimationTest)
#include "AnimationTest.moc"
