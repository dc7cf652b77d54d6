/*
 * Installs the desktop utilities on the fixture's window and checks each item they add: printing,
 * wallpaper, screen capture, mail, file properties and open-with. TDesktop swaps the utilities'
 * Launch and RunCommand for recorders, so the tests compare recorded command lines instead of
 * starting programs. Printing goes to a PDF file that pdftoppm turns into an image, and its ink is
 * measured against the page margins. Dialogs are driven by WhenOpen, which must be called before
 * the item that opens them is triggered. Programs are found through a user data folder that holds
 * only the test's desktop entries, while XDG_DATA_DIRS keeps only the system MIME database.
 */
#include "features/desktop/InstallDesktopUtilities.h"

#include "app/album/AlbumList.h"
#include "app/album/AlbumModel.h"
#include "app/album/AlbumPage.h"
#include "app/album/FilePropertiesDialog.h"
#include "imaging/core/Picture.h"
#include "imaging/files/BmpFormat.h"
#include "platform/shell/OpenWithDialog.h"
#include "settings/Settings.h"
#include "settings/SystemSettings.h"
#include "ui/ModalDialogs.h"
#include "ui/app/window/WindowFixture.h"

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <cmath>
#include <functional>

using namespace vz;
using namespace vz::test;

namespace {

// The top byte 0xFF is the alpha that the capture test reads with >> 24, so both colours are
// opaque.
constexpr TColor32 kRed = 0xFFFF0000, kBlue = 0xFF0000FF;

// The window of the fixture with the desktop utilities installed.
struct TDesktop {
    // Members are built before this body runs, so the fixture's window and document already exist
    // when the utilities are installed.
    TDesktop() {
        InstallDesktopUtilities(*f.window, *f.document);
        utilities = f.window->findChild<TDesktopUtilities*>();
        // Nothing in these tests may start a program or change a real desktop.
        utilities->Launch = [this](const QString& program, const QStringList& arguments) {
            launched << (QStringList{program} + arguments);
            return true;
        };
        // Every command succeeds with exit code 0. "list-schemas" reports only the background
        // schema and "list-keys" reports both picture keys, so the utilities also set the dark
        // key. Any other command gets empty output.
        utilities->RunCommand = [this](const QString& program, const QStringList& arguments) {
            commands << (QStringList{program} + arguments);
            TCommandResult result;
            result.ExitCode = 0;
            if (arguments.value(0) == "list-schemas")
                result.Output = "org.gnome.desktop.background\n";
            if (arguments.value(0) == "list-keys")
                result.Output = "picture-uri\npicture-uri-dark\n";
            return result;
        };
    }

    // A disabled QAction's trigger does nothing, so without this check a test could pass without
    // the item having run.
    void Trigger(TMenuCommand command) {
        QAction* action = f.window->Item(command);
        QVERIFY2(action->isEnabled(), qPrintable(action->text()));
        action->trigger();
    }

    TWindowFixture f;
    TDesktopUtilities* utilities = nullptr;
    QList<QStringList> launched;
    QList<QStringList> commands;
};

// Runs `drive` on the modal dialog of type Dialog once it is open.
template <typename Dialog> void WhenOpen(std::function<void(Dialog&)> drive) {
    // A zero-delay timer fires at the next pass of the event loop, which for a modal dialog is
    // inside its own loop. The callback must close the dialog, or the trigger never returns; if no
    // modal widget is active, the QVERIFY fails in the callback.
    QTimer::singleShot(0, [drive] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        drive(*dialog);
    });
}

// The system's programs are hidden for the test (its MIME database stays); the
// returned guard brings them back.
auto OnlyUserPrograms(TDesktop& d) {
    // An unset XDG_DATA_DIRS means the default "/usr/local/share:/usr/share". The first of these
    // with a mime.cache has its mime folder linked into an otherwise empty folder, so MIME types
    // still resolve but no system application is listed.
    const QByteArray dataDirs = qgetenv("XDG_DATA_DIRS");
    const QString systemData = d.f.home.filePath("no-system-data");
    QDir().mkpath(systemData);
    const QString systemDirs = dataDirs.isEmpty() ? QStringLiteral("/usr/local/share:/usr/share")
                                                  : QString::fromLocal8Bit(dataDirs);
    for (const QString& dir : systemDirs.split(u':', Qt::SkipEmptyParts)) {
        if (QFile::exists(dir + "/mime/mime.cache")) {
            QFile::link(dir + "/mime", systemData + "/mime");
            break;
        }
    }
    qputenv("XDG_DATA_DIRS", systemData.toUtf8());
    // Captures the old value by copy, so the guard can outlive this function.
    return qScopeGuard([dataDirs] { qputenv("XDG_DATA_DIRS", dataDirs); });
}

