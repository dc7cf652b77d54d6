/*
 * Qt Test cases for the Album page's file list, folder tree, model, thumbnails and properties
 * dialog, run against real files in temporary folders. Most cases write the files first, point a
 * list or page at a folder or file with BrowseTo and activate it. Only then do they inspect the
 * model, the selection, the views or painted pixels, and QTRY_ macros poll where work finishes
 * later through the event loop. The helpers write files and reduce model rows to names; a QVERIFY
 * inside a helper returns only from that helper, though the test still fails.
 */
#include "app/album/AlbumList.h"
#include "app/album/AlbumDelegate.h"
#include "app/album/AlbumModel.h"
#include "app/album/AlbumPage.h"
#include "app/album/AlbumThumbnails.h"
#include "app/album/FilePropertiesDialog.h"
#include "app/album/FolderTree.h"
#include "imaging/files/FormatDispatcher.h"
#include "imaging/files/JpegFormat.h"
#include "imaging/files/ThumbnailFrame.h"
#include "ui/DropDrive.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

using namespace vz;
using namespace vz::test;

namespace {

// Used for contents that only need to exist; most files written this way are not valid images.
void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Unlike WriteBytes, this gives a readable picture, made by the program's own saver.
void WritePng(const QString& path, const TBitmap32& bitmap) {
    TFormatDispatcher images;
    images.SetBitmap(bitmap);
    QVERIFY(images.SaveImage(path.toStdString()));
}

void WriteJpeg(const QString& path, const TBitmap32& bitmap) {
    // Bytes from the program's own JPEG encoder, written unchanged.
    const std::vector<std::uint8_t> bytes = EncodeJpeg(bitmap, 90, false);
    WriteBytes(path,
               QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
}

QStringList Names(const TAlbumModel& model) {
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names << model.Item(row).Name;
    // Sorted, so comparisons do not depend on the model's row order.
    names.sort();
    return names;
}

QStringList FileNames(const QStringList& paths) {
    QStringList names;
    for (const QString& p : paths)
        names << QFileInfo(p).fileName();
    // Keeps the order, unlike Names, since the order of selected paths is compared.
    return names;
}

int FilterIndex(const QComboBox& combo, const QString& label) {
    // Returns -1 when the combo holds no such label.
    return combo.findText(label);
}

TColor32 At(const QImage& image, QPoint p) {
    // Alpha is forced to opaque, so grabbed pixels compare with the opaque TColor32 constants.
    return image.pixel(p) | 0xFF000000u;
}

} // namespace

// The Album page's file list: the filter, styles, selection, thumbnails, live updates.
class AlbumListTest : public QObject {
    Q_OBJECT
private slots:
    void filterEntriesFollowTheSubstringRule() {
        QTemporaryDir dir;
        for (const char* name :
             {"a.png", "b.jpg", "c.PNG", "notes", "x.JP", "y.txt", ".hidden.png"})
            WriteBytes(dir.filePath(QString::fromLatin1(name)), "x");
        QDir(dir.path()).mkdir(QStringLiteral("folder.png")); // folders are never listed
        TAlbumPage page(nullptr, 1);
        page.Album->BrowseTo(dir.path());
        page.Activate();
        QCOMPARE(page.ImageFileFilter->currentText(), QStringLiteral("All Files"));
        // The cases expect a substring rule: a file shows when its extension, letter case aside,
        // lies inside the filter's own. So "JP" fits both JPG and JPEG, while "jpg" fits only JPG.
        // "All Files" leaves out the text file and the name without an extension, and hidden files
        // are listed.
        const struct {
            const char* Label;
            QStringList Shown;
        } cases[] = {
            {"All Files", {".hidden.png", "a.png", "b.jpg", "c.PNG", "x.JP"}},
            {"PNG - Portable Network Graphics (32 bit)", {".hidden.png", "a.png", "c.PNG"}},
            {"JPG - JFIF Compliant (24 bit)", {"b.jpg", "x.JP"}},
            {"JPEG - JFIF Compliant (24 bit)", {"x.JP"}},
            {"GIF - CompuServe Graphics Interchange (8 bit)", {}},
        };
        for (const auto& c : cases) {
            const int index = FilterIndex(*page.ImageFileFilter, QString::fromLatin1(c.Label));
            // A label missing from the combo fails with the label itself as the message.
            QVERIFY2(index >= 0, c.Label);
            page.ImageFileFilter->setCurrentIndex(index);
            QCOMPARE(Names(page.Album->Model()), c.Shown);
        }
        // Only the mask "*.*" shows a file without extension.
        page.Album->SetMasks(QStringLiteral("*.*"));
        // With "*.*" every file shows, "notes" and "y.txt" included, and still no folder.
        QCOMPARE(Names(page.Album->Model()),
                 QStringList({".hidden.png", "a.png", "b.jpg", "c.PNG", "notes", "x.JP", "y.txt"}));
    }

