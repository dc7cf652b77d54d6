// The favorites: the menu of a real main window built from the favorites file, adding
// from the album, and the favorites dialog with its preview, retitling, import, OK
// and Cancel.

#include "features/lists/FavoritesDialog.h"
#include "features/lists/FavoritesMenu.h"

#include "app/album/AlbumList.h"
#include "app/album/AlbumPage.h"
#include "ui/app/window/WindowFixture.h"
#include "ui/features/lists/ListTestFiles.h"
#include "ui/features/lists/ModalScript.h"
#include "widgets/PreviewImage.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

using namespace vz;
using namespace vz::test;

namespace {

// The favorites list sits under the fixture's home, so each test starts from its own file.
QString DataFile(const TWindowFixture& f) {
    return f.home.path() + "/data/VistelloZavo/favorites.dat";
}

void WriteList(const QString& path, const QList<QPair<QString, QString>>& entries) {
    // The parent folder is created first, so SaveToFile can write into a fresh home.
    QDir().mkpath(QFileInfo(path).path());
    TListFile list;
    for (const auto& [title, value] : entries)
        list.Add(title.toStdString(), value.toStdString());
    list.SaveToFile(path.toStdString());
}

QStringList MenuTexts(const QMenu* menu) {
    QStringList texts;
    for (const QAction* item : menu->actions())
        texts << (item->isSeparator() ? QStringLiteral("-") : item->text());
    return texts;
}

} // namespace

class FavoritesDialogTest : public QObject {
    Q_OBJECT
private slots:
    void menuListsTitlesSortedAndAsStored() {
        TWindowFixture f;
        // Stored unsorted, with "beta" and "Beta" as a case-only tie pointing at different files.
        WriteList(DataFile(f), {{"zeta", f.Picture("a.png")},
                                {"Alpha & Omega", f.Picture("B.png")},
                                {"beta", f.Picture("c.png")},
                                {"Beta", f.Picture("a.png")}});
        TFavoritesMenu* favorites = InstallFavorites(*f.window, *f.document);
        QVERIFY(favorites);
        QVERIFY(f.window->Item(TMenuCommand::AddFavorite)->isEnabled());
        QVERIFY(f.window->Item(TMenuCommand::ManageFavorites)->isEnabled());
        // The menu sorts titles case-insensitively, keeps stored order for ties, and doubles "&"
        // so it shows literally instead of marking a mnemonic.
        QCOMPARE(MenuTexts(favorites->FavoritesMenu),
                 QStringList(
                     {"&Add", "&Manage Favorites", "-", "Alpha && Omega", "beta", "Beta", "zeta"}));

        // Choosing a title with "&" opens its own file in the View page.
        f.window->ShowAlbumPage();
        // Item 0 is "Alpha & Omega", which points at B.png.
        favorites->Items().at(0)->trigger();
        QCOMPARE(f.document->FileName, f.Picture("B.png"));
        QCOMPARE(f.document->Bitmap.Width(), 20);
        QCOMPARE(Control<QStackedWidget>(*f.window, "Pages").currentIndex(), 0);
        // Item 2 is "Beta", the later of the tie, so it must open a.png and not c.png.
        favorites->Items().at(2)->trigger();
        QCOMPARE(f.document->FileName, f.Picture("a.png"));
    }

    void favoriteOpensBeforeItsFolderIsListed() {
        TWindowFixture f;
        const QString other = f.home.path() + "/other/";
        QDir().mkpath(other);
        for (const char* name : {"x1.png", "x2.png", "x3.png"})
            WritePicture(other + name, 8, 6, qRgb(0, 0, 9));
        WriteList(DataFile(f), {{"second", other + "x2.png"}});
        TFavoritesMenu* favorites = InstallFavorites(*f.window, *f.document);
        QVERIFY(favorites);
        favorites->Items().at(0)->trigger();
        // Shown at once; the folder, however large, is listed off the interface thread.
        QCOMPARE(f.document->FileName, other + "x2.png");
        QCOMPARE(f.document->Bitmap.Width(), 8);
        // Right after the trigger the picture is shown but the folder list is not ready yet;
        // QTRY_VERIFY waits for it.
        QVERIFY(!f.document->FileList.Listed());
        QCOMPARE(f.document->FileList.Folder, other);
        QTRY_VERIFY(f.document->FileList.Listed());
        QCOMPARE(f.document->FileList.Files,
                 (QStringList{other + "x1.png", other + "x2.png", other + "x3.png"}));
        // Next image works only from the finished listing: x2 is followed by x3.
        f.Frame().RunAction(acNextImage);
        QVERIFY(QTest::qWaitFor([&] { return f.document->FileName == other + "x3.png"; }));
    }

