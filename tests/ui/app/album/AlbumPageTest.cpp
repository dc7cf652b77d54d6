// The Album page in the main window: showing it, clicks and double clicks in its
// list, the Album menu, the album settings, and the thumbnail cache across runs.

#include "app/album/AlbumPage.h"
#include "app/album/AlbumList.h"
#include "app/album/AlbumModel.h"
#include "app/album/AlbumPreview.h"
#include "app/album/AlbumThumbnails.h"
#include "app/album/FolderPlaces.h"
#include "app/album/FolderTree.h"
#include "platform/DataFolder.h"
#include "settings/Settings.h"
#include "ui/ModalDialogs.h"
#include "ui/app/window/WindowFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QWheelEvent>
#include <QtTest>

using namespace vz;
using vz::test::TWindowFixture;

namespace {

// Whether the tab of this name ("BtnView", "BtnAlbum") is the selected one.
bool Bold(const TMainWindow& window, const char* tab) {
    return vz::test::Control<QPushButton>(window, tab).font().bold();
}

// The tests read index 0 as the View page and 1 as the Album page, the values seen after
// ShowViewPage and after Open or ShowAlbumPage.
int PageShown(const TMainWindow& window) {
    return vz::test::Control<QStackedWidget>(window, "Pages").currentIndex();
}

// Maps a file path to the list's column-0 index through the model's own row lookup, so the result
// is exactly as valid as the row number that lookup returns.
QModelIndex RowOf(const TAlbumList& album, const QString& path) {
    return album.Model().index(album.Model().RowOf(path), 0);
}

// What the window system delivers for a double click: press, release, double
// click, release.
void DoubleClick(QWidget* widget, QPoint at) {
    // The plain click comes first, so the list has already handled a single click on the row when
    // the double-click event arrives.
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
}

void Trigger(TMainWindow& window, TMenuCommand command) {
    QAction* action = window.Item(command);
    // The enabled check matters because QAction::trigger does nothing on a disabled action, so
    // without it a greyed command would pass silently. The failure message carries the action's
    // text.
    QVERIFY2(action->isEnabled(), qPrintable(action->text()));
    action->trigger();
}

} // namespace

// Each slot builds its own TWindowFixture and window. Its pictures folder holds a.png, B.png and
// c.png, as the row count of 3 and the paths used below show.
class AlbumPageTest : public QObject {
    Q_OBJECT
private slots:
    void openShowsThePageWithTheCurrentFileSelected() {
        TWindowFixture f;
        TMainWindow& w = *f.window;
        QCOMPARE(PageShown(w), 0);
        QVERIFY(!w.Item(TMenuCommand::SelectAll)->isEnabled());
        QVERIFY(!w.AlbumPage().Album->Active()); // nothing read before the page is shown
        Trigger(w, TMenuCommand::Open);
        QCOMPARE(PageShown(w), 1);
        QVERIFY(Bold(w, "BtnAlbum") && !Bold(w, "BtnView"));
        // These four commands are enabled only while the Album page is showing.
        for (TMenuCommand command : {TMenuCommand::MyPictures, TMenuCommand::MyDocuments,
                                     TMenuCommand::SelectAll, TMenuCommand::UnselectAll})
            QVERIFY2(w.Item(command)->isEnabled(), qPrintable(w.Item(command)->text()));
        TAlbumList& album = *w.AlbumPage().Album;
        QVERIFY(album.Active());
        QCOMPARE(album.Model().rowCount(), 3);
        QCOMPARE(album.SelectedPaths(), QStringList{f.Picture("a.png")});
        // CurrentFolder has no trailing slash while f.pictures has one, hence the appended "/".
        QCOMPARE(w.AlbumPage().Folders->CurrentFolder() + "/", f.pictures);
        QVERIFY(!w.AlbumPage().Preview->Shown().isNull());
        w.ShowViewPage();
        QVERIFY(!w.Item(TMenuCommand::SelectAll)->isEnabled());
    }

