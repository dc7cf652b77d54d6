/*
 * Drives the main window with its toolbar installed. The tests go from the default fifteen-button
 * layout through button clicks, the manage dialog, reloading on applied options, docking and the
 * toolbar popup. The TToolbarWindow fixture installs the toolbar into the window fixture and finds
 * it. It also gives helpers to click a named button, to read the shown Current list, and to read
 * the store's file raw so that a write can be detected byte for byte. Tests that need the modal
 * manage dialog queue their work on a zero timer before triggering the menu item, because the
 * trigger does not return until the dialog closes. Messages raised while loading are collected and
 * checked with TakeMessages.
 */
#include "ui/ModalDialogs.h"
#include "ui/MouseDrive.h"
#include "ui/app/window/WindowFixture.h"
#include "ui/features/toolbar/ToolbarTestSupport.h"

#include "features/toolbar/BitmapButton.h"
#include "features/toolbar/MainToolbar.h"
#include "features/toolbar/ManageToolbarDialog.h"
#include "features/toolbar/ToolbarButtonTable.h"
#include "settings/Settings.h"
#include "settings/SettingsTable.h"

#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QFrame>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

using namespace vz;
using namespace vz::test;

namespace {

// The program's window with its toolbar installed.
struct TToolbarWindow : TWindowFixture {
    // Installing in the constructor gives every test a toolbar from the start.
    TToolbarWindow() { Install(); }
    void Install() {
        InstallToolbar(*window, *document);
        toolbar = window->findChild<TMainToolbar*>();
        QVERIFY(toolbar);
    }
    // Stops the window, starts it again on a.png and reinstalls the toolbar, so a layout stored
    // earlier is read as at a fresh start.
    void Restart() {
        Stop();
        Start(QStringLiteral("a.png"));
        Install();
    }
    TBitmapButton* Button(const char* name) const {
        return toolbar->Button(QString::fromLatin1(name));
    }
    void Click(const char* name) const {
        TBitmapButton* button = Button(name);
        // (20, 20) lies inside the 48x47 button, so a press and release there count as a click.
        SendMouse(button, QEvent::MouseButtonPress, {20, 20});
        SendMouse(button, QEvent::MouseButtonRelease, {20, 20});
    }
    QStringList CurrentShown() const {
        QStringList names;
        const TToolbarManager& current = toolbar->Buttons().Current;
        for (int i = 0; i < current.Count(); ++i) {
            TBitmapButton* b = current.Items(i);
            // Each Current button must sit on the toolbar background, be visible and start at x =
            // 4 + 48*i, so the fifteenth lands at 4 + 48*14 = 676. Any mismatch returns a single
            // "misplaced" entry naming the button, which makes the comparison fail with that name.
            if (b->parentWidget() != toolbar->ToolbarBk || !b->isVisible() ||
                b->pos() != QPoint(4 + 48 * i, 0))
                return {"misplaced " + b->objectName()};
            names << b->objectName();
        }
        return names;
    }
    QByteArray StoreFile() const {
        QFile file(TKeyStore().FilePath());
        // A missing file reads as "(none)", so two reads still compare equal when nothing was
        // written in between.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
    }

    TMainToolbar* toolbar = nullptr;
};

// Runs `work` on the manage dialog once it is open.
void WithManageDialog(std::function<void(TManageToolbarDialog&)> work) {
    // A zero-delay single shot fires once the event loop spins inside the modal dialog, which is
    // when the dialog has become the active modal widget.
    QTimer::singleShot(0, [work] {
        auto* dialog = qobject_cast<TManageToolbarDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        work(*dialog);
    });
}

void DragOnto(TBitmapButton* dragged, QWidget* target, QPoint point) {
    // Drag takes its end point in the dragged button's coordinates, so the point on the target is
    // mapped out to global coordinates and back in.
    Drag(dragged, {20, 20}, dragged->mapFromGlobal(target->mapToGlobal(point)), 4);
}

} // namespace

class MainToolbarTest : public QObject {
    Q_OBJECT
private slots:
    void DefaultToolbar() {
        TToolbarWindow f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        // The fifteen default buttons fill Current in order, the last at x = 676.
        QCOMPARE(f.CurrentShown(), Defaults(0, 15));
        QCOMPARE(f.Button("BFullScreen")->x(), 676);
        for (const char* name : {"BEffects", "BMail"}) {
            // The two buttons outside the default Current list stay hidden on the panel itself,
            // not on the toolbar background.
            QCOMPARE(f.Button(name)->parentWidget(), f.window->ToolbarPanel());
            QVERIFY(f.Button(name)->isHidden());
        }
        QCOMPARE(f.toolbar->Buttons().Available.Names(), (QStringList{"BEffects", "BMail"}));
        // The background fills the panel inside its one-pixel border.
        QCOMPARE(f.toolbar->ToolbarBk->geometry(),
                 f.window->ToolbarPanel()->rect().adjusted(1, 1, -1, -1));
        // A one-pixel border on each side of the 51-pixel panel leaves 49 pixels for the
        // background.
        QCOMPARE(f.window->ToolbarPanel()->height(), 51);
        QVERIFY(f.window->Item(TMenuCommand::ManageToolbar)->isEnabled());
        QVERIFY(TakeMessages().isEmpty());
    }

