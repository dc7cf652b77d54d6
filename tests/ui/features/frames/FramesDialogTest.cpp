/*
 * Checks the frames dialog and its list: which files in a frames folder are listed, how a chosen
 * frame is stretched over the picture into the preview, what damaged files do, adding and removing
 * frame files, thumbnails, and how the installed menu item hands the framed picture to the
 * document with an undo copy. Frames are written with WriteFrame and read back with ReadFrame, so
 * expected results come from FramedPicture on the same data. Some tests build a TFramesHome and a
 * dialog directly; others use TWindowFixture and drive the modal dialog through WhenOpen. The
 * ShowError, AskFrameFiles and Ask hooks are replaced by lambdas, so no message box or file picker
 * opens.
 */
#include "features/frames/FramesDialog.h"

#include "features/frames/FramesList.h"
#include "features/frames/InstallFrames.h"
#include "imaging/effects/FrameOverlay.h"
#include "imaging/files/AdaFormat.h"
#include "imaging/files/FormatDispatcher.h"
#include "imaging/files/SaveOptionRules.h"
#include "ui/app/window/WindowFixture.h"
#include "unit/imaging/effects/FrameFixtures.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <functional>

using namespace vz;
using namespace vz::test;

namespace {

constexpr TColor32 kRed = 0xFFFF0000;
constexpr TColor32 kBlue = 0xFF0000FF; // the window's start picture is red

// Writes the bitmap as the program's own frames are written: ADA, RGB, lossless,
// with the alpha entry.
void WriteFrame(const TBitmap32& frame, const QString& path) {
    TSaveOptions options;
    SetAdaChoice(options, CorrectAdaChoice({3, 3, 8}));
    // Without the alpha entry, a frame's transparent centre could not hide nothing of the picture.
    options.AdaAlpha = true;
    TPicture picture = Bitmap32ToPicture(frame);
    WriteAda(path.toStdString(), picture, options);
}

TBitmap32 ReadFrame(const QString& path) {
    TFormatDispatcher images;
    TBitmap32 bitmap;
    // A file that fails to load gives an empty bitmap, which then fails any compare or Empty
    // check.
    if (!LoadBitmap32(images, path.toStdString(), bitmap)) return {};
    return bitmap;
}

QByteArray Contents(const QString& path) {
    QFile file(path);
    // An unreadable file gives an empty array, so a missing copy shows up as a mismatch.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A failed QVERIFY here only returns from this helper, leaving the test to go on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A frames folder of its own, in a home of its own (the trash lives there).
struct TFramesHome {
    TFramesHome() {
        // Points the program's home at the temporary directory, so trash and data land there.
        test::UseHome(home.path());
        // Kept with a trailing slash so file names can be appended directly.
        folder = home.path() + "/frames/";
        QDir().mkpath(folder);
        QDir().mkpath(home.path() + "/data"); // the program's data folder holds the trash
    }
    QTemporaryDir home;
    QString folder;
};

// Clicks the list's item of `path`, as the user chooses a frame.
void ClickFrame(TFramesDialog& dialog, const QString& path) {
    // Select sets the current item; the click then goes through the viewport as a user's would, so
    // the dialog reacts to the mouse path.
    QVERIFY(dialog.FramesList()->Select(path));
    QListWidgetItem* item = dialog.FramesList()->currentItem();
    const QRect cell = dialog.FramesList()->visualItemRect(item);
    // Spaced out so that two clicks on the same place never make a double click.
    QTest::mouseClick(dialog.FramesList()->viewport(), Qt::LeftButton, {}, cell.center(),
                      QApplication::doubleClickInterval() + 20);
}

// Runs `drive` on the modal frames dialog once it is open.
void WhenOpen(std::function<void(TFramesDialog&)> drive) {
    // Fires inside the modal dialog's event loop, once it is the active modal widget.
    QTimer::singleShot(0, [drive] {
        auto* dialog = qobject_cast<TFramesDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        drive(*dialog);
    });
}

} // namespace

// Every slot builds its own home or fixture, so folders, frames and trash never carry over between
// tests.
class FramesDialogTest : public QObject {
    Q_OBJECT

private slots:
    void listsAdaFilesOfAnyLetterCaseOnly() {
        TFramesHome h;
        for (const char* name : {"a.ada", "B.ADA", "c.Ada", "notes.txt", "d.ad", "e.adax", "f"})
            WriteBytes(h.folder + name, "x");
        // A folder named like a frame must be left out of the list.
        QDir().mkpath(h.folder + "g.ada"); // a folder, not a frame to lay over a picture
        TFramesDialog dialog(h.folder);
        // The order a, B, c shows names are sorted without regard to case; a plain byte sort would
        // put B first.
        QCOMPARE(dialog.FramesList()->Paths(),
                 (QStringList{h.folder + "a.ada", h.folder + "B.ADA", h.folder + "c.Ada"}));
        QCOMPARE(dialog.windowTitle(), QString("Frames"));
        const auto* header = dialog.findChild<QLabel*>("InfoLabel");
        QVERIFY(header);
        QCOMPARE(header->text(), QString("Select Frame..."));
        QCOMPARE(dialog.AddButton()->toolTip(), QString("Add new Frame"));
        QCOMPARE(dialog.RemoveButton()->toolTip(), QString("Remove Frame"));
    }