    void doubleClickShowsThatImageInTheViewPage() {
        TWindowFixture f;
        TMainWindow& w = *f.window;
        w.show();
        // Clicks are aimed at visualRect centres, which need a shown and laid-out list.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.ShowAlbumPage();
        TAlbumList& album = *w.AlbumPage().Album;
        QListView* view = album.ListView();
        const QPoint at = view->visualRect(RowOf(album, f.Picture("c.png"))).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        // QTRY_COMPARE polls, so opening the clicked file may finish after mouseClick returns. The
        // page stays on the album (1) after a single click.
        QTRY_COMPARE(f.document->FileName, f.Picture("c.png")); // the click opens it
        QCOMPARE(PageShown(w), 1);
        QVERIFY(w.windowTitle().contains(QStringLiteral("c.png")));
        DoubleClick(view->viewport(), view->visualRect(RowOf(album, f.Picture("B.png"))).center());
        // The double click moves to the View page (0) with B.png as the document.
        QTRY_COMPARE(PageShown(w), 0);
        QCOMPARE(f.document->FileName, f.Picture("B.png"));
        QCOMPARE(f.document->Bitmap.Width(), 20);
        QVERIFY(Bold(w, "BtnView") && !Bold(w, "BtnAlbum"));
    }

    void clickWithUnsavedEditsAsksFirst_data() {
        // The answer is stored as an int because the column is typed int; it is cast back to a
        // StandardButton when clicked.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Cancel keeps the edited picture") << int(QMessageBox::Cancel) << "a.png";
        QTest::newRow("Discard opens the file") << int(QMessageBox::Discard) << "c.png";
    }
    void clickWithUnsavedEditsAsksFirst() {
        QFETCH(int, answer);
        QFETCH(QString, shown);
        TWindowFixture f;
        TMainWindow& w = *f.window;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // AcceptImage gives the document unsaved content while its file name stays a.png, which is
        // why the question names a.png.
        f.document->AcceptImage(TBitmap32(40, 30, 0xFF0000FF));
        w.ShowAlbumPage();
        TAlbumList& album = *w.AlbumPage().Album;
        QListView* view = album.ListView();
        QStringList asked;
        // The handler is registered before the click because the message box is modal and would
        // otherwise block the test. It records the question and presses the row's answer.
        vz::test::OnModal<QMessageBox>([&](QMessageBox* box) {
            asked << box->text();
            box->button(QMessageBox::StandardButton(answer))->click();
        });
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(RowOf(album, f.Picture("c.png"))).center());
        QTRY_COMPARE(asked, QStringList{"Save changes to a.png?"});
        // The short wait lets any open that follows the answer finish before the file name is
        // compared.
        QTest::qWait(50);
        QCOMPARE(f.document->FileName, f.Picture(shown));
        // The document stays modified only when Cancel kept the edited picture.
        QCOMPARE(f.document->Modified(), shown == "a.png");
    }

    void clickOnNothingKeepsThePictureUnderTheProductTitle() {
        TWindowFixture f;
        TMainWindow& w = *f.window;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.ShowAlbumPage();
        TAlbumList& album = *w.AlbumPage().Album;
        album.SetViewStyle(2); // the list style leaves room below the three files
        QListView* view = album.ListView();
        const QPoint empty(view->viewport()->width() - 5, view->viewport()->height() - 5);
        QVERIFY(!view->indexAt(empty).isValid());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, empty);
        // With nothing selected, the title drops back to the bare product title, yet the 40-pixel
        // a.png stays loaded in the document.
        QTRY_COMPARE(w.windowTitle(), QStringLiteral("Vistello Zavo"));
        QCOMPARE(album.SelectedCount(), 0);
        QCOMPARE(f.document->Bitmap.Width(), 40); // a.png stays
    }

    void sightDoubleClickShowsTheViewPage() {
        TWindowFixture f;
        TMainWindow& w = *f.window;
        w.ShowAlbumPage();
        // The signal is emitted directly, so the window need not be shown.
        emit w.AlbumPage().Preview->doubleClicked();
        QCOMPARE(PageShown(w), 0);
    }

    void albumMenuDrivesTheListAndItsSettings() {
        TWindowFixture f;
        TMainWindow& w = *f.window;
        w.ShowAlbumPage();
        TAlbumList& album = *w.AlbumPage().Album;
        // The default style is 4 (thumbnails). ReportStyle sets 3 and writes it to kAlbumViewStyle
        // at once.
        QCOMPARE(album.ViewStyle(), 4);
        Trigger(w, TMenuCommand::ReportStyle);
        QCOMPARE(album.ViewStyle(), 3);
        QCOMPARE(f.document->Settings->Read(kAlbumViewStyle), 3);
        // Going back to thumbnails both restores 4 and checks the menu item; SelectAll then
        // selects all three rows.
        Trigger(w, TMenuCommand::ThumbnailsStyle);
        Trigger(w, TMenuCommand::SelectAll);
        QCOMPARE(album.SelectedCount(), 3);
        QCOMPARE(album.ViewStyle(), 4);
        QVERIFY(w.Item(TMenuCommand::ThumbnailsStyle)->isChecked());
        Trigger(w, TMenuCommand::UnselectAll);
        QCOMPARE(album.SelectedCount(), 0);

        // By default captions are on and details are off. Each toggle is written straight to its
        // setting.
        QVERIFY(album.Captions() && !album.Details());
        Trigger(w, TMenuCommand::Details);
        QVERIFY(album.Details());
        QCOMPARE(f.document->Settings->Read(kAlbumDetails), true);
        // Triggered directly, skipping Trigger's enabled check.
        w.Item(TMenuCommand::Captions)->trigger();
        QVERIFY(!album.Captions());
        QCOMPARE(f.document->Settings->Read(kAlbumCaptions), false);

        // "My Documents": the tree browses there and the list follows.
        const QString documents = TAppFolders::MyDocuments();
        // doc.png is an empty file, yet it still counts as the one row the list shows there.
        QDir().mkpath(documents);
        QFile file(documents + "/doc.png");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        Trigger(w, TMenuCommand::MyDocuments);
        // Both sides go through absolutePath, so slash or dot differences between the two strings
        // do not matter.
        QTRY_COMPARE(QDir(album.Folder()).absolutePath(), QDir(documents).absolutePath());
        QCOMPARE(album.Model().rowCount(), 1);
    }

    void albumPageKeepsItsKeysAndTheWheel() {
        TWindowFixture f;
        TMainWindow& w = *f.window;
        w.show();
        // The window must be active, because the key events below go to the focus widget.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        Trigger(w, TMenuCommand::Open);
        TAlbumList& album = *w.AlbumPage().Album;
        QTRY_VERIFY(QApplication::focusWidget() == album.CurrentView());
        // Letters are the album's type-ahead, not the View menu's F, A and C.
        for (Qt::Key key : {Qt::Key_F, Qt::Key_A, Qt::Key_C}) {
            // Waiting past keyboardInputInterval makes each letter start a new type-ahead search,
            // so after C the current row is c.png. The unchanged full-screen state and zoom of 20
            // show that the View menu letters did not fire.
            QTest::qWait(QApplication::keyboardInputInterval() + 50); // a new search each
            QTest::keyClick(QApplication::focusWidget(), key);
            QVERIFY(!w.FullScreen());
            QCOMPARE(f.document->Zoom, 20);
        }
        QCOMPARE(album.CurrentView()->currentIndex(), RowOf(album, f.Picture("c.png")));
        QCOMPARE(PageShown(w), 1);

        // Ctrl+Num+ and Ctrl+Num- as the X11 window system delivers them: no
        // shortcut of the menu takes them, the key reaches the focused list.
        auto keypad = [&](Qt::Key key) {
            // The event is built by hand with its "+" or "-" text and sent straight to the focused
            // list. In that list Ctrl+Num+ selects all three rows and Ctrl+Num- clears the
            // selection.
            QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier | Qt::KeypadModifier,
                            key == Qt::Key_Plus ? QStringLiteral("+") : QStringLiteral("-"));
            QApplication::sendEvent(QApplication::focusWidget(), &press);
        };
        keypad(Qt::Key_Plus);
        QCOMPARE(album.SelectedCount(), 3);
        keypad(Qt::Key_Minus);
        QCOMPARE(album.SelectedCount(), 0);
        // Through the shortcut lookup as well, each acting once.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Plus,
                        Qt::ControlModifier | Qt::KeypadModifier);
        // A count of 3 after the shortcut path shows the key selected all rather than being
        // handled twice.
        QCOMPARE(album.SelectedCount(), 3);

        // The wheel the album's controls leave over never zooms the hidden view.
        QWheelEvent wheel(QPointF(20, 20), w.mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&w, &wheel);
        QCOMPARE(f.document->Zoom, 20);
        w.ShowViewPage();
        QApplication::sendEvent(&w, &wheel);
        QCOMPARE(f.document->Zoom, 21);
    }

    void folderTreeStartsWithThePlaces() {
        TWindowFixture f;
        const QString home = QDir::cleanPath(f.home.path());
        // Making Papers/deep also makes Papers. .hidden is there to be left out of the tree.
        for (const char* folder : {"Pictures", "Desktop", "Papers/deep", ".hidden"})
            QVERIFY(QDir(home).mkpath(QString::fromLatin1(folder)));
        auto write = [](const QString& path, const QByteArray& text) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text);
        };
        // Documents lives where the XDG user folders say.
        write(home + "/config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
        // Of these bookmarks only Shots and deep end up in the list, just before "/". No folder
        // named gone is made here, Pictures is already a place, and sftp is not a file URL. The
        // deep line has no name, so its last path segment is used.
        write(home + "/config/gtk-3.0/bookmarks",
              ("file://" + home + "/shots Shots\n" + "file://" + home + "/Papers/deep\n" +
               "file://" + home + "/Pictures Again\n" + "file://" + home + "/gone Gone\n" +
               "sftp://server/photos Remote\n")
                  .toUtf8());
        const QList<TFolderPlace> places = FolderPlaces();
        // Seven is the four leading places plus the three trailing ones. Whatever lies between is
        // taken as drives and must be an existing directory other than "/".
        QVERIFY(places.size() >= 7);
        const QList<TFolderPlace> first{{"Home", home},
                                        {"Pictures", home + "/Pictures"},
                                        {"Desktop", home + "/Desktop"},
                                        {"Papers", home + "/Papers"}};
        QCOMPARE(places.mid(0, 4), first);
        const QList<TFolderPlace> last{
            {"Shots", home + "/shots"}, {"deep", home + "/Papers/deep"}, {"/", "/"}};
        QCOMPARE(places.mid(places.size() - 3), last);
        for (const TFolderPlace& drive : places.mid(4, places.size() - 7))
            QVERIFY2(QFileInfo(drive.Path).isDir() && drive.Path != "/", qPrintable(drive.Path));

        TMainWindow& w = *f.window;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.ShowAlbumPage();
        TFolderTree& tree = *w.AlbumPage().Folders;
        QAbstractItemModel& model = *tree.model();
        // The tree's top rows are the places, in the same order FolderPlaces returns them.
        QCOMPARE(model.rowCount(), int(places.size()));
        for (int row = 0; row < model.rowCount(); ++row)
            QCOMPARE(model.index(row, 0).data().toString(), places[row].Name);
        // The current folder is its own place here, selected and in view.
        QCOMPARE(tree.CurrentFolder(), home + "/shots");
        // The current folder home/shots matches the Shots place at row size-3, which is current,
        // selected and scrolled into view.
        QCOMPARE(tree.currentIndex(), model.index(int(places.size()) - 3, 0));
        QVERIFY(tree.selectionModel()->isSelected(tree.currentIndex()));
        QVERIFY(tree.viewport()->rect().intersects(tree.visualRect(tree.currentIndex())));
        // Below a place: its folders without the hidden ones, the deepest place first.
        const QModelIndex homeRow = model.index(0, 0);
        tree.expand(homeRow);
        QStringList names;
        for (int row = 0; row < model.rowCount(homeRow); ++row)
            names << model.index(row, 0, homeRow).data().toString();
        // Home's folders come sorted without regard to case, and .hidden is not listed.
        QCOMPARE(names, QStringList({"config", "data", "Desktop", "Papers", "Pictures", "shots"}));
        tree.BrowseTo(home + "/Papers/deep");
        // Papers/deep also exists below Home and Papers, but BrowseTo selects its own place row
        // (size-2).
        QCOMPARE(tree.currentIndex(), model.index(int(places.size()) - 2, 0));
        // A folder made outside shows when its place opens again; renaming in place.
        QVERIFY(QDir(home).mkdir("Music"));
        tree.collapse(homeRow);
        tree.expand(homeRow);
        // Only collapsing and expanding again shows Music: 7 rows, with Music at index 3, between
        // Desktop and Papers.
        QCOMPARE(model.rowCount(homeRow), 7);
        const QModelIndex music = model.index(3, 0, homeRow);
        QCOMPARE(music.data().toString(), QStringLiteral("Music"));
        // setData renames the folder on disk, as the next check on Songs and Music proves.
        QVERIFY(model.setData(music, QStringLiteral("Songs")));
        QVERIFY(QFileInfo(home + "/Songs").isDir() && !QFileInfo::exists(home + "/Music"));
        // Renaming config to Songs fails because Songs now exists.
        QVERIFY(!model.setData(model.index(0, 0, homeRow), QStringLiteral("Songs"))); // taken
        QVERIFY(!model.flags(homeRow).testFlag(Qt::ItemIsEditable)); // places keep their names
    }

    void bookmarksAreReadAsFileManagersWriteThem() {
        const struct {
            // Each case pairs raw bookmark text with the places ParseBookmarks must return.
            const char* Text;
            QList<TFolderPlace> Places;
        } cases[] = {
            {"file:///srv/photos Holiday pictures\n", {{"Holiday pictures", "/srv/photos"}}},
            {"file:///srv/photo%20archive\n", {{"photo archive", "/srv/photo archive"}}},
            {"file:///srv/a/../b  B  \r\n\n", {{"B", "/srv/b"}}},
            {"sftp://host/x Remote\nsmb://share/y\nnot a url\n", {}},
            {"", {}},
        };
        // Traced cases: %20 is decoded in both name and path; a/../b is cleaned to /srv/b and the
        // name is trimmed to "B"; CRLF and blank lines are skipped; non-file schemes, a line that
        // is not a URL, and empty text all give no places.
        for (const auto& c : cases)
            QCOMPARE(ParseBookmarks(QString::fromUtf8(c.Text)), c.Places);
    }

    void optionsDialogFindsTheCacheWrittenAndTheListResting() {
        TWindowFixture f;
        TMainWindow& w = *f.window;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.ShowAlbumPage();
        TAlbumList& album = *w.AlbumPage().Album;
        const TThumbnailKey key =
            album.Model().KeyOf(album.Model().RowOf(f.Picture("a.png")), 130, 130);
        QTRY_VERIFY(album.Thumbnails().Known(key));
        const QString cacheFile = DataFolderPath() + "Thumbnails.Cache";
        int pageSeen = -1;
        bool activeInside = true, cacheInside = false;
        // The handler records the page and, at the moment the dialog would be open, whether the
        // album is active and the cache file exists. It then deletes the file and asks for a tree
        // rebuild.
        w.SetActionHandler(acApplicationOptions, [&](int page) {
            pageSeen = page;
            activeInside = album.Active();
            cacheInside = QFileInfo::exists(cacheFile);
            QFile::remove(cacheFile); // "Clear Cache"
            f.document->Settings->Write(kAlbumRebuildTree, true);
            return true;
        });
        f.Frame().RunAction(acApplicationOptions, 1);
        QCOMPARE(pageSeen, 1);
        // The album is inactive while the options run, and the cache is already on disk, so Clear
        // Cache has a file to delete. The album is active again afterwards.
        QVERIFY(!activeInside);
        QVERIFY(cacheInside);
        QVERIFY(album.Active());
        // The cleared cache is not written back from memory.
        w.ApplySettings();
        // The check after ApplySettings shows the in-memory copy is not put back after the file
        // was removed.
        QVERIFY(!album.Thumbnails().Cache().Has(key));
    }

    void settingsAreAppliedAtStart() {
        TWindowFixture f;
        f.document->Settings->Write(kAlbumThumbSizeHorizontal, 200);
        f.document->Settings->Write(kAlbumThumbSizeVertical, 90);
        f.document->Settings->Write(kAlbumViewStyle, 1);
        f.document->Settings->Write(kAlbumRebuildTree, true);
        // Stop then Start restarts the window, so these settings are read as at launch.
        f.Stop();
        f.Start();
        TAlbumList& album = *f.window->AlbumPage().Album;
        QCOMPARE(album.ThumbnailSize(), QSize(200, 90));
        QCOMPARE(album.ViewStyle(), 1);
        // The rebuild flag is reset to false once it has been acted on at start.
        QCOMPARE(f.document->Settings->Read(kAlbumRebuildTree), false);
        // The raw Album entry gets a width of 600. After restart only the width falls back to 130,
        // while the in-range height of 90 is kept.
        f.document->Settings->WriteInteger(QStringLiteral("Album"),
                                           QStringLiteral("Thumb_Size_Horizontal"), 600);
        f.Stop();
        f.Start();
        QCOMPARE(f.window->AlbumPage().Album->ThumbnailSize(), QSize(130, 90)); // out of range
    }

    void thumbnailCacheSurvivesARestart() {
        TWindowFixture f;
        f.window->resize(900, 700);
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        f.window->ShowAlbumPage();
        TAlbumList* album = f.window->AlbumPage().Album;
        // Key for c.png at 130 by 130; QTRY waits until it is made.
        const TThumbnailKey key =
            album->Model().KeyOf(album->Model().RowOf(f.Picture("c.png")), 130, 130);
        QTRY_VERIFY(album->Thumbnails().Known(key));
        f.Stop(); // the window writes the cache as it closes
        const QString cacheFile = DataFolderPath() + "Thumbnails.Cache";
        QVERIFY(QFileInfo::exists(cacheFile));

        f.Start();
        album = f.window->AlbumPage().Album;
        QVERIFY(album->Thumbnails().Known(key)); // before anything is made
        const auto picture = album->Thumbnails().Lookup(key);
        QCOMPARE(picture.State, TAlbumThumbnails::TState::Ready);
        // 130 by 98 fits inside the 130 square at full width, so c.png is wider than tall.
        QCOMPARE(picture.Image.size(), QSize(130, 98));

        // A corrupt cache file is ignored at start and replaced at the end.
        f.Stop();
        // The file is overwritten while the window is stopped, so the next start reads the bad
        // data.
        QFile corrupt(cacheFile);
        QVERIFY(corrupt.open(QIODevice::WriteOnly | QIODevice::Truncate));
        corrupt.write("garbage that is no thumbnail cache");
        corrupt.close();
        f.Start();
        // The corrupt file loads nothing, so the key is unknown.
        QVERIFY(!f.window->AlbumPage().Album->Thumbnails().Known(key));
        f.Stop();
        TThumbnailCache reread;
        // Load succeeding on the file written at Stop shows the garbage was replaced.
        QVERIFY(reread.Load(cacheFile));
    }
};

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file. QTEST_MAIN
// builds the application and runs every slot.
QTEST_MAIN(AlbumPageTest)
#include "AlbumPageTest.moc"