    void favoriteWithUnsavedEditsAsksFirst() {
        TWindowFixture f;
        WriteList(DataFile(f), {{"green", f.Picture("B.png")}});
        TFavoritesMenu* favorites = InstallFavorites(*f.window, *f.document);
        QVERIFY(favorites);
        // Gives the current a.png unsaved edits, so opening a favorite asks first.
        f.document->AcceptImage(TBitmap32(40, 30, 0xFF0000FF));
        struct Step {
            QMessageBox::StandardButton Answer;
            const char* Shown;
            bool Written;
        };
        // Cancel comes first, so the edits are still unsaved when the second step answers Save.
        for (const Step& step :
             {Step{QMessageBox::Cancel, "a.png", false}, Step{QMessageBox::Save, "B.png", true}}) {
            QStringList asked;
            TModalScript script;
            script.Then<QMessageBox>([&](QMessageBox* box) {
                asked << box->text();
                box->button(step.Answer)->click();
            });
            favorites->Items().at(0)->trigger();
            QVERIFY(script.Finished());
            QCOMPARE(asked, QStringList{"Save changes to a.png?"});
            QCOMPARE(f.document->FileName, f.Picture(step.Shown));
            // The pixel check tells whether the edited bitmap was saved over a.png.
            QCOMPARE(QImage(f.Picture("a.png")).pixel(0, 0) == qRgb(0, 0, 255), step.Written);
        }
    }

    void missingFileIsCreatedEmpty() {
        TWindowFixture f;
        QVERIFY(!QFile::exists(DataFile(f)));
        TFavoritesMenu* favorites = InstallFavorites(*f.window, *f.document);
        // Installing creates the missing file, and it is empty.
        QVERIFY(QFile::exists(DataFile(f)));
        QCOMPARE(ReadBytes(DataFile(f)), QByteArray());
        QCOMPARE(MenuTexts(favorites->FavoritesMenu),
                 QStringList({"&Add", "&Manage Favorites", "-"}));
    }

    void addTakesTheAlbumSelectionOrTheCurrentFile() {
        TWindowFixture f;
        TFavoritesMenu* favorites = InstallFavorites(*f.window, *f.document);
        TMainWindow& w = *f.window;

        // One selected file: the current file is added.
        w.ShowAlbumPage();
        // With one file selected, Add stores the current file, with its path as title.
        QCOMPARE(w.AlbumPage().Album->SelectedCount(), 1);
        w.Item(TMenuCommand::AddFavorite)->trigger();
        const QString a = f.Picture("a.png");
        TListFile stored;
        stored.LoadFromFile(DataFile(f).toStdString());
        QCOMPARE(Entries(stored), QStringList({a + "=" + a}));

        // Three selected: each of them, in the album's order; "a.png" keeps its place.
        w.AlbumPage().Album->SelectAllAlbum(true);
        const QStringList selected = w.AlbumPage().Album->SelectedPaths();
        QCOMPARE(selected.size(), 3);
        // The already-stored a.png is not added twice; the other selected files follow in album
        // order.
        w.Item(TMenuCommand::AddFavorite)->trigger();
        stored.LoadFromFile(DataFile(f).toStdString());
        QStringList expected{a + "=" + a};
        for (const QString& path : selected)
            if (path != a) expected << path + "=" + path;
        QCOMPARE(Entries(stored), expected);
        QStringList sorted = selected;
        sorted.sort(Qt::CaseInsensitive);
        // The menu lists the stored paths sorted case-insensitively.
        QCOMPARE(MenuTexts(favorites->FavoritesMenu),
                 QStringList({"&Add", "&Manage Favorites", "-"}) + sorted);
    }

