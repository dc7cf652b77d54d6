/*
 * Tests the manage-toolbar dialog, which shows the Available and Current button lists as two
 * strips of 48-pixel buttons that are rearranged by dragging. The fixture builds 51 coloured
 * pictures and gives the dialog a key store in a temporary directory. It can also reopen the
 * dialog to see what was stored. The drag cases check where a dropped button lands, which depends
 * on the target and the direction of the move, and check that the strips and the dialog's lists
 * agree. Other cases check the caption, the Default button, OK storing while Cancel stores
 * nothing, and a broken stored layout raising from the constructor.
 */
#include "ui/MouseDrive.h"
#include "ui/features/toolbar/ToolbarTestSupport.h"

#include "features/toolbar/BitmapButton.h"
#include "features/toolbar/ManageToolbarDialog.h"
#include "features/toolbar/ToolbarButtonTable.h"
#include "features/toolbar/ToolbarImageList.h"
#include "platform/KeyStore.h"
#include "settings/SettingsTable.h"

#include <QEnterEvent>
#include <QFrame>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace vz;
using namespace vz::test;

namespace {

// Names of the buttons on a strip, left to right as they are shown.
QStringList Shown(QWidget* strip) {
    // Only direct children count, so widgets nested deeper in a strip are ignored.
    QList<TBitmapButton*> buttons = strip->findChildren<TBitmapButton*>(Qt::FindDirectChildrenOnly);
    std::sort(buttons.begin(), buttons.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
    QStringList names;
    for (int i = 0; i < buttons.size(); ++i) {
        // Strips have no left margin, so button i must sit at i*48. A hidden or misplaced button
        // turns the whole result into "misplaced", which makes the comparison fail.
        if (buttons[i]->isHidden() || buttons[i]->x() != i * 48) return {"misplaced"};
        names << buttons[i]->objectName();
    }
    return names;
}

// Drags the button with the mouse and drops it at `point` of `target`.
void DragOnto(TBitmapButton* dragged, QWidget* target, QPoint point) {
    const QPoint to = dragged->mapFromGlobal(target->mapToGlobal(point));
    Drag(dragged, {20, 20}, to, 4);
}

struct TDialogFixture {
    TDialogFixture() {
        for (int i = 0; i < 51; ++i) {
            QPixmap picture(48, 47);
            // Hue steps of 7, from 0 to 350, give each of the 51 pictures its own colour.
            picture.fill(QColor::fromHsv(i * 7, 200, 200));
            images.Add(picture);
        }
        // Open is separate so that a test can reopen a fresh dialog over the same store and
        // images.
        Open();
    }
    void Open() {
        dialog = std::make_unique<TManageToolbarDialog>(images, store);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    }
    TBitmapButton* Button(const char* name) const {
        return dialog->Button(QString::fromLatin1(name));
    }
    QByteArray StoreFile() const {
        QFile file(store.FilePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
    }

    QTemporaryDir dir;
    // Each fixture writes to its own file in its own temporary directory, so tests never share a
    // layout.
    TKeyStore store{dir.path() + "/registry.ini"};
    TToolbarImageList images;
    std::unique_ptr<TManageToolbarDialog> dialog;
};

} // namespace

class ManageToolbarDialogTest : public QObject {
    Q_OBJECT
private slots:
    void OpensOnTheDefaultLayout() {
        TDialogFixture f;
        QCOMPARE(Shown(f.dialog->AvailableStrip()), (QStringList{"BEffects", "BMail"}));
        QCOMPARE(Shown(f.dialog->CurrentStrip()), Defaults(0, 15));
        QCOMPARE(f.dialog->ImageList().Count(), 51);
        // BMail is button k = 16 of the table, so its normal picture is 3*16 + 2 = 50. Its list is
        // the dialog's own, not the fixture's.
        QCOMPARE(f.Button("BMail")->ImageIndexUp(), 50);
        QCOMPARE(f.Button("BMail")->Images(), &f.dialog->ImageList());
        QCOMPARE(f.dialog->windowTitle(), QStringLiteral("Manage Toolbar - Drag & Drop"));
    }

    void DragsMoveButtons_data() {
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<QString>("target"); // a button, or a strip's empty end
        QTest::addColumn<QStringList>("source");
        QTest::addColumn<QStringList>("dest");
        const QStringList rest = Defaults(5, 15);
        // Together the rows fix the placement rule. A rightward move within a strip lands just
        // after the target. A leftward move, or one from the other strip, lands just before it. A
        // drop on the other strip's empty end appends.
        QTest::newRow("from Available onto a Current button: just before it")
            << "BMail"
            << "BSave" << QStringList{"BEffects"}
            << QStringList{"BModify", "BMail", "BSave", "BDesktop", "BPrint", "BBin"} + rest;
        // BModify at slot 0 dropped on BPrint at slot 2 is a rightward move, so it lands after
        // BPrint.
        QTest::newRow("rightwards within Current: just after the target")
            << "BModify"
            << "BPrint" << QStringList{"BEffects", "BMail"}
            << QStringList{"BSave", "BDesktop", "BPrint", "BModify", "BBin"} + rest;
        QTest::newRow("leftwards within Current: just before the target")
            << "BPrint"
            << "BSave" << QStringList{"BEffects", "BMail"}
            << QStringList{"BModify", "BPrint", "BSave", "BDesktop", "BBin"} + rest;
        QTest::newRow("Current button onto Available's empty area: appended, gap closed")
            << "BBin"
            << "Source" << QStringList{"BEffects", "BMail", "BBin"} << Defaults(0, 4) + rest;
        QTest::newRow("Current button onto an Available button: just before it")
            << "BBin"
            << "BMail" << QStringList{"BEffects", "BBin", "BMail"} << Defaults(0, 4) + rest;
        QTest::newRow("Available button onto Current's empty area: appended")
            << "BEffects"
            << "Dest" << QStringList{"BMail"} << Defaults(0, 16);
        // Dropping on the empty end of its own strip leaves the order unchanged.
        QTest::newRow("onto the empty area of its own strip: nothing moves")
            << "BSave"
            << "Dest" << QStringList{"BEffects", "BMail"} << Defaults(0, 15);
        // The OK button is neither a strip nor a toolbar button, so the drop is ignored.
        QTest::newRow("onto the buttons row of the dialog: no target")
            << "BSave"
            << "OK" << QStringList{"BEffects", "BMail"} << Defaults(0, 15);
    }
    void DragsMoveButtons() {
        QFETCH(QString, dragged);
        QFETCH(QString, target);
        QFETCH(QStringList, source);
        QFETCH(QStringList, dest);
        TDialogFixture f;
        // Targets are found by object name: "Source" is the Available strip, "Dest" the Current
        // strip, and "OK" the dialog button.
        QWidget* onto = f.dialog->findChild<QWidget*>(target);
        QVERIFY(onto);
        // A strip is hit beyond its last button; a button in its middle.
        const QPoint point = qobject_cast<TBitmapButton*>(onto) || target == "OK"
                                 ? QPoint(24, 20)
                                 : QPoint(onto->width() - 10, 20);
        // A strip is hit 10 pixels from its right edge, which is past its last button.
        DragOnto(f.dialog->Button(dragged), onto, point);
        QCOMPARE(Shown(f.dialog->AvailableStrip()), source);
        QCOMPARE(Shown(f.dialog->CurrentStrip()), dest);
        QCOMPARE(f.dialog->Buttons().Available.Names(), source);
        QCOMPARE(f.dialog->Buttons().Current.Names(), dest);
    }

    void ShortPressDoesNotDrag() {
        TDialogFixture f;
        TBitmapButton* save = f.Button("BSave");
        SendMouse(save, QEvent::MouseButtonPress, {20, 20});
        // A one-pixel move between press and release is too small to start a drag, so the layout
        // stays as it was.
        SendMouse(save, QEvent::MouseButtonRelease, {21, 20});
        QCOMPARE(Shown(f.dialog->CurrentStrip()), Defaults(0, 15));
    }

    void PointingAtAButtonNamesItInTheCaption() {
        TDialogFixture f;
        TBitmapButton* mail = f.Button("BMail");
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), mail->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(mail, &enter);
        QCOMPARE(f.dialog->windowTitle(),
                 QStringLiteral("Manage Toolbar - Drag & Drop - [Send e-mail]"));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(mail, &leave);
        // Leaving the button does not clear its name from the caption.
        QCOMPARE(f.dialog->windowTitle(),
                 QStringLiteral("Manage Toolbar - Drag & Drop - [Send e-mail]"));
    }

    void DefaultShowsTheDefaultLayout() {
        TDialogFixture f;
        DragOnto(f.Button("BMail"), f.Button("BSave"), {24, 20});
        DragOnto(f.Button("BNext"), f.dialog->AvailableStrip(), {700, 20});
        // After two drags, Default puts both strips back to the default lists.
        f.dialog->DefaultButton()->click();
        QCOMPARE(Shown(f.dialog->AvailableStrip()), (QStringList{"BEffects", "BMail"}));
        QCOMPARE(Shown(f.dialog->CurrentStrip()), Defaults(0, 15));
    }

    void OkStoresTheLayoutAndCancelStoresNothing() {
        TDialogFixture f;
        DragOnto(f.Button("BMail"), f.Button("BSave"), {24, 20});
        // This is read after the drag, so the comparison below shows that Cancel adds no write.
        const QByteArray before = f.StoreFile();
        f.dialog->CancelButton()->click();
        QCOMPARE(f.dialog->result(), int(QDialog::Rejected));
        QCOMPARE(f.StoreFile(), before);

        // Reopening over the same store still shows the default, so the cancelled drag was never
        // stored.
        f.Open(); // the stored layout is still the default one
        QCOMPARE(Shown(f.dialog->CurrentStrip()), Defaults(0, 15));
        DragOnto(f.Button("BMail"), f.Button("BSave"), {24, 20});
        DragOnto(f.Button("BZoomIn"), f.dialog->AvailableStrip(), {700, 20});
        f.dialog->OkButton()->click();
        QCOMPARE(f.dialog->result(), int(QDialog::Accepted));
        const QString current = kToolbar + "\\Current";
        // BMail is stored at index 1, right after BModify.
        QCOMPARE(f.store.ReadString(THive::CurrentUser, current, "1"), QStringLiteral("BMail"));
        // 15 values remain: the default 15, plus BMail moved in, minus BZoomIn moved out.
        QCOMPARE(f.store.ValueNames(THive::CurrentUser, current).size(), 15);
        QCOMPARE(f.store.ReadString(THive::CurrentUser, kToolbar + "\\Available", "1"),
                 QStringLiteral("BZoomIn"));

        f.Open(); // the dialog shows what was stored
        QCOMPARE(Shown(f.dialog->AvailableStrip()), (QStringList{"BEffects", "BZoomIn"}));
        QCOMPARE(Shown(f.dialog->CurrentStrip()).mid(0, 3),
                 (QStringList{"BModify", "BMail", "BSave"}));
    }

    void BrokenStoredLayoutRaisesBeforeTheDialogOpens() {
        TDialogFixture f;
        // The first dialog is destroyed before the store is broken, so the new one is built on the
        // broken store.
        f.dialog.reset();
        f.store.WriteString(THive::CurrentUser, kToolbar + "\\Current", "0", "BNothing");
        try {
            // The constructor loads the layout itself and throws, so no dialog is shown.
            TManageToolbarDialog dialog(f.images, f.store);
            QFAIL("no error");
        } catch (const EToolbarError& e) {
            QCOMPARE(QString::fromStdString(e.what()),
                     QStringLiteral("Button \"BNothing\" not exists"));
        }
    }
};

QTEST_MAIN(ManageToolbarDialogTest)
#include "ManageToolbarDialogTest.moc"
