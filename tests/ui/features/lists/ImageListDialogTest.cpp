// The image list dialog, driven through its controls: the list it starts with, the
// preview and its messages, adding, retitling, moving, and .ilst files.

#include "features/lists/ImageListDialog.h"

#include "ui/features/lists/ListTestFiles.h"
#include "ui/features/lists/ModalScript.h"
#include "widgets/PreviewImage.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

using namespace vz;
using namespace vz::test;

class ImageListDialogTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Three pictures, written once in initTestCase and shared by every test, each with its own
    // colour so previews can be told apart.
    QString a, b, c;

    QString Path(const QString& name) const { return dir.filePath(name); }

private slots:
    void initTestCase() {
        a = WriteImage(Path("a.png"), qRgb(255, 0, 0));
        b = WriteImage(Path("b.png"), qRgb(0, 255, 0));
        c = WriteImage(Path("c.png"), qRgb(0, 0, 255));
    }

    void initialListIsTheAlbumSelectionOrTheCurrentFile() {
        struct Case {
            QStringList selection;
            QString current;
            QStringList expected;
        } cases[] = {
            {{a, b, c}, a, {a, b, c}}, {{c, a}, b, {c, a}}, {{b}, a, {a}}, {{}, a, {a}},
            {{b}, QString(), {}},
        };
        for (const Case& x : cases)
            QCOMPARE(InitialImageList(x.selection, x.current), x.expected);
    }

    void opensOnTheFirstEntryWithItsPreview() {
        TImageListDialog form({b, a});
        QCOMPARE(form.ListBox()->Lines(), QStringList({b, a}));
        // The first line is selected and previewed on open.
        QCOMPARE(form.ListBox()->SelectedLine(), 0);
        QCOMPARE(form.windowTitle(), "Select - [" + b + "]");
        // 24 is the width of the pictures written by WriteImage.
        QCOMPARE(form.Preview()->Bitmap().Width(), 24);
        QCOMPARE(form.Preview()->Bitmap().Pixel(0, 0), TColor32(0xFF00FF00));
        // Each entry starts with its path as both title and value.
        QCOMPARE(Entries(form.List()), QStringList({b + "=" + b, a + "=" + a}));
    }

    void previewTellsWhyItCannotShowAnEntry() {
        const QString missing = Path("gone.png");
        const QString text = WriteBytes(Path("notes.txt"), "not a picture");
        const QString broken = WriteBytes(Path("broken.png"), "\x89PNG\r\n\x1a\n cut");
        struct Case {
            QString path;
            QString message; // empty: the reader's own message, whatever it is
        } cases[] = {
            {missing, "File \"" + missing + "\" not exist!"},
            {text, "Not supported exstension!"},
            {broken, QString()},
        };
        for (const Case& x : cases) {
            QString told;
            TModalScript script;
            script.Then<QMessageBox>([&](QMessageBox* box) {
                told = box->text();
                box->accept();
            });
            // The form previews the first entry as it opens; a click on a line again.
            TImageListDialog form({x.path, a});
            QVERIFY(script.Finished());
            if (x.message.isEmpty())
                QVERIFY2(!told.isEmpty() && !told.contains("exstension"), qPrintable(told));
            else
                QCOMPARE(told, x.message);
            // When nothing could be shown, the title stays bare and the preview stays empty.
            QCOMPARE(form.windowTitle(), QStringLiteral("Select"));
            QVERIFY(form.Preview()->Bitmap().Empty());

            // A shown preview stays when the next entry cannot be shown.
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            ClickLine(form.ListBox(), 1);
            QCOMPARE(form.windowTitle(), "Select - [" + a + "]");
            TModalScript again;
            again.Then<QMessageBox>([&](QMessageBox* box) {
                told = box->text();
                box->accept();
            });
            told.clear();
            ClickLine(form.ListBox(), 0);
            QVERIFY(again.Finished());
            if (!x.message.isEmpty()) QCOMPARE(told, x.message);
            QCOMPARE(form.windowTitle(), "Select - [" + a + "]");
            // The failed entry leaves a.png's title and red preview in place.
            QCOMPARE(form.Preview()->Bitmap().Pixel(0, 0), TColor32(0xFFFF0000));
        }
    }

    void addAppendsThePickedFilesAndPreviewsTheLast() {
        TImageListDialog form({b});
        // Sets the folder the open dialog starts in.
        form.SetInitialFolder(dir.path());
        QString filter, folder;
        TModalScript script;
        script.Then<QFileDialog>([&](QFileDialog* dialog) {
            filter = dialog->nameFilters().join(";");
            folder = dialog->directory().absolutePath();
            PickFiles(dialog, dir.path(), {"c.png", "a.png"});
        });
        form.AddButton()->click();
        QVERIFY(script.Finished());
        QVERIFY2(filter.startsWith("All Files (") && filter.contains("*.png"), qPrintable(filter));
        QCOMPARE(folder, QDir(dir.path()).absolutePath());
        // Picked files are appended in pick order after the existing entry.
        QCOMPARE(Entries(form.List()), QStringList({b + "=" + b, c + "=" + c, a + "=" + a}));
        QCOMPARE(form.ListBox()->Lines(), QStringList({b, c, a}));
        // The last added file is selected and previewed.
        QCOMPARE(form.ListBox()->SelectedLine(), 2);
        QCOMPARE(form.windowTitle(), "Select - [" + a + "]");

        // Cancelling the open dialog changes nothing.
        TModalScript cancel;
        cancel.Then<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
        form.AddButton()->click();
        QVERIFY(cancel.Finished());
        QCOMPARE(form.ListBox()->count(), 3);
    }

    void retitlingMayEmptyTheTitleAndKeepsThePath() {
        TImageListDialog form({a, b, c});
        form.ListBox()->SelectLine(1);
        QString caption, prompt, start;
        TModalScript script;
        script.Then<QInputDialog>([&](QInputDialog* box) {
            caption = box->windowTitle();
            prompt = box->labelText();
            start = box->textValue();
            // An empty answer is accepted as a title.
            Answer(box, QString());
        });
        form.RenameButton()->click();
        QVERIFY(script.Finished());
        QCOMPARE(caption, QStringLiteral("Title:"));
        QCOMPARE(prompt, QStringLiteral("New item name"));
        QCOMPARE(start, b);
        QCOMPARE(form.ListBox()->Lines(), QStringList({a, QString(), c}));
        QCOMPARE(form.ListBox()->SelectedLine(), 1);
        // The path stays the value, so the entry reads "=" + b.
        QCOMPARE(Entries(form.List()), QStringList({a + "=" + a, "=" + b, c + "=" + c}));

        // Cancelling the box keeps the (empty) title; the entry still previews.
        TModalScript cancel;
        cancel.Then<QInputDialog>([](QInputDialog* box) { box->reject(); });
        form.RenameButton()->click();
        QVERIFY(cancel.Finished());
        QCOMPARE(Entries(form.List()), QStringList({a + "=" + a, "=" + b, c + "=" + c}));
        // Previews the selected line, which still works by path.
        form.SelectFile();
        QCOMPARE(form.windowTitle(), "Select - [" + b + "]");
    }

    void movesReachTheResultInTheirOrder() {
        TListFile result;
        // The stale entry shows the result is replaced, not appended to.
        result.Add("stale", "entry");
        TModalScript script;
        script.Then<TImageListDialog>([&](TImageListDialog* form) {
            form->ListBox()->SelectLine(2);
            form->MoveUpButton()->click(); // a c b
            form->MoveUpButton()->click(); // c a b
            form->MoveUpButton()->click(); // first stays first
            QCOMPARE(form->ListBox()->SelectedLine(), 0);
            form->ListBox()->SelectLine(2);
            form->MoveDownButton()->click(); // last stays last
            form->ListBox()->clearSelection();
            form->ListBox()->setCurrentRow(-1);
            form->MoveDownButton()->click(); // none selected: the first moves: a c b
            QCOMPARE(form->ListBox()->SelectedLine(), 1);
            form->OkButton()->click();
        });
        // Runs the form modally and returns true on OK.
        QVERIFY(SelectImages({a, b, c}, result, nullptr, dir.path()));
        QVERIFY(script.Finished());
        QCOMPARE(Entries(result), QStringList({a + "=" + a, c + "=" + c, b + "=" + b}));
    }

    void cancelGivesAnEmptyResult() {
        TListFile result;
        result.Add("stale", "entry");
        TModalScript script;
        script.Then<TImageListDialog>(
            [](TImageListDialog* form) { form->CancelButton()->click(); });
        // Cancel returns false and empties the result.
        QVERIFY(!SelectImages({a, b}, result));
        QVERIFY(script.Finished());
        QCOMPARE(result.Count(), 0);
    }

    void exportedListImportsBackTheSame() {
        TImageListDialog form({a, b, c});
        form.ListBox()->SelectLine(0);
        TModalScript retitle;
        retitle.Then<QInputDialog>([](QInputDialog* box) { Answer(box, "first & best"); });
        form.RenameButton()->click();
        QVERIFY(retitle.Finished());
        form.ListBox()->SelectLine(2);
        form.MoveUpButton()->click();
        const QStringList before = Entries(form.List());

        QString saveFilter, suffix;
        TModalScript save;
        save.Then<QFileDialog>([&](QFileDialog* dialog) {
            saveFilter = dialog->nameFilters().join(";");
            suffix = dialog->defaultSuffix();
            // The default suffix turns "batch" into batch.ilst.
            PickFiles(dialog, dir.path(), {"batch"}); // the suffix is added
        });
        form.ExportButton()->click();
        QVERIFY(save.Finished());
        QCOMPARE(saveFilter, QStringLiteral("Image List (*.ilst)"));
        QCOMPARE(suffix, QStringLiteral("ilst"));
        const QString file = Path("batch.ilst");
        TListFile written;
        written.LoadFromFile(file.toStdString());
        QCOMPARE(Entries(written), before);

        QVERIFY(!form.Preview()->Bitmap().Empty());
        QVERIFY(form.windowTitle().startsWith("Select - ["));
        // Clear empties the list, the entries, the preview and the title suffix.
        form.ClearButton()->click();
        QCOMPARE(form.ListBox()->count(), 0);
        QCOMPARE(form.List().Count(), 0);
        QVERIFY(form.Preview()->Bitmap().Empty());
        QCOMPARE(form.windowTitle(), QStringLiteral("Select"));
        TModalScript load;
        load.Then<QFileDialog>(
            [&](QFileDialog* dialog) { PickFiles(dialog, dir.path(), {"batch.ilst"}); });
        // After Clear, importing the exported file restores the same entries in the same order.
        form.ImportButton()->click();
        QVERIFY(load.Finished());
        QCOMPARE(Entries(form.List()), before);
        // The lines show titles, so the retitled first entry reads "first & best".
        QCOMPARE(form.ListBox()->Lines(), QStringList({"first & best", c, b}));
    }

    void linesAreStriped() {
        TImageListDialog form({a, b, c});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.ListBox()->SelectLine(2);
        // Samples each row near its right edge, away from the text, in a grab of the viewport.
        const QImage shot = form.ListBox()->viewport()->grab().toImage();
        auto colourAt = [&](int line) {
            const QRect rect = form.ListBox()->visualItemRect(form.ListBox()->item(line));
            return QColor(shot.pixel(rect.right() - 2, rect.center().y()));
        };
        // Every row has the fixed striped height.
        QCOMPARE(form.ListBox()->visualItemRect(form.ListBox()->item(0)).height(),
                 TStripedListBox::kItemHeight);
        QCOMPARE(colourAt(0), TStripedListBox::EvenColor());
        QCOMPARE(colourAt(1), TStripedListBox::OddColor());
        // The selected row is drawn in the selection colour instead of its stripe.
        QCOMPARE(colourAt(2), TStripedListBox::SelectedColor());
    }
};

QTEST_MAIN(ImageListDialogTest)
#include "ImageListDialogTest.moc"