    void smallFrameIsStretchedOverThePicture() {
        TFramesHome h;
        // The 100 x 50 frame on a 400 x 300 picture is scaled 4 times across and 6 times down, so
        // a 10-pixel border becomes 40 pixels at the sides and 60 at top and bottom: (20, 150) and
        // (379, 150) fall in the side borders, (200, 30) and (200, 269) in the top and bottom
        // ones.
        WriteFrame(BorderFrame(100, 50, 10, kRed), h.folder + "border.ada");
        const TBitmap32 picture = Numbered(400, 300);
        TFramesDialog dialog(h.folder);
        dialog.SetPicture(picture);
        // With no frame chosen yet, the preview is the picture itself.
        QVERIFY(dialog.Preview() == picture);
        ClickFrame(dialog, h.folder + "border.ada");
        const TBitmap32& preview = dialog.Preview();
        QCOMPARE(preview.Width(), 400);
        QCOMPARE(preview.Height(), 300);
        for (const auto& [x, y] :
             {std::pair{0, 0}, {399, 299}, {20, 150}, {379, 150}, {200, 30}, {200, 269}})
            QCOMPARE(preview.Pixel(x, y), kRed);
        // The transparent centre leaves the picture as it was.
        for (int y = 75; y < 225; ++y)
            for (int x = 55; x < 345; ++x)
                QCOMPARE(preview.Pixel(x, y), picture.Pixel(x, y));
        QVERIFY(preview == FramedPicture(picture, ReadFrame(h.folder + "border.ada")));
        QVERIFY(dialog.Picture() == picture); // the working picture stays unframed
    }

    void aSecondFrameIsLaidOverThePictureNotOverTheFirst() {
        TFramesHome h;
        // On the 80 x 60 picture both frames are doubled: A's border grows to 20 pixels, B's to 4.
        WriteFrame(BorderFrame(40, 30, 10, kRed), h.folder + "A wide.ada");
        WriteFrame(BorderFrame(40, 30, 2, 0x800000FF), h.folder + "B thin.ada");
        const TBitmap32 picture = Numbered(80, 60);
        TFramesDialog dialog(h.folder);
        dialog.SetPicture(picture);
        ClickFrame(dialog, h.folder + "A wide.ada");
        // Column 12 is inside A's 20-pixel border, so it is red.
        QCOMPARE(dialog.Preview().Pixel(12, 30), kRed);
        ClickFrame(dialog, h.folder + "B thin.ada");
        QVERIFY(dialog.Preview() == FramedPicture(picture, ReadFrame(h.folder + "B thin.ada")));
        // Where only A's wide border was, the picture shows again.
        QCOMPARE(dialog.Preview().Pixel(12, 30), picture.Pixel(12, 30));
    }

    void damagedFrameLeavesThePreviewAndTellsWhy() {
        TFramesHome h;
        WriteFrame(BorderFrame(40, 30, 5, kRed), h.folder + "good.ada");
        const QByteArray good = Contents(h.folder + "good.ada");
        QByteArray scrambled = good;
        // XORs bytes 200 to 259 with 0x5A, stopping early if the file is shorter.
        for (qsizetype i = 200; i < std::min<qsizetype>(260, scrambled.size()); ++i)
            scrambled[i] = char(scrambled[i] ^ 0x5A);
        WriteBytes(h.folder + "scrambled.ada", scrambled);                  // the reader raises
        WriteBytes(h.folder + "truncated.ada", good.left(good.size() / 2)); // reads as nothing
        const TBitmap32 picture = Numbered(60, 40);
        TFramesDialog dialog(h.folder);
        dialog.SetPicture(picture);
        ClickFrame(dialog, h.folder + "good.ada");
        // Copied, as the preview returned may change on later clicks.
        const TBitmap32 framed = dialog.Preview();
        QVERIFY(!(framed == picture));
        for (const char* name : {"scrambled.ada", "truncated.ada"}) {
            QStringList errors;
            // Replaced on each pass, so errors holds only the messages from this file.
            dialog.ShowError = [&](const QString& message) { errors << message; };
            ClickFrame(dialog, h.folder + name);
            QCOMPARE(errors.size(), 1);
            QVERIFY2(!errors.front().isEmpty(), name);
            // A failed read keeps the good frame's preview rather than clearing it.
            QVERIFY2(dialog.Preview() == framed, name);
        }
    }