    void listFollowsTheTreeSelectionButNotItsFocus() {
        QTemporaryDir dir;
        QDir(dir.path()).mkdir(QStringLiteral("other"));
        WriteBytes(dir.filePath(QStringLiteral("here.png")), "x");
        WriteBytes(dir.filePath(QStringLiteral("other/there.png")), "x");
        TAlbumPage page(nullptr, 1);
        page.resize(800, 500);
        // Browsing to a file lists its folder.
        page.Album->BrowseTo(dir.filePath(QStringLiteral("here.png")));
        page.Activate();
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.Folders->setFocus(); // makes the tree's first item current, unselected
        QApplication::processEvents();
        // Focus alone must not move the list away from here.png.
        QCOMPARE(Names(page.Album->Model()), QStringList({"here.png"}));
        // A real selection in the tree is what the list follows.
        page.Folders->BrowseTo(dir.filePath(QStringLiteral("other")));
        QCOMPARE(page.Folders->CurrentFolder(), dir.filePath(QStringLiteral("other")));
        QCOMPARE(Names(page.Album->Model()), QStringList({"there.png"}));
    }

    void selectAllKeepsTheStyle() {
        QTemporaryDir dir;
        for (int i = 0; i < 5; ++i)
            WriteBytes(dir.filePath(QStringLiteral("p%1.png").arg(i)), "x");
        TAlbumList list(nullptr, 1);
        list.resize(600, 400);
        list.BrowseTo(dir.path());
        list.SetActive(true);
        // Styles 4, 0 and 2 all show through the one list view; each must keep its style through
        // select-all and deselect-all.
        for (int style : {4, 0, 2}) {
            list.SetViewStyle(style);
            list.SelectAllAlbum(true);
            QCOMPARE(list.ViewStyle(), style);
            QCOMPARE(list.CurrentView(), static_cast<QAbstractItemView*>(list.ListView()));
            QCOMPARE(list.SelectedCount(), 5);
            QCOMPARE(FileNames(list.SelectedPaths()),
                     QStringList({"p0.png", "p1.png", "p2.png", "p3.png", "p4.png"}));
            list.SelectAllAlbum(false);
            QCOMPARE(list.ViewStyle(), style);
            QCOMPARE(list.SelectedCount(), 0);
            // With nothing selected, the first selected path is empty.
            QCOMPARE(list.FirstSelectedPath(), QString());
        }
    }

    void iconStylesFlowLeftToRightAfterTheList() {
        QTemporaryDir dir;
        for (int i = 0; i < 6; ++i)
            WriteBytes(dir.filePath(QStringLiteral("p%1.png").arg(i)), "x");
        TAlbumList list(nullptr, 1);
        list.resize(900, 500);
        list.BrowseTo(dir.path());
        list.SetActive(true);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QListView* view = list.ListView();
        auto rect = [&](int row) { return view->visualRect(list.Model().index(row, 0)); };
        // Style 2 is set first each time, so styles 0 and 4 must set the flow back themselves
        // rather than merely keep it.
        for (int style : {0, 4}) {
            list.SetViewStyle(2); // the list runs in columns, top to bottom
            QCOMPARE(view->flow(), QListView::TopToBottom);
            list.SetViewStyle(style);
            QCOMPARE(view->flow(), QListView::LeftToRight);
            // The second cell sits on the first one's line, to its right.
            QCOMPARE(rect(1).top(), rect(0).top());
            QVERIFY(rect(1).left() > rect(0).left());
        }
    }