    void importThenCancelLeavesTheFileAndOkWritesIt() {
        TWindowFixture f;
        const QString a = f.Picture("a.png"), b = f.Picture("B.png"), c = f.Picture("c.png");
        WriteList(DataFile(f), {{"old", a}});
        const QByteArray original = ReadBytes(DataFile(f));
        const QString fav = f.home.path() + "/other.fav";
        WriteList(fav, {{"zulu", b}, {"Mike", c}, {"alpha", a}});
        TFavoritesMenu* favorites = InstallFavorites(*f.window, *f.document);

        // Cancel first, then OK, so the Cancel round proves the file is untouched.
        for (const bool confirm : {false, true}) {
            QStringList shown;
            QString filter;
            TModalScript script;
            script
                .Then<TFavoritesDialog>(
                    [](TFavoritesDialog* dialog) { dialog->ImportButton()->click(); })
                .Then<QFileDialog>([&](QFileDialog* dialog) {
                    filter = dialog->nameFilters().join(";");
                    PickFiles(dialog, f.home.path(), {"other.fav"});
                })
                .Then<TFavoritesDialog>([&](TFavoritesDialog* dialog) {
                    shown = dialog->ListBox()->Lines();
                    (confirm ? dialog->OkButton() : dialog->CancelButton())->click();
                });
            f.window->Item(TMenuCommand::ManageFavorites)->trigger();
            QVERIFY(script.Finished());
            QCOMPARE(filter, QStringLiteral("Favorites (*.fav)"));
            // The dialog shows the imported titles sorted case-insensitively.
            QCOMPARE(shown, QStringList({"alpha", "Mike", "zulu"}));
            if (!confirm) {
                QCOMPARE(ReadBytes(DataFile(f)), original);
                QCOMPARE(MenuTexts(favorites->FavoritesMenu).mid(3), QStringList{"old"});
            } else {
                // OK replaces the whole list with the imported one, so the bytes equal the .fav
                // file.
                QCOMPARE(ReadBytes(DataFile(f)), ReadBytes(fav));
                // mid(3) skips Add, Manage and the separator.
                QCOMPARE(MenuTexts(favorites->FavoritesMenu).mid(3),
                         QStringList({"alpha", "Mike", "zulu"}));
            }
        }
    }

    void retitledFavoriteOpensItsPath() {
        TWindowFixture f;
        const QString a = f.Picture("a.png"), b = f.Picture("B.png");
        WriteList(DataFile(f), {{a, a}, {b, b}});
        TFavoritesMenu* favorites = InstallFavorites(*f.window, *f.document);
        TModalScript script;
        script
            .Then<TFavoritesDialog>([](TFavoritesDialog* dialog) {
                dialog->ListBox()->SelectLine(1); // B.png, sorted after a.png
                dialog->RenameButton()->click();
            })
            .Then<QInputDialog>([](QInputDialog* box) { Answer(box, QString()); })
            .Then<TFavoritesDialog>(
                [](TFavoritesDialog* dialog) { dialog->RenameButton()->click(); })
            .Then<QInputDialog>([](QInputDialog* box) { Answer(box, "&Green"); })
            .Then<TFavoritesDialog>([](TFavoritesDialog* dialog) { dialog->OkButton()->click(); });
        f.window->Item(TMenuCommand::ManageFavorites)->trigger();
        QVERIFY(script.Finished());
        TListFile stored;
        stored.LoadFromFile(DataFile(f).toStdString());
        // Stored order stays a then b; only b's title changed.
        QCOMPARE(Entries(stored), QStringList({a + "=" + a, "&Green=" + b}));
        // In the menu, "&" is doubled and "&&Green" sorts before the path of a.
        QCOMPARE(MenuTexts(favorites->FavoritesMenu).mid(3), QStringList({"&&Green", a}));
        favorites->Items().at(0)->trigger();
        QCOMPARE(f.document->FileName, b);
    }