// A mail program of the user's for mailto links.
void AddMailProgram() {
    // The Exec path holds a space and is quoted, so launching it tests that the quotes are
    // honoured.
    const QString applications = qEnvironmentVariable("XDG_DATA_HOME") + "/applications";
    QDir().mkpath(applications);
    QFile entry(applications + "/test-mailer.desktop");
    QVERIFY(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Test Mailer\n"
                "Exec=\"/opt/test mailer/run\" %u\nMimeType=x-scheme-handler/mailto;\n");
}

QString DesktopValue(const char* name) {
    return TKeyStore().ReadString(THive::CurrentUser, QLatin1String(kDesktopKey),
                                  QString::fromLatin1(name));
}

// The bounding box of the page pixels that are not white.
QRect InkBox(const QImage& page) {
    // Grey below 235 counts as ink, which leaves room for light edge shading. An all-white page
    // gives an empty rectangle.
    QRect box;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 235) box |= QRect(x, y, 1, 1);
    return box;
}

// The default allows two pixels either way for rounding to whole pixels at 50 dpi.
bool Near(double value, double expected, double tolerance = 2.0) {
    return std::abs(value - expected) <= tolerance;
}

} // namespace

class DesktopUtilitiesTest : public QObject {
    Q_OBJECT

private slots:
    void installationEnablesTheItems() {
        TDesktop d;
        for (TMenuCommand item :
             {TMenuCommand::Print, TMenuCommand::SendMail, TMenuCommand::WallpaperCentred,
              TMenuCommand::WallpaperTiled, TMenuCommand::WallpaperStretched, TMenuCommand::Capture,
              TMenuCommand::HideAndCapture, TMenuCommand::OpenWith, TMenuCommand::Properties})
            QVERIFY2(d.f.window->Item(item)->isEnabled(),
                     qPrintable(d.f.window->Item(item)->text()));
        // Ctrl+H is the only shortcut this test checks.
        QCOMPARE(d.f.window->Item(TMenuCommand::HideAndCapture)->shortcut(),
                 QKeySequence(Qt::CTRL | Qt::Key_H));
    }

    // A 10 x 10 picture on a portrait page fills the printable width and is centred
    // vertically, on white: its transparent pixels print white.
    void printFitsTheWidthOfAPortraitPageCentredVertically() {
        TDesktop d;
        // The left half (columns 0–4) is red, the right half blue, with a fully transparent 2 x 2
        // block at columns 7–8 and rows 4–5.
        TBitmap32 picture(10, 10, kBlue);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 5; ++x)
                picture.SetPixel(x, y, kRed);
        for (int y = 4; y < 6; ++y)
            for (int x = 7; x < 9; ++x)
                picture.SetPixel(x, y, 0x00000000);
        d.f.document->AssignBitmap(picture);
        const QString pdf = d.f.home.filePath("page.pdf");
        const QMarginsF margins(10, 12, 10, 12);
        // Returning true stands for confirming the print dialog; the printer is set to write an A4
        // portrait PDF with 10 mm side and 12 mm top and bottom margins.
        d.utilities->AskPrinter = [&](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            printer.setPageSize(QPageSize(QPageSize::A4));
            printer.setPageOrientation(QPageLayout::Portrait);
            printer.setPageMargins(margins, QPageLayout::Millimeter);
            return true;
        };
        d.Trigger(TMenuCommand::Print);
        QVERIFY(QFile::exists(pdf));

        const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
        QVERIFY2(!pdftoppm.isEmpty(), "pdftoppm (poppler-utils) is needed");
        const QString png = d.f.home.filePath("page");
        // With -singlefile, pdftoppm writes the given name plus ".png".
        QCOMPARE(QProcess::execute(pdftoppm, {"-r", "50", "-png", "-singlefile", pdf, png}), 0);
        const QImage page(png + ".png");
        QVERIFY(!page.isNull());
        // At 50 dpi one mm is about 1.969 pixels, so A4 is about 413 x 585.
        const double dotsPerMm = 50 / 25.4;
        QVERIFY(Near(page.width(), 210 * dotsPerMm) && Near(page.height(), 297 * dotsPerMm));