    void rightClickSelectsAndOpensTheMenu() {
        QTemporaryDir dir;
        for (const char* name : {"a.png", "b.png", "c.png"})
            WriteBytes(dir.filePath(QString::fromLatin1(name)), "x");
        TAlbumList list(nullptr, 1);
        list.resize(600, 400);
        // Only a.png starts selected, so the right click has to replace that selection.
        list.BrowseTo(dir.filePath(QStringLiteral("a.png")));
        list.SetActive(true);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QListView* view = list.ListView();
        const QString b = dir.filePath(QStringLiteral("b.png"));
        // The centre of b.png's cell, in viewport coordinates.
        const QPoint at = view->visualRect(list.Model().index(list.Model().RowOf(b), 0)).center();
        QTest::mousePress(view->viewport(), Qt::RightButton, {}, at);
        QTest::mouseRelease(view->viewport(), Qt::RightButton, {}, at);
        QCOMPARE(list.SelectedPaths(), QStringList{b});
        // QTest sends only the mouse events, so the context-menu event that a real right click
        // brings is sent by hand.
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at,
                                    view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &menuEvent);
        QTRY_VERIFY(list.ContextMenu()->isVisible());
        QStringList items;
        for (QAction* item : list.ContextMenu()->actions())
            if (!item->isSeparator()) items << item->text() + (item->isEnabled() ? "" : " (off)");
        QCOMPARE(items, QStringList({"&Open", "&Rename", "Move to &Trash", "P&roperties"}));
        list.ContextMenu()->hide();
    }

    void browseToSelectsTheFileAndReportSorts() {
        QTemporaryDir dir;
        WriteBytes(dir.filePath(QStringLiteral("big.png")), QByteArray(5000, 'x'));
        WriteBytes(dir.filePath(QStringLiteral("small.png")), "x");
        WriteBytes(dir.filePath(QStringLiteral("mid.jpg")), QByteArray(3000, 'x'));
        TAlbumList list(nullptr, 1);
        list.BrowseTo(dir.filePath(QStringLiteral("small.png"))); // inactive: remembered
        QCOMPARE(list.Model().rowCount(), 0);
        list.SetActive(true);
        // Activation lists the folder and selects the remembered file.
        QCOMPARE(list.FirstSelectedPath(), dir.filePath(QStringLiteral("small.png")));
        list.SetViewStyle(3);
        QCOMPARE(list.CurrentView(), static_cast<QAbstractItemView*>(list.ReportView()));
        // Descending by size gives big (5000 bytes), mid (3000) and small (1), so small.png lands
        // on row 2.
        list.ReportView()->sortByColumn(TAlbumModel::ColSize, Qt::DescendingOrder);
        QCOMPARE(list.Model().Item(0).Name, QStringLiteral("big.png"));
        QCOMPARE(list.Model().Item(2).Name, QStringLiteral("small.png"));
        // The selection follows the file to its new row.
        QCOMPARE(list.FirstSelectedPath(), dir.filePath(QStringLiteral("small.png")));
        // A 5000-byte file is expected to read "5 KB" in the size column.
        QCOMPARE(list.Model()
                     .data(list.Model().index(0, TAlbumModel::ColSize), Qt::DisplayRole)
                     .toString(),
                 QStringLiteral("5 KB"));
    }

    void nameSortIsNaturalAsTheViewersOrder() {
        // Names with numbers sort by value, letter case aside, in both directions;
        // the type column falls back to the same order among files of one type.
        QTemporaryDir dir;
        for (const char* name : {"img10.png", "IMG2.png", "img1.png", "Img100.png", "img9.png"})
            WriteBytes(dir.filePath(QString::fromLatin1(name)), "x");
        TAlbumList list(nullptr, 1);
        list.BrowseTo(dir.filePath(QStringLiteral("img1.png")));
        list.SetActive(true);
        // Natural order: 1, 2, 9, 10, 100 by number, whatever the letter case of "img".
        const QStringList natural{"img1.png", "IMG2.png", "img9.png", "img10.png", "Img100.png"};
        const auto rows = [&list] {
            QStringList names;
            for (int row = 0; row < list.Model().rowCount(); ++row)
                names << list.Model().Item(row).Name;
            return names;
        };
        QCOMPARE(rows(), natural); // sorted by type at start: all PNG
        list.ReportView()->sortByColumn(TAlbumModel::ColName, Qt::AscendingOrder);
        QCOMPARE(rows(), natural);
        list.ReportView()->sortByColumn(TAlbumModel::ColName, Qt::DescendingOrder);
        QStringList reversed = natural;
        std::reverse(reversed.begin(), reversed.end());
        QCOMPARE(rows(), reversed);
    }