    void previewTellsWhyItCannotShowAFavorite() {
        QTemporaryDir dir;
        const QString good = WriteImage(dir.filePath("good.png"), qRgb(0, 0, 255));
        const QString missing = dir.filePath("gone.jpg");
        const QString text = WriteBytes(dir.filePath("notes.txt"), "text");
        const QString file = dir.filePath("favorites.dat");
        // Sorted: "1 good", "2 gone", "3 text".
        WriteList(file, {{"3 text", text}, {"2 gone", missing}, {"1 good", good}});
        const QByteArray original = ReadBytes(file);
        TFavoritesDialog dialog(file);
        // The dialog opens previewing the first sorted entry.
        QCOMPARE(dialog.windowTitle(), "Manage Favorites - [" + good + "]");
        QCOMPARE(dialog.Preview()->Bitmap().Pixel(0, 0), TColor32(0xFF0000FF));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const struct {
            int line;
            QString message;
        } cases[] = {
            {1, "File \"" + missing + "\" not exist!"},
            {2, "Not supported exstension!"},
        };
        for (const auto& x : cases) {
            QString told;
            TModalScript script;
            script.Then<QMessageBox>([&](QMessageBox* box) {
                told = box->text();
                box->accept();
            });
            // A failed preview shows its message and keeps the earlier title and picture.
            ClickLine(dialog.ListBox(), x.line);
            QVERIFY(script.Finished());
            QCOMPARE(told, x.message);
            QCOMPARE(dialog.windowTitle(), "Manage Favorites - [" + good + "]");
            QCOMPARE(dialog.Preview()->Bitmap().Pixel(0, 0), TColor32(0xFF0000FF));
        }
        // Removing and clearing stay in the dialog until OK.
        dialog.ListBox()->SelectLine(0);
        dialog.RemoveButton()->click();
        QCOMPARE(dialog.ListBox()->Lines(), QStringList({"2 gone", "3 text"}));
        dialog.ClearButton()->click();
        QCOMPARE(dialog.ListBox()->count(), 0);
        // Removing and Clear changed only the dialog, so Cancel leaves the file's bytes.
        dialog.CancelButton()->click();
        QCOMPARE(ReadBytes(file), original);
    }

    void fileErrorsNeverLoseTheListOrTheFile() {
        QTemporaryDir dir;
        const QString good = WriteImage(dir.filePath("good.png"), qRgb(0, 0, 255));

        // Writing fails: the error is shown and the dialog stays open with its list.
        const QString folder = dir.filePath("gone");
        QDir().mkpath(folder);
        WriteList(folder + "/favorites.dat", {{"good", good}});
        TFavoritesDialog dialog(folder + "/favorites.dat");
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The folder vanishes after the dialog has loaded, so only the save on OK fails.
        QVERIFY(QDir(folder).removeRecursively());
        QString told;
        TModalScript script;
        script.Then<QMessageBox>([&](QMessageBox* box) {
            told = box->text();
            box->accept();
        });
        dialog.OkButton()->click();
        QVERIFY(script.Finished());
        QVERIFY2(told.contains("favorites.dat"), qPrintable(told));
        // After the failed save the dialog stays open, not accepted, with its list intact.
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(dialog.ListBox()->Lines(), QStringList{"good"});

        // A favorites file that cannot be read is reported and cannot be written over.
        const QString unreadable = dir.filePath("folder.dat");
        // A folder where the list file should be cannot be read. The report appears during
        // construction, so the script is armed before it.
        QDir().mkpath(unreadable);
        TModalScript report;
        report.Then<QMessageBox>([](QMessageBox* box) { box->accept(); });
        TFavoritesDialog blocked(unreadable);
        QVERIFY(report.Finished());
        // OK is disabled, so the folder can never be written over.
        QVERIFY(!blocked.OkButton()->isEnabled());
        QVERIFY(QFileInfo(unreadable).isDir());
    }
};

QTEST_MAIN(FavoritesDialogTest)
#include "FavoritesDialogTest.moc"