        // Left margin ≈ 19.7 and right edge ≈ 393.7, so the square picture is ≈ 374 wide. Top ≈
        // 23.6 and bottom ≈ 561.0 leave ≈ 537.4 of height, so pictureTop ≈ 23.6 + (537.4 − 374) /
        // 2 ≈ 105.3.
        const double left = margins.left() * dotsPerMm,
                     right = page.width() - margins.right() * dotsPerMm;
        const double top = margins.top() * dotsPerMm,
                     bottom = page.height() - margins.bottom() * dotsPerMm;
        const double side = right - left;
        const double pictureTop = top + (bottom - top - side) / 2;
        const QRect ink = InkBox(page);
        // QRect::right() is the last pixel inside, so adding one gives the edge to compare with.
        QVERIFY2(Near(ink.left(), left) && Near(ink.right() + 1, right),
                 qPrintable(QStringLiteral("ink %1..%2, printable %3..%4")
                                .arg(ink.left())
                                .arg(ink.right() + 1)
                                .arg(left)
                                .arg(right)));
        QVERIFY2(Near(ink.top(), pictureTop) && Near(ink.bottom() + 1, pictureTop + side),
                 qPrintable(QStringLiteral("ink %1..%2, expected %3..%4")
                                .arg(ink.top())
                                .arg(ink.bottom() + 1)
                                .arg(pictureTop)
                                .arg(pictureTop + side)));
        // Each picture pixel covers ≈ 37.4 page pixels. at() samples the top-left corner of a
        // cell: (2,2) lies in the red half, (6,8) in the blue half and (8,5) inside the
        // transparent block.
        const double cell = side / 10;
        const auto at = [&](double x, double y) {
            return page.pixel(int(left + x * cell), int(pictureTop + y * cell));
        };
        QVERIFY(qRed(at(2, 2)) > 200 && qBlue(at(2, 2)) < 60);
        QVERIFY(qBlue(at(6, 8)) > 200 && qRed(at(6, 8)) < 60);
        QVERIFY(QColor(at(8, 5)).lightness() >= 250); // transparent: the white paper
    }

    void printCancelledPrintsNothing() {
        TDesktop d;
        const QString pdf = d.f.home.filePath("never.pdf");
        // Returning false stands for cancelling the print dialog, so no PDF may appear.
        d.utilities->AskPrinter = [&](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return false;
        };
        d.Trigger(TMenuCommand::Print);
        QVERIFY(!QFile::exists(pdf));
    }

    void wallpaperItemsWriteTheFileTheDesktopValuesAndTheDesktopsSetting() {
        TDesktop d;
        const QString file = qEnvironmentVariable("XDG_DATA_HOME") + "/VistelloZavo/Wallpaper.bmp";
        QCOMPARE(d.utilities->WallpaperFile(), file);
        // The URI is wrapped in single quotes, which makes it a string value for gsettings.
        const QString uri = "'" + QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) + "'";
        struct TCase {
            TMenuCommand Item;
            const char* Tile;
            const char* Style;
            const char* Options;
            TColor32 Colour;
            // Each case uses a different width, so reading back a width shows the file was
            // overwritten. The centred colour has alpha 0x80 and must come back unchanged.
            int Width;
        } cases[] = {{TMenuCommand::WallpaperTiled, "1", "0", "'wallpaper'", kRed, 7},
                     {TMenuCommand::WallpaperStretched, "0", "2", "'stretched'", kBlue, 9},
                     {TMenuCommand::WallpaperCentred, "0", "0", "'centered'", 0x80102030, 5}};
        for (const TCase& c : cases) {
            d.f.document->AssignBitmap(TBitmap32(c.Width, 3, c.Colour));
            // Cleared per case, so only the commands of this trigger are compared.
            d.commands.clear();
            d.Trigger(c.Item);
            // The same file each time, overwritten, nothing left beside it.
            TPicture written;
            ReadBmp(file.toStdString(), written);
            QCOMPARE(written.Width, c.Width);
            QCOMPARE(PictureToBitmap32(written).Pixel(0, 0), c.Colour);
            QCOMPARE(
                QDir(QFileInfo(file).path()).entryList({"*Wallpaper*"}, QDir::Files | QDir::Hidden),
                QStringList{"Wallpaper.bmp"});
            QCOMPARE(DesktopValue("TileWallpaper"), QString(c.Tile));
            QCOMPARE(DesktopValue("WallpaperStyle"), QString(c.Style));
            QCOMPARE(DesktopValue("Wallpaper"), file);
            // The desktop's own setting is set once, straight to the new picture in
            // the new style.
            QList<QStringList> sets;
            // Every recorded command must be gsettings. Only "set" commands are kept, with
            // "gsettings set" dropped, and they must come in this order: options first, then both
            // picture keys.
            for (const QStringList& command : d.commands) {
                QCOMPARE(command.first(), QString("gsettings"));
                if (command.value(1) == "set") sets << command.mid(2);
            }
            const QString schema = "org.gnome.desktop.background";
            QCOMPARE(sets, (QList<QStringList>{{schema, "picture-options", c.Options},
                                               {schema, "picture-uri", uri},
                                               {schema, "picture-uri-dark", uri}}));
        }
    }

    void wallpaperOfAnEmptyDocumentIsRefusedAndKeepsTheFile() {
        TDesktop d;
        // The first trigger, on the fixture's a.png, writes a wallpaper file to compare against.
        d.Trigger(TMenuCommand::WallpaperCentred);
        const QString file = d.utilities->WallpaperFile();
        const QByteArray before = [&] {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        QVERIFY(!before.isEmpty());
        d.f.document->AssignBitmap(TBitmap32());
        d.commands.clear();
        d.Trigger(TMenuCommand::WallpaperStretched);
        // Waits for the message box among the window's children.
        QVERIFY(QTest::qWaitFor([&] { return d.f.window->findChild<QMessageBox*>() != nullptr; }));
        QFile after(file);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), before);
        QVERIFY(d.commands.isEmpty());
        // Still "0" from the centred wallpaper; the refused stretched one would have made it "2".
        QCOMPARE(DesktopValue("WallpaperStyle"), QString("0"));
    }

    void captureTakesTheScreenWithAnUndoCopyAndKeepsTheFileName() {
        TDesktop d;
        const TBitmap32 before = d.f.document->Bitmap;
        QCOMPARE(before.Width(), 40);
        QScreen* screen = QGuiApplication::primaryScreen();
        // The capture is in device pixels, so the logical screen size is scaled by the pixel
        // ratio.
        const QSize expected = screen->size() * screen->devicePixelRatio();
        d.Trigger(TMenuCommand::Capture);
        QCOMPARE(QSize(d.f.document->Bitmap.Width(), d.f.document->Bitmap.Height()), expected);
        QCOMPARE(d.f.document->Bitmap.Pixel(0, 0) >> 24, 0xFFu);
        QVERIFY(d.f.document->UndoBitmap == before);
        // The capture replaces the picture but keeps the document's file name.
        QCOMPARE(d.f.document->FileName, d.f.Picture("a.png"));
        QCOMPARE(Control<QLabel>(*d.f.window, "Resolution").text(),
                 QStringLiteral("%1 x %2").arg(expected.width()).arg(expected.height()));
        d.f.document->Undo();
        QVERIFY(d.f.document->Bitmap == before);
    }

    void captureFromAMenuWaitsUntilTheMenuHasClosed() {
        TDesktop d;
        d.f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.f.window.get()));
        QMenu* menu = d.f.window->ToolbarPopup();
        // The menu is shown and exposed before the capture is triggered, so it would be on screen
        // for an immediate grab.
        menu->popup(d.f.window->mapToGlobal(QPoint(30, 30)));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        bool closed = false;
        QTimer::singleShot(200, menu, [&] {
            closed = true;
            menu->close();
        });
        const TBitmap32 before = d.f.document->Bitmap;
        d.Trigger(TMenuCommand::Capture);
        // Trigger returns only after the capture, and the timer could only have fired while the
        // capture waited in an event loop, so closed being true shows the grab came after the menu
        // was gone.
        QVERIFY(closed); // the grab came after the menu had gone
        QVERIFY(!(d.f.document->Bitmap == before));
        QVERIFY(d.f.document->UndoBitmap == before);
    }

    void hideAndCaptureHidesCapturesAndShowsTheWindowAgain() {
        TDesktop d;
        // A zero delay keeps the hide–capture–show cycle short.
        d.f.document->Settings->Write(kAppCaptureDelay, 0);
        d.f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.f.window.get()));
        const TBitmap32 before = d.f.document->Bitmap;
        // What the window goes through.
        QStringList events;
        // Returns false, so the window still gets every event it watches.
        struct TWatch : QObject {
            QStringList* Events;
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::Hide) *Events << "hide";
                if (e->type() == QEvent::Show) *Events << "show";
                return false;
            }
        } watch;
        watch.Events = &events;
        d.f.window->installEventFilter(&watch);
        d.Trigger(TMenuCommand::HideAndCapture);
        d.f.window->removeEventFilter(&watch);
        QCOMPARE(events, (QStringList{"hide", "show"}));
        QVERIFY(d.f.window->isVisible());
        QScreen* screen = QGuiApplication::primaryScreen();
        QCOMPARE(QSize(d.f.document->Bitmap.Width(), d.f.document->Bitmap.Height()),
                 screen->size() * screen->devicePixelRatio());
        QVERIFY(d.f.document->UndoBitmap == before);
    }

    void mailWithThreeAlbumFilesAttachesThoseAndNotTheCurrentFile() {
        TDesktop d;
        const auto restore = OnlyUserPrograms(d);
        AddMailProgram();
        WritePicture(d.f.Picture("d.png"), 8, 8, qRgb(1, 2, 3));
        d.Trigger(TMenuCommand::Open);
        TAlbumList& album = *d.f.window->AlbumPage().Album;
        // The album lists a, B, c and the added d.
        QTRY_COMPARE(album.Model().rowCount(), 4);
        // One item selected (the current file): the current file goes.
        d.Trigger(TMenuCommand::SendMail);
        // With only the current file selected, exactly that file is attached.
        QCOMPARE(d.launched, (QList<QStringList>{{"xdg-email", "--attach", d.f.Picture("a.png")}}));

        QItemSelectionModel* selection = album.CurrentView()->selectionModel();
        selection->clearSelection();
        const QStringList chosen{d.f.Picture("B.png"), d.f.Picture("c.png"), d.f.Picture("d.png")};
        for (const QString& path : chosen)
            selection->select(album.Model().index(album.Model().RowOf(path), 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(album.SelectedCount(), 3);
        d.launched.clear();
        d.Trigger(TMenuCommand::SendMail);
        QCOMPARE(d.launched.size(), 1);
        const QStringList command = d.launched.first();
        QCOMPARE(command.first(), QString("xdg-email"));
        QStringList attached;
        // The arguments after the program come in pairs of "--attach" and a path.
        for (int i = 1; i + 1 < command.size(); i += 2) {
            QCOMPARE(command[i], QString("--attach"));
            attached << command[i + 1];
        }
        // Sorted case-sensitively, "B.png" comes before "c.png" and "d.png", the order of chosen.
        attached.sort();
        QCOMPARE(attached, chosen);
        QVERIFY(!command.contains(d.f.Picture("a.png")));
    }

    void mailWithoutAMailProgramSaysSo() {
        TDesktop d;
        const auto restore = OnlyUserPrograms(d);
        struct TCase {
            const char* Name;
            bool MailProgram;
            bool Starts;
        };
        // The cases run in order in one home: first no mailto handler, so nothing is launched;
        // then a handler whose start fails. Both must give the same single message.
        for (const TCase& c :
             {TCase{"no mail program", false, true}, TCase{"mail command missing", true, false}}) {
            if (c.MailProgram) AddMailProgram();
            d.utilities->Launch = [&](const QString& program, const QStringList& arguments) {
                d.launched << (QStringList{program} + arguments);
                return c.Starts;
            };
            d.launched.clear();
            d.Trigger(TMenuCommand::SendMail);
            QCOMPARE(d.launched.size(), c.MailProgram ? 1 : 0);
            QCOMPARE(TakeMessages(), QStringList{kNoMailProgram});
        }
    }

    void propertiesShowTheCurrentFilesFacts() {
        TDesktop d;
        // Owner read/write and group read, shown as rw-r-----.
        QFile::setPermissions(d.f.Picture("a.png"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        const qint64 size = QFileInfo(d.f.Picture("a.png")).size();
        QStringList values;
        WhenOpen<TFilePropertiesDialog>([&](TFilePropertiesDialog& dialog) {
            for (const char* label :
                 {"Name:", "Folder:", "Type:", "Size:", "Dimensions:", "Permissions:"})
                values << dialog.Value(QString::fromLatin1(label));
            values << dialog.Value("Created:") << dialog.Value("Modified:")
                   << dialog.Value("Accessed:");
            dialog.accept();
        });
        d.Trigger(TMenuCommand::Properties);
        // Nine values only if WhenOpen ran inside the dialog.
        QVERIFY2(values.size() == 9, "the properties window did not open");
        QCOMPARE(values[0], QString("a.png"));
        // The fixture's pictures path ends in "/", hence the added slash.
        QCOMPARE(values[1] + "/", d.f.pictures);
        QCOMPARE(values[2], QMimeDatabase().mimeTypeForName("image/png").comment());
        // The size ends in its exact byte count, formatted for the current locale.
        QVERIFY2(values[3].endsWith(QStringLiteral("(%1 bytes)").arg(QLocale().toString(size))),
                 qPrintable(values[3]));
        QCOMPARE(values[4], QString("40 x 30"));
        QVERIFY2(values[5].startsWith("rw-r-----"), qPrintable(values[5]));
        // Index 7 is the "Modified:" value, which must hold a real time.
        QVERIFY(!values[7].isEmpty() && values[7] != "-");
    }

    void openWithListsTheRegisteredEntryAndStartsItWithTheFile() {
        TDesktop d;
        const QByteArray dataDirs = qgetenv("XDG_DATA_DIRS");
        // Restores the variable on every exit from the test.
        const auto restore = qScopeGuard([&] { qputenv("XDG_DATA_DIRS", dataDirs); });
        // No system programs, but the system's MIME database, which the same variable
        // locates (the MIME types are looked up afresh when the last look is a few
        // seconds old).
        const QString systemData = d.f.home.filePath("no-system-data");
        QDir().mkpath(systemData);
        const QString systemDirs = dataDirs.isEmpty()
                                       ? QStringLiteral("/usr/local/share:/usr/share")
                                       : QString::fromLocal8Bit(dataDirs);
        for (const QString& dir : systemDirs.split(u':', Qt::SkipEmptyParts)) {
            if (QFile::exists(dir + "/mime/mime.cache")) {
                // Unlike OnlyUserPrograms, a failed link fails the test here.
                QVERIFY(QFile::link(dir + "/mime", systemData + "/mime"));
                break;
            }
        }
        qputenv("XDG_DATA_DIRS", systemData.toUtf8());
        const QString applications = qEnvironmentVariable("XDG_DATA_HOME") + "/applications";
        QDir().mkpath(applications);
        QFile entry(applications + "/test-viewer.desktop");
        QVERIFY(entry.open(QIODevice::WriteOnly));
        // The entry claims image/png with a quoted program path holding a space and a %f field,
        // which the expected launch shows split into three arguments, with the file path in place
        // of %f.
        entry.write("[Desktop Entry]\nType=Application\nName=Test Viewer\n"
                    "Exec=\"/opt/test viewer/run\" --open %f\nMimeType=image/png;\n");
        entry.close();
        QStringList listed;
        WhenOpen<TOpenWith>([&](TOpenWith& dialog) {
            for (int i = 0; i < dialog.Programs->count(); ++i)
                listed << dialog.Programs->item(i)->text();
            // Selects the first and only listed program, then clicks Open, which closes the dialog
            // so the trigger can return.
            dialog.Programs->setCurrentRow(0);
            dialog.Buttons->button(QDialogButtonBox::Open)->click();
        });
        d.Trigger(TMenuCommand::OpenWith);
        QCOMPARE(listed, QStringList{"Test Viewer"});
        // The program is launched once, on the current file.
        QCOMPARE(d.launched,
                 (QList<QStringList>{{"/opt/test viewer/run", "--open", d.f.Picture("a.png")}}));
    }
};

QTEST_MAIN(DesktopUtilitiesTest)
#include "DesktopUtilitiesTest.moc"