    // Two rows: the key held during the drop, and whether the file should end up moved.
    void treeDropCopiesAndShiftDropMoves_data() {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("moved");
        QTest::newRow("plain drop copies") << int(Qt::NoModifier) << false;
        QTest::newRow("Shift+drop moves") << int(Qt::ShiftModifier) << true;
    }
    void treeDropCopiesAndShiftDropMoves() {
        // File managers propose a move; the tree still copies unless Shift is held,
        // and answers with what it did, so the source keeps copied files.
        QFETCH(int, modifiers);
        QFETCH(bool, moved);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("target"));
        QVERIFY(QDir().mkpath(target));
        const QString file = dir.filePath(QStringLiteral("photo.png"));
        WriteBytes(file, "picture");
        TFolderTree tree;
        tree.resize(400, 600);
        tree.show();
        tree.SetActive(true);
        tree.BrowseTo(target);
        // The tree may reach the folder later, so this is polled; the next check waits until its
        // row has a place to drop on.
        QTRY_COMPARE(tree.CurrentFolder(), target);
        QTRY_VERIFY(!tree.visualRect(tree.currentIndex()).isEmpty());

        // DropFiles proposes a move by default, as a file manager does.
        const TDropResult dropped =
            DropFiles(tree.viewport(), tree.visualRect(tree.currentIndex()).center(), {file},
                      Qt::KeyboardModifiers(modifiers));
        QVERIFY(dropped.Accepted);
        // The action reported back is what the tree did, not what was proposed.
        QCOMPARE(dropped.Action, moved ? Qt::MoveAction : Qt::CopyAction);
        QVERIFY(QFile::exists(target + QStringLiteral("/photo.png")));
        QCOMPARE(QFile::exists(file), !moved);
    }

    void folderChangesOnDiskAreMergedIn() {
        QTemporaryDir dir;
        WriteBytes(dir.filePath(QStringLiteral("keep.png")), "x");
        WriteBytes(dir.filePath(QStringLiteral("gone.png")), "x");
        TAlbumList list(nullptr, 1);
        list.BrowseTo(dir.filePath(QStringLiteral("keep.png")));
        list.SetActive(true);
        QCOMPARE(list.SelectedCount(), 1);
        // Changed behind the list's back, with no refresh asked for.
        WriteBytes(dir.filePath(QStringLiteral("new.png")), "x");
        QFile::remove(dir.filePath(QStringLiteral("gone.png")));
        // Polled until the list merges the change.
        QTRY_COMPARE(Names(list.Model()), QStringList({"keep.png", "new.png"}));
        // The selection survives the merge.
        QCOMPARE(list.FirstSelectedPath(), dir.filePath(QStringLiteral("keep.png")));
    }

    void renameInPlaceAndItsFailures() {
        QTemporaryDir dir;
        WriteBytes(dir.filePath(QStringLiteral("a.png")), "a");
        WriteBytes(dir.filePath(QStringLiteral("b.png")), "b");
        TAlbumList list(nullptr, 1);
        QStringList told;
        // Tell collects the messages the list would show, one for each refused rename.
        list.Tell = [&](const QString& m) { told << m; };
        list.BrowseTo(dir.path());
        list.SetActive(true);
        TAlbumModel& model = list.Model();
        const QModelIndex a = model.index(model.RowOf(dir.filePath(QStringLiteral("a.png"))), 0);
        // setData on the name column renames the file on disk.
        QVERIFY(model.setData(a, QStringLiteral("renamed.png"), Qt::EditRole));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("renamed.png"))));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("a.png"))));
        // The row is looked up again, by the new path.
        const QModelIndex renamed =
            model.index(model.RowOf(dir.filePath(QStringLiteral("renamed.png"))), 0);
        // Refused in turn: an existing name, an empty one, a name leaving the folder and one
        // entering a subfolder.
        for (const char* bad : {"b.png", "", "../escape.png", "sub/x.png"})
            QVERIFY2(!model.setData(renamed, QString::fromLatin1(bad), Qt::EditRole), bad);
        QCOMPARE(told.size(), 4);
        QVERIFY(told.front().contains(QStringLiteral("already exists")));
        QCOMPARE(QFile(dir.filePath(QStringLiteral("b.png"))).size(), 1); // not overwritten
    }

    void dragsOutFileUrlsAndTrashesAfterAsking() {
        // The files live in the test home, whose trash is the desktop's for them.
        const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
        // XDG_DATA_HOME must be set and must exist, since the home trash is kept beneath it.
        QVERIFY(!dataHome.isEmpty() && QDir().mkpath(dataHome));
        QTemporaryDir dir(qEnvironmentVariable("HOME") + QStringLiteral("/album-XXXXXX"));
        QVERIFY(dir.isValid());
        WriteBytes(dir.filePath(QStringLiteral("one.png")), "1");
        WriteBytes(dir.filePath(QStringLiteral("two.png")), "2");
        TAlbumList list(nullptr, 1);
        list.BrowseTo(dir.path());
        list.SetActive(true);
        list.SelectAll();
        // The drag data for every selected cell is owned here and freed at the end.
        std::unique_ptr<QMimeData> mime(
            list.Model().mimeData(list.ListView()->selectionModel()->selectedIndexes()));
        QCOMPARE(mime->urls(),
                 QList<QUrl>({QUrl::fromLocalFile(dir.filePath(QStringLiteral("one.png"))),
                              QUrl::fromLocalFile(dir.filePath(QStringLiteral("two.png")))}));
        // Only copying is offered when files are dragged out.
        QCOMPARE(list.Model().supportedDragActions(), Qt::CopyAction);

        QStringList asked;
        // A refusing answer: the question is recorded and nothing is trashed.
        list.Ask = [&](const QString& q) {
            asked << q;
            return false;
        };
        list.TrashSelected();
        // The question counts the selected files.
        QCOMPARE(asked, QStringList({"Move these 2 files to the trash?"}));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("one.png"))));

        list.Ask = [](const QString&) { return true; };
        // Browsing to one.png selects only it, so only one file is trashed.
        list.BrowseTo(dir.filePath(QStringLiteral("one.png")));
        list.TrashSelected();
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("one.png"))));
        QCOMPARE(Names(list.Model()), QStringList({"two.png"}));
        // Leave the test home's trash empty.
        const QString trash =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
            QStringLiteral("/Trash");
        // The home trash keeps the file under files and its description under info; only entries
        // whose names start with "one" are removed.
        for (const char* part : {"/files", "/info"})
            for (const QFileInfo& f : QDir(trash + QLatin1String(part)).entryInfoList(QDir::Files))
                if (f.fileName().startsWith(QLatin1String("one"))) QFile::remove(f.filePath());
    }

    void propertiesNameTheFileItsSizeAndDimensions() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("photo.png"));
        WriteBytes(path, QByteArray(2048, 'x'));
        // Owner read-write and group read, which shows as rw-r-----.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        const TFilePropertiesDialog dialog(path, QStringLiteral("PNG image"), QSize(640, 480));
        QCOMPARE(dialog.Value(QStringLiteral("Name:")), QStringLiteral("photo.png"));
        QCOMPARE(dialog.Value(QStringLiteral("Folder:")), dir.path());
        QCOMPARE(dialog.Value(QStringLiteral("Type:")), QStringLiteral("PNG image"));
        // The byte count uses the locale's digit grouping, and the size text may say more around
        // it.
        QVERIFY(dialog.Value(QStringLiteral("Size:"))
                    .contains(QLocale().toString(2048) + QStringLiteral(" bytes")));
        QCOMPARE(dialog.Value(QStringLiteral("Dimensions:")), QStringLiteral("640 x 480"));
        QVERIFY(
            dialog.Value(QStringLiteral("Permissions:")).startsWith(QStringLiteral("rw-r-----")));
        // An invalid size leaves the dimensions empty.
        const TFilePropertiesDialog unknown(path, QStringLiteral("PNG image"), QSize());
        QCOMPARE(unknown.Value(QStringLiteral("Dimensions:")), QString());
    }

    void visibleThumbnailsFirstAndScrollingDropsTheRest() {
        QTemporaryDir dir;
        // 80 JPEGs named p00 to p79, so name order matches number order; each is 200 x 150 in a
        // slightly different colour.
        for (int i = 0; i < 80; ++i)
            WriteJpeg(dir.filePath(QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0'))),
                      TBitmap32(200, 150, Color32(unsigned(i * 3), 100, 50)));
        TAlbumList list(nullptr, 1);
        list.resize(400, 300);
        list.SetThumbnailSize(60, 60);
        list.BrowseTo(dir.path());
        list.SetActive(true);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        const QSize box = list.ThumbnailSize();
        // A thumbnail is looked up by the row's key at the list's box size.
        const auto known = [&](int row) {
            return list.Thumbnails().Known(list.Model().KeyOf(row, box.width(), box.height()));
        };
        QList<int> visible = list.VisibleRows();
        // Only part of the 80 rows fits in the 400 x 300 list.
        QVERIFY(!visible.isEmpty() && visible.size() < 30);
        // Polled until the queue is empty and the last visible row is done.
        QTRY_VERIFY(list.Thumbnails().Pending() == 0 && known(visible.back()));
        for (int row : visible)
            QVERIFY(known(row));
        QVERIFY(!known(79)); // far below the view: never asked for
        // Scrolling brings row 79 into view, and so into the queue.
        list.ListView()->scrollToBottom();
        QTRY_VERIFY(known(79));
        QTRY_COMPARE(list.Thumbnails().Pending(), 0);
        const auto made =
            list.Thumbnails().Lookup(list.Model().KeyOf(79, box.width(), box.height()));
        QCOMPARE(made.State, TAlbumThumbnails::TState::Ready);
        // 200 x 150 fitted into a 60 x 60 box is 60 wide and 150 x 60 / 200 = 45 high.
        QCOMPARE(made.Image.size(), QSize(60, 45));
        // The source's own width is kept with the thumbnail.
        QCOMPARE(made.SourceWidth, 200);
    }

    void bigFolderIsListedByTypeThenNaturalNameAndFindsRows() {
        // Created in a shuffled order, so that the folder's own order is not the answer.
        QTemporaryDir dir;
        constexpr int kJpegs = 20000, kPngs = 20;
        std::vector<QString> names;
        for (int i = 1; i <= kJpegs; ++i)
            names.push_back(QStringLiteral("img%1.jpg").arg(i));
        for (int i = 1; i <= kPngs; ++i)
            names.push_back(QStringLiteral("a%1.png").arg(i));
        // A fixed seed gives the same shuffle on every run.
        std::shuffle(names.begin(), names.end(), std::mt19937(19));
        for (const QString& name : names)
            std::ofstream(QFile::encodeName(dir.filePath(name)).toStdString());

        TAlbumModel model;
        model.SetFolder(dir.path(), QStringLiteral("*.*"));
        QCOMPARE(model.rowCount(), kJpegs + kPngs);
        // By type first ("JPEG image" before "PNG image"), then numbers by value.
        for (int row = 0; row < kJpegs; ++row)
            QCOMPARE(model.Item(row).Name, QStringLiteral("img%1.jpg").arg(row + 1));
        for (int k = 0; k < kPngs; ++k)
            QCOMPARE(model.Item(kJpegs + k).Name, QStringLiteral("a%1.png").arg(k + 1));
        // Names run from img1, so img12345 is on row 12344.
        QCOMPARE(model.RowOf(dir.filePath(QStringLiteral("img12345.jpg"))), 12344);
        QCOMPARE(model.RowOf(dir.filePath(QStringLiteral("a7.png"))), kJpegs + 6);
        // A file that is not there gives -1.
        QCOMPARE(model.RowOf(dir.filePath(QStringLiteral("img0.jpg"))), -1);

        model.sort(TAlbumModel::ColName, Qt::DescendingOrder);
        QCOMPARE(model.Item(0).Name, QStringLiteral("img20000.jpg"));
        QCOMPARE(model.Item(kJpegs - 1).Name, QStringLiteral("img1.jpg"));
        QCOMPARE(model.Item(kJpegs + kPngs - 1).Name, QStringLiteral("a1.png"));
        // Descending puts imgN on row 20000 - N, so img12345 is on row 20000 - 12345 = 7655.
        QCOMPARE(model.RowOf(dir.filePath(QStringLiteral("img12345.jpg"))), kJpegs - 12345);

        // A file that goes and one that comes are merged at their places.
        QVERIFY(QFile::remove(dir.filePath(QStringLiteral("img20000.jpg"))));
        // In natural order, img15000b sorts right after img15000.
        std::ofstream(
            QFile::encodeName(dir.filePath(QStringLiteral("img15000b.jpg"))).toStdString());
        // Refresh rereads the folder; the count stays at 20020, with one file gone and one new.
        model.Refresh();
        QCOMPARE(model.rowCount(), kJpegs + kPngs);
        QCOMPARE(model.Item(0).Name, QStringLiteral("img19999.jpg"));
        // img19999 now heads the descending list, so imgN sits on row 19999 - N for N above 15000.
        // img15000b comes just before img15000 and takes row 19999 - 15000 = 4999.
        QCOMPARE(model.RowOf(dir.filePath(QStringLiteral("img15000b.jpg"))), 19999 - 15000);
        QCOMPARE(model.RowOf(dir.filePath(QStringLiteral("img20000.jpg"))), -1);
    }

    void bigFolderThumbnailsComeVisibleFirstAndFollowTheScroll() {
        QTemporaryDir dir;
        const QString picture = dir.filePath(QStringLiteral("source.jpg"));
        // One 80 x 60 JPEG; the 20000 entries are hard links to it, so the folder fills without
        // writing 20000 files' data.
        WriteJpeg(picture, TBitmap32(80, 60, 0xFF336699));
        constexpr int kFiles = 20000;
        for (int i = 0; i < kFiles; ++i)
            std::filesystem::create_hard_link(
                QFile::encodeName(picture).toStdString(),
                QFile::encodeName(
                    dir.filePath(QStringLiteral("p%1.jpg").arg(i, 5, 10, QLatin1Char('0'))))
                    .toStdString());
        TAlbumList list(nullptr, 1);
        QStringList made; // in the order the thumbnails were made
        connect(&list.Thumbnails(), &TAlbumThumbnails::thumbnailReady, &list,
                [&](const QString& path) { made << path; });
        list.resize(400, 300);
        list.SetThumbnailSize(60, 60);
        list.BrowseTo(dir.path());
        list.SetActive(true);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // The 20000 links plus source.jpg, which sorts after every p name.
        QCOMPARE(list.Model().rowCount(), kFiles + 1);
        const QSize box = list.ThumbnailSize();
        const auto known = [&](int row) {
            return list.Thumbnails().Known(list.Model().KeyOf(row, box.width(), box.height()));
        };
        // Every row whose cell meets the viewport, the slow way.
        const auto inView = [&] {
            QList<int> rows;
            const QRect viewport = list.ListView()->viewport()->rect();
            for (int row = 0; row < list.Model().rowCount(); ++row)
                if (list.ListView()->visualRect(list.Model().index(row, 0)).intersects(viewport))
                    rows << row;
            return rows;
        };
        // How many thumbnails of other rows were made, from `from` on, before the
        // last of `rows`.
        const auto othersBefore = [&](qsizetype from, const QList<int>& rows) {
            QSet<QString> waiting;
            for (int row : rows)
                waiting.insert(list.Model().Item(row).Path);
            const QSet<QString> wanted = waiting;
            int others = 0;
            // A wanted row's thumbnail seen again after it was struck off does not count as
            // another row's, and counting stops once every wanted row has come.
            for (qsizetype i = from; i < made.size() && !waiting.isEmpty(); ++i)
                if (!waiting.remove(made[i]) && !wanted.contains(made[i])) ++others;
            return others;
        };

        QList<int> visible = list.VisibleRows();
        // VisibleRows must agree exactly with the brute-force scan.
        QCOMPARE(visible, inView());
        QVERIFY(!visible.isEmpty() && visible.size() < 40);
        QTRY_VERIFY(std::all_of(visible.begin(), visible.end(), known));
        // At most the one job the worker had started for an earlier layout.
        QVERIFY(othersBefore(0, visible) <= 1);
        QTRY_COMPARE(list.Thumbnails().Pending(), 0);
        // Row 5000 is far below the first screen, so its thumbnail must not have been made.
        QVERIFY(!known(5000));

        // Jumps straight to row 12000, placed at the top of the view.
        list.ListView()->scrollTo(list.Model().index(12000, 0), QAbstractItemView::PositionAtTop);
        // Only thumbnails made after the jump count for this screen.
        const qsizetype mark = made.size();
        visible = list.VisibleRows();
        QCOMPARE(visible, inView());
        QVERIFY(visible.contains(12000));
        QTRY_VERIFY(std::all_of(visible.begin(), visible.end(), known));
        // After the jump, no row outside the view is made ahead of the visible ones.
        QCOMPARE(othersBefore(mark, visible), 0);
        QVERIFY(!known(5000)); // passed over, never asked for
        // The last row, beyond the view, is not made either.
        QVERIFY(!known(kFiles - 1));
        // A line of cells cut by the top edge is still in view.
        QScrollBar* bar = list.ListView()->verticalScrollBar();
        // Half a thumbnail box down, so the top line of cells is only partly visible.
        bar->setValue(bar->value() + box.height() / 2);
        QCOMPARE(list.VisibleRows(), inView());

        // Columns flow top to bottom in the list style: the search runs across.
        list.SetViewStyle(2);
        list.ListView()->scrollTo(list.Model().index(15000, 0));
        // Events run first, so the new style's layout is in place when the rows are read.
        QApplication::processEvents();
        visible = list.VisibleRows();
        QVERIFY(visible.contains(15000));
        QCOMPARE(visible, inView());
    }

    void failedThumbnailsAreMarked() {
        QTemporaryDir dir;
        // A .png name with text inside, so decoding fails.
        WriteBytes(dir.filePath(QStringLiteral("broken.png")), "not a png");
        TAlbumList list(nullptr, 1);
        list.resize(400, 300);
        list.BrowseTo(dir.path());
        list.SetActive(true);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // The only row, keyed at a 130 x 130 box.
        const TThumbnailKey key = list.Model().KeyOf(0, 130, 130);
        QTRY_VERIFY(list.Thumbnails().Known(key));
        // A failed file is known to the cache in the Failed state rather than left pending.
        QCOMPARE(list.Thumbnails().Lookup(key).State, TAlbumThumbnails::TState::Failed);
    }

    void framedBorderIsPaintedOnTheListBackground() {
        QTemporaryDir dir;
        // A 130 x 65 solid red picture, saved as a real PNG.
        WritePng(dir.filePath(QStringLiteral("red.png")), TBitmap32(130, 65, 0xFFFF0000));
        TAlbumList list(nullptr, 1);
        list.resize(400, 300);
        list.BrowseTo(dir.path());
        list.SetActive(true);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // Painting is checked only once the thumbnail exists.
        QTRY_VERIFY(list.Thumbnails().Known(list.Model().KeyOf(0, 130, 130)));
        QListView* view = list.ListView();
        // Focus is cleared before grabbing, so the painted cell is the unfocused one.
        view->clearFocus();
        auto* delegate = static_cast<TAlbumDelegate*>(view->itemDelegate());
        const QRect cell = view->visualRect(list.Model().index(0, 0));
        // Every expected point below is an offset from this top-left corner of the picture
        // rectangle.
        const QPoint o = delegate->PictureRect(cell, QSize(130, 65)).topLeft();
        const QImage framed = view->viewport()->grab().toImage();
        // Light steel blue tones: r6 = 32, g6 = 34, b6 = 37.
        const struct {
            QPoint At;
            TColor32 Expected;
            const char* What;
        } pixels[] = {
            {{0, 0}, kThumbnailCream, "cream corner"},
            {{60, 0}, kThumbnailCream, "cream top"},
            {{0, 40}, kThumbnailCream, "cream left"},
            {{60, 30}, 0xFFFF0000, "picture"},
            {{122, 30}, Color32(131, 139, 152), "shadow times 4.1"},
            {{124, 30}, Color32(160, 170, 185), "shadow times 5"},
            {{126, 30}, Color32(192, 204, 222), "shadow times 6"},
            {{127, 30}, kAlbumBackground, "beyond the shadow"},
            {{60, 57}, Color32(131, 139, 152), "bottom shadow"},
            {{60, 62}, kAlbumBackground, "below the shadow"},
        };
        // A mismatch names the point and prints the colour found as eight hex digits.
        for (const auto& p : pixels)
            QVERIFY2(At(framed, o + p.At) == p.Expected,
                     qPrintable(QStringLiteral("%1: %2")
                                    .arg(QLatin1String(p.What))
                                    .arg(At(framed, o + p.At), 8, 16)));

        // With details on: the plain picture with a raised border, no cream.
        list.SetDetails(true);
        // The cell and the picture rectangle are measured again after the change.
        const QRect cell2 = view->visualRect(list.Model().index(0, 0));
        const QPoint o2 = delegate->PictureRect(cell2, QSize(130, 65)).topLeft();
        const QImage raised = view->viewport()->grab().toImage();
        // Both corners of the 130 x 65 rectangle are red, so the picture fills it with nothing
        // drawn over it.
        QCOMPARE(At(raised, o2), TColor32(0xFFFF0000));
        QCOMPARE(At(raised, o2 + QPoint(129, 64)), TColor32(0xFFFF0000));
        QVERIFY(At(raised, o2 - QPoint(1, 1)) != kAlbumBackground); // the border
    }
};

// Builds the main function, which creates the application object and runs every private slot above
// as a test.
QTEST_MAIN(AlbumListTest)
#include "AlbumListTest.moc"