    void PicturesAreDistinctAndDrawn() {
        TToolbarWindow f;
        const TToolbarImageList& images = f.toolbar->ImageList;
        // There are 17 buttons with three pictures each. Button k has its pressed picture at 3k,
        // hovered at 3k+1 and normal at 3k+2.
        QCOMPARE(images.Count(), 51);
        QList<QImage> normal;
        for (int k = 0; k < 17; ++k) {
            for (int look = 0; look < 3; ++look) {
                const QImage picture = images.Picture(3 * k + look).toImage();
                QCOMPARE(picture.size(), QSize(48, 47));
                // Something opaque in the middle of every picture.
                int opaque = 0;
                // The inner 24x23 block is searched for opaque pixels. More than 40 of them rules
                // out a blank picture.
                for (int y = 12; y < 35; ++y)
                    for (int x = 12; x < 36; ++x)
                        opaque += qAlpha(picture.pixel(x, y)) == 255;
                QVERIFY2(opaque > 40, qPrintable(QString("picture %1").arg(3 * k + look)));
            }
            // Each button's normal picture must differ from its own other two looks and from the
            // normal picture of every earlier button.
            const QImage up = images.Picture(3 * k + 2).toImage();
            QVERIFY(up != images.Picture(3 * k + 1).toImage());
            QVERIFY(up != images.Picture(3 * k).toImage());
            for (const QImage& other : normal)
                QVERIFY(up != other);
            normal << up;
            // The buttons show their own pictures.
            TBitmapButton* button = f.toolbar->Button(kToolbarButtons[k].Name);
            QCOMPARE(button->ImageIndexUp(), 3 * k + 2);
            QCOMPARE(button->Images(), &images);
            QCOMPARE(button->Hint(), QString::fromLatin1(kToolbarButtons[k].Hint));
            QCOMPARE(button->toolTip(), QString::fromLatin1(kToolbarButtons[k].Hint));
        }
        // On a screen scaled 2x every picture is art of twice the resolution, not the
        // plain picture enlarged.
        for (int i = 0; i < images.Count(); ++i) {
            // Picture(i, 2) asks for the scale-2 version. Comparing it with a nearest-neighbour
            // enlargement of the plain picture shows that it was drawn separately.
            const QPixmap sharp = images.Picture(i, 2);
            QCOMPARE(sharp.devicePixelRatio(), 2.0);
            QCOMPARE(sharp.size(), QSize(96, 94));
            QImage enlarged = images.Picture(i).toImage().scaled(96, 94, Qt::IgnoreAspectRatio,
                                                                 Qt::FastTransformation);
            enlarged.setDevicePixelRatio(2);
            QVERIFY2(sharp.toImage().convertToFormat(enlarged.format()) != enlarged,
                     qPrintable(QString("picture %1").arg(i)));
        }
    }

    void UnknownStoredButtonIsReportedAndTheWindowOpens() {
        TToolbarWindow f;
        f.Stop();
        TKeyStore store;
        // The layout is written while the window is stopped, so the next Start reads it.
        store.WriteString(THive::CurrentUser, kToolbar + "\\Current", "0", "BModify");
        store.WriteString(THive::CurrentUser, kToolbar + "\\Current", "1", "BNope");
        store.WriteString(THive::CurrentUser, kToolbar + "\\Current", "2", "BSave");
        f.Start(QStringLiteral("a.png"));
        f.Install();
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        // The bad entry is reported as a message rather than escaping from startup, and the window
        // still opens.
        QCOMPARE(TakeMessages(), QStringList{"Button \"BNope\" not exists"});
        QVERIFY(f.window->isVisible());
        // Loading stops at the bad entry. BModify, placed before it, is on the toolbar, while
        // BSave, after it, is left with no parent and hidden.
        QCOMPARE(f.Button("BModify")->parentWidget(), f.toolbar->ToolbarBk);
        QVERIFY(f.Button("BModify")->isVisible());
        QCOMPARE(f.Button("BSave")->parentWidget(), nullptr);
        QVERIFY(!f.Button("BSave")->isVisible());
        // The manage dialog cannot load it either and says so.
        f.window->Item(TMenuCommand::ManageToolbar)->trigger();
        QCOMPARE(TakeMessages(), QStringList{"Button \"BNope\" not exists"});
    }