    void addCopiesPickedFilesWithoutOverwritingAName() {
        TFramesHome h;
        WriteFrame(BorderFrame(20, 20, 3, kRed), h.folder + "Same.ada");
        const QByteArray own = Contents(h.folder + "Same.ada");
        const QString elsewhere = h.home.path() + "/picked/";
        QDir().mkpath(elsewhere);
        // The picked Same.ada differs in size and colour from the folder's own, so any overwrite
        // would show in the contents.
        WriteFrame(BorderFrame(30, 30, 6, 0xFF00FF00), elsewhere + "Same.ada");
        WriteFrame(BorderFrame(30, 30, 6, 0xFF0000FF), elsewhere + "New.ADA");
        TFramesDialog dialog(h.folder);
        dialog.AskFrameFiles = [&] {
            return QStringList{elsewhere + "Same.ada", elsewhere + "New.ADA"};
        };
        dialog.AddButton()->click();
        // The folder's own Same.ada keeps its bytes, and the list below holds no renamed copy of
        // the picked one.
        QCOMPARE(Contents(h.folder + "Same.ada"), own);
        QCOMPARE(Contents(h.folder + "New.ADA"), Contents(elsewhere + "New.ADA"));
        QCOMPARE(dialog.FramesList()->Paths(),
                 (QStringList{h.folder + "New.ADA", h.folder + "Same.ada"}));
        QVERIFY(QFile::exists(elsewhere + "Same.ada")); // the picked files stay
    }

    void removeMovesTheSelectedFrameToTheTrashAfterAsking() {
        TFramesHome h;
        WriteFrame(BorderFrame(20, 20, 3, kRed), h.folder + "keep.ada");
        WriteFrame(BorderFrame(20, 20, 3, kRed), h.folder + "old.ada");
        const QByteArray old = Contents(h.folder + "old.ada");
        TFramesDialog dialog(h.folder);
        QStringList questions;
        bool answer = false;
        // Records each question and returns the current answer, so one test covers both declining
        // and accepting.
        dialog.FramesList()->Ask = [&](const QString& question) {
            questions << question;
            return answer;
        };
        QVERIFY(dialog.FramesList()->Select(h.folder + "old.ada"));
        dialog.RemoveButton()->click();
        QCOMPARE(questions, QStringList{"Move \"old.ada\" to the trash?"});
        QVERIFY(QFile::exists(h.folder + "old.ada")); // declined
        answer = true;
        dialog.RemoveButton()->click();
        QVERIFY(!QFile::exists(h.folder + "old.ada"));
        QCOMPARE(dialog.FramesList()->Paths(), QStringList{h.folder + "keep.ada"});
        // The file lands under the data folder's Trash/files, as in the freedesktop trash layout,
        // with its bytes unchanged.
        QCOMPARE(Contents(h.home.path() + "/data/Trash/files/old.ada"), old);
    }

    void thumbnailsArriveWithTheirSizeInTheHint() {
        TFramesHome h;
        WriteFrame(BorderFrame(64, 32, 4, kRed), h.folder + "wide.ada");
        TFramesDialog dialog(h.folder);
        // Thumbnails load asynchronously; QTRY_VERIFY polls until none are pending.
        QTRY_VERIFY(!dialog.FramesList()->ThumbnailsPending());
        const QListWidgetItem* item = dialog.FramesList()->item(0);
        QVERIFY(item->toolTip().contains("Dimensions: 64 x 32"));
        // Taking the existing comment's 130 x 65 box, the top edge sits about (130 - 65) / 2 = 32
        // rows down, and the 4-pixel border scaled by about 2 covers row 34, while row 10 lies
        // above the frame.
        const QImage icon = item->icon().pixmap(TFramesList::kThumbnailSize).toImage();
        // 130 x 65 in the middle of the square: red at its edge, empty above it.
        QCOMPARE(QColor(icon.pixel(65, 34)).rgb(), QColor(Qt::red).rgb());
        QCOMPARE(qAlpha(icon.pixel(65, 10)), 0);
    }