    // Each row names a button, the action code its menu item runs, and the argument the handler
    // should receive.
    void ButtonsRunTheCommandsOfTheirItems_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("argument");
        QTest::newRow("Tuning") << "BModify" << int(acModificationWizard) << 0;
        QTest::newRow("Print") << "BPrint" << int(acPrintImage) << 0;
        QTest::newRow("Effects") << "BEffects" << int(acEffectBrowser) << 0;
        QTest::newRow("Send e-mail") << "BMail" << int(acSendMail) << 0;
    }
    void ButtonsRunTheCommandsOfTheirItems() {
        QFETCH(QString, button);
        QFETCH(int, code);
        QFETCH(int, argument);
        TToolbarWindow f;
        TBitmapButton* b = f.toolbar->Button(button);
        // The button stays disabled until a handler is set for its action. Setting one enables it,
        // so the button follows its item.
        QVERIFY(!b->isEnabled()); // its feature is not installed here yet
        QList<int> calls;
        f.window->SetActionHandler(code, [&calls](int a) {
            calls << a;
            return false;
        });
        QVERIFY(b->isEnabled());
        f.Click(qPrintable(button));
        QCOMPARE(calls, QList<int>{argument});
    }

    void ButtonsOfTheViewerWork() {
        TToolbarWindow f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        f.Click("BNext");
        // Next and Back move the shown picture away to B.png and then back to a.png.
        QVERIFY(f.WaitForPicture("B.png"));
        f.Click("BBack");
        QVERIFY(f.WaitForPicture("a.png"));
        const int zoom = f.document->Zoom;
        f.Click("BZoomIn");
        QVERIFY(f.document->Zoom != zoom);
        f.Click("BForward");
        QVERIFY(f.window->SlideshowRunning());
        // Forward runs the slideshow forwards and Backward runs it backwards. Stop ends either
        // one.
        QVERIFY(!f.window->SlideBackward());
        f.Click("BStop");
        QVERIFY(!f.window->SlideshowRunning());
        f.Click("BBackward");
        QVERIFY(f.window->SlideshowRunning() && f.window->SlideBackward());
        f.Click("BStop");
        // Save asks for a name as "Save As..." does, and returns to its normal look.
        int asked = 0;
        // Returning an empty name ends the save without writing anything, while still counting the
        // question.
        f.Frame().AskSaveFileName = [&asked](const QString&, const QString&) {
            ++asked;
            return QString();
        };
        f.Click("BSave");
        QCOMPARE(asked, 1);
        // Right after Save the button still reads Hovered. Its return to Normal is posted, so it
        // shows only after processEvents.
        QCOMPARE(f.Button("BSave")->VisualState(), TBitmapButton::Hovered);
        QCoreApplication::processEvents();
        QCOMPARE(f.Button("BSave")->VisualState(), TBitmapButton::Normal);
        // So does the menu item.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(f.Button("BSave"), &enter);
        f.window->Item(TMenuCommand::SaveAs)->trigger();
        QCOMPARE(asked, 2);
        QCoreApplication::processEvents();
        QCOMPARE(f.Button("BSave")->VisualState(), TBitmapButton::Normal);
        // Set Wallpaper runs the centred wallpaper item.
        QAction* centred = f.window->Item(TMenuCommand::WallpaperCentred);
        int wallpaper = 0;
        QObject::connect(centred, &QAction::triggered, [&wallpaper] { ++wallpaper; });
        // The item is enabled by hand here, and the button's enabled state follows it.
        centred->setEnabled(true);
        QVERIFY(f.Button("BDesktop")->isEnabled());
        f.Click("BDesktop");
        QCOMPARE(wallpaper, 1);
        // A disabled item leaves its button faded and the click does nothing.
        f.window->Item(TMenuCommand::NextImage)->setEnabled(false);
        QVERIFY(!f.Button("BNext")->isEnabled());
        f.Click("BNext");
        // The short wait gives any queued load time to run, so an unchanged file name proves that
        // the click did nothing.
        QTest::qWait(50);
        QCOMPARE(f.document->FileName, f.Picture("a.png"));
    }

    void ManageDialogOkTakesEffectAndCancelChangesNothing() {
        TToolbarWindow f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        WithManageDialog([](TManageToolbarDialog& dialog) {
            // Dropping BMail on the middle of BSave places it just before BSave.
            DragOnto(dialog.Button("BMail"), dialog.Button("BSave"), {24, 20});
            dialog.OkButton()->click();
        });
        f.window->Item(TMenuCommand::ManageToolbar)->trigger();
        QCOMPARE(f.CurrentShown(), (QStringList{"BModify", "BMail", "BSave"} + Defaults(2, 15)));
        QCOMPARE(f.toolbar->Buttons().Available.Names(), QStringList{"BEffects"});
        // This copy is kept to show that the cancelled dialog below writes nothing.
        const QByteArray stored = f.StoreFile();

        // From the popup's item this time, then cancelled after a drag.
        QAction* popupItem = f.window->Item(TMenuCommand::PopupManageToolbar);
        QVERIFY(f.window->ToolbarPopup()->actions().contains(popupItem));
        QCOMPARE(popupItem->text(), QStringLiteral("Manage Toolbar"));
        QVERIFY(popupItem->isEnabled());
        WithManageDialog([](TManageToolbarDialog& dialog) {
            // x = 700 falls past the Available strip's last button, so the drop appends BModify
            // there, and then Cancel discards it.
            DragOnto(dialog.Button("BModify"), dialog.AvailableStrip(), {700, 20});
            dialog.CancelButton()->click();
        });
        popupItem->trigger();
        QCOMPARE(f.StoreFile(), stored);
        QCOMPARE(f.CurrentShown(), (QStringList{"BModify", "BMail", "BSave"} + Defaults(2, 15)));

        // The next start shows the stored layout.
        f.Restart();
        QCOMPARE(f.toolbar->Buttons().Current.Names(),
                 (QStringList{"BModify", "BMail", "BSave"} + Defaults(2, 15)));
    }

    void LayoutReloadsWhenOptionsAreApplied() {
        TToolbarWindow f;
        TKeyStore store;
        // Only the store changes here. The toolbar picks up the new layout when OptionsApplied is
        // emitted.
        store.WriteString(THive::CurrentUser, kToolbar + "\\Current", "0", "BMail");
        store.WriteString(THive::CurrentUser, kToolbar + "\\Current", "1", "BStop");
        emit f.window->OptionsApplied();
        QCOMPARE(f.toolbar->Buttons().Current.Names(), (QStringList{"BMail", "BStop"}));
        // The first Current button starts at the bar's left origin of 4.
        QCOMPARE(f.Button("BMail")->pos(), QPoint(4, 0));
        // The Options dialog's Default removes every setting: the default toolbar.
        store.DeleteKey(THive::CurrentUser, QString::fromLatin1(kRootKey));
        emit f.window->OptionsApplied();
        QCOMPARE(f.toolbar->Buttons().Current.Names(), Defaults(0, 15));
    }

    void DockingAtTheBottomKeepsTheButtons() {
        TToolbarWindow f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        QVERIFY(f.window->ToolbarPanel()->y() < f.window->ViewerFrame().y());
        f.window->Item(TMenuCommand::ToolbarAtBottom)->trigger();
        // QTRY_VERIFY polls, because the re-docking may settle only after events are processed.
        QTRY_VERIFY(f.window->ToolbarPanel()->y() > f.window->ViewerFrame().y());
        QCOMPARE(f.CurrentShown(), Defaults(0, 15));
        // ShowToolbar toggles, and the toolbar was shown, so this hides it.
        f.window->Item(TMenuCommand::ShowToolbar)->trigger();
        QVERIFY(f.window->ToolbarPanel()->isHidden());
    }

    void PopupReturnsTheFifteenButtonsToNormal() {
        TToolbarWindow f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        // BEffects sits in Available on the panel, not on the toolbar. It is the control case the
        // popup must leave alone.
        for (const char* name : {"BModify", "BFullScreen", "BEffects"}) {
            TBitmapButton* b = f.Button(name);
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), b->mapToGlobal(QPointF(5, 5)));
            QApplication::sendEvent(b, &enter);
            QCOMPARE(b->VisualState(), TBitmapButton::Hovered);
        }
        // A right click on a button opens the toolbar's popup.
        TBitmapButton* modify = f.Button("BModify");
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(10, 10),
                               modify->mapToGlobal(QPoint(10, 10)));
        // The context menu event is sent straight to the button instead of simulating a right
        // click.
        QApplication::sendEvent(modify, &menu);
        QTRY_VERIFY(f.window->ToolbarPopup()->isVisible());
        QCoreApplication::processEvents();
        // Opening the popup resets hover on the Current buttons. BEffects, hidden on the panel,
        // keeps Hovered.
        QCOMPARE(f.Button("BModify")->VisualState(), TBitmapButton::Normal);
        QCOMPARE(f.Button("BFullScreen")->VisualState(), TBitmapButton::Normal);
        QCOMPARE(f.Button("BEffects")->VisualState(), TBitmapButton::Hovered);
        // Hiding the popup keeps it from outliving the test.
        f.window->ToolbarPopup()->hide();
    }
};

QTEST_MAIN(MainToolbarTest)
#include "MainToolbarTest.moc"