    void okGivesTheDocumentTheFramedPictureWithAnUndoCopy() {
        test::TWindowFixture program;
        InstallFrames(*program.window, *program.document);
        const QString folder = program.folders->FramesFolder();
        // The frame matches the 40 x 30 start picture, so no scaling: a 6-pixel blue border over a
        // red centre.
        WriteFrame(BorderFrame(40, 30, 6, kBlue), folder + "zz test.ada");
        const TBitmap32 original = program.document->Bitmap;
        QCOMPARE(original.Width(), 40);
        QAction* item = program.window->Item(TMenuCommand::PictureFrame);
        QVERIFY(item->isEnabled());
        bool listed = false, plainAtFirst = false;
        WhenOpen([&](TFramesDialog& dialog) {
            listed = dialog.FramesList()->Paths().contains(folder + "zz test.ada");
            plainAtFirst = dialog.Preview() == original;
            // Skipped when the frame is missing, so the driver still closes the dialog and the
            // check below reports it.
            if (listed) ClickFrame(dialog, folder + "zz test.ada");
            dialog.OkButton()->click();
        });
        item->trigger();
        QVERIFY(listed);
        QVERIFY(plainAtFirst);
        QVERIFY(program.document->Bitmap ==
                FramedPicture(original, ReadFrame(folder + "zz test.ada")));
        // (0, 0) lies in the blue border, (20, 15) in the transparent centre showing the red start
        // picture.
        QCOMPARE(program.document->Bitmap.Pixel(0, 0), kBlue);
        QCOMPARE(program.document->Bitmap.Pixel(20, 15), kRed);
        QVERIFY(program.document->UndoBitmap == original);
        program.document->Undo();
        QVERIFY(program.document->Bitmap == original);
    }

    void okWithoutAFrameStillKeepsAnUndoCopy() {
        test::TWindowFixture program;
        const TBitmap32 original = program.document->Bitmap;
        WhenOpen([](TFramesDialog& dialog) { dialog.OkButton()->click(); });
        // ShowFrames is called directly, so no menu item needs installing; it returns true when OK
        // closes the dialog.
        QVERIFY(
            ShowFrames(*program.document, program.folders->FramesFolder(), program.window.get()));
        QVERIFY(program.document->Bitmap == original);
        // OK records an undo copy even though the bitmap is unchanged.
        QVERIFY(program.document->UndoBitmap == original);
    }

    void cancelLeavesTheDocumentUntouched() {
        test::TWindowFixture program;
        InstallFrames(*program.window, *program.document);
        const QString folder = program.folders->FramesFolder();
        WriteFrame(BorderFrame(40, 30, 6, kBlue), folder + "zz test.ada");
        const TBitmap32 original = program.document->Bitmap;
        bool framed = false;
        WhenOpen([&](TFramesDialog& dialog) {
            ClickFrame(dialog, folder + "zz test.ada");
            framed = !(dialog.Preview() == original);
            dialog.CancelButton()->click();
        });
        program.window->Item(TMenuCommand::PictureFrame)->trigger();
        QVERIFY(framed);
        QVERIFY(program.document->Bitmap == original);
        // Cancel records no undo copy at all.
        QVERIFY(program.document->UndoBitmap.Empty());
    }

    void shippedFramesAreSoftEdgedWithTransparentCentres() {
        const QString shipped = qEnvironmentVariable("VZ_BIN_DIR") + "/frames/";
        for (const char* name :
             {"Wooden.ada", "Gold.ada", "White Vignette.ada", "Film Strip.ada", "Torn Paper.ada"}) {
            const TBitmap32 frame = ReadFrame(shipped + name);
            QVERIFY2(!frame.Empty(), name);
            const int w = frame.Width(), h = frame.Height();
            // Corners must be fully opaque, alpha 255.
            QVERIFY2(AlphaOf(frame.Pixel(0, 0)) == 255 && AlphaOf(frame.Pixel(w - 1, h - 1)) == 255,
                     name);
            bool soft = false;
            // Walks the left half of the middle row and stops at the first partly transparent
            // pixel, which proves the edge is soft.
            for (int x = 0; x < w / 2 && !soft; ++x) {
                const unsigned alpha = AlphaOf(frame.Pixel(x, h / 2));
                soft = alpha > 0 && alpha < 255;
            }
            QVERIFY2(soft, name);
            // Every pixel of the middle third in both directions must be fully transparent.
            for (int y = h / 3; y < 2 * h / 3; ++y)
                for (int x = w / 3; x < 2 * w / 3; ++x)
                    if (AlphaOf(frame.Pixel(x, y)) != 0) QFAIL(name);
        }
    }
};

QTEST_MAIN(FramesDialogTest)
#include "FramesDialogTest.moc"
