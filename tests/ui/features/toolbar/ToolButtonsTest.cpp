/*
 * Exercises the lists that hold the toolbar buttons. LoadLayout reads the Available and Current
 * sections of the key store and places each named button from a button set. SaveLayout writes the
 * two lists back. The list type also moves, selects and looks up buttons by name. The fixture
 * mirrors the main window: Available buttons sit hidden on a panel, Current buttons show on a bar
 * from x = 4, and the store lives in a temporary directory. The load-error cases check that
 * loading stops at the first bad entry and leaves the buttons placed before it where they are.
 */
#include "features/toolbar/ToolButtons.h"
#include "features/toolbar/BitmapButton.h"
#include "features/toolbar/ToolbarButtonSet.h"
#include "features/toolbar/ToolbarButtonTable.h"
#include "features/toolbar/ToolbarImageList.h"
#include "platform/KeyStore.h"
#include "settings/SettingsTable.h"
#include "ui/features/toolbar/ToolbarTestSupport.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace vz;
using namespace vz::test;

namespace {

// A form's buttons, the two lists on a panel (Available, hidden) and a bar
// (Current, from left 4) as the main window has them, over a store of its own.
struct TLayoutFixture {
    TLayoutFixture() {
        window.resize(900, 120);
        // The 51-pixel panel and the bar inset by one pixel match the main window's toolbar panel
        // and its background.
        panel->setGeometry(0, 0, 900, 51);
        bar->setGeometry(1, 1, 898, 49);
        // Available buttons are kept hidden and Current ones shown, each on its own parent.
        buttons.Available.SetButtonsVisible(false);
        buttons.Available.SetParentControl(panel);
        buttons.Current.SetParentControl(bar);
        buttons.Current.SetOriginX(4);
        buttons.Current.SetButtonsVisible(true);
        window.show();
    }
    void Store(const char* section, const QString& name, const QString& value) {
        // Each section is a subkey under kToolbar, holding one value per position, named by its
        // index.
        store.WriteString(THive::CurrentUser, kToolbar + "\\" + section, name, value);
    }
    QStringList StoredNames(const char* section) const {
        return store.ValueNames(THive::CurrentUser, kToolbar + "\\" + section);
    }
    QString Stored(const char* section, const QString& name) const {
        return store.ReadString(THive::CurrentUser, kToolbar + "\\" + section, name);
    }
    TBitmapButton* Button(const char* name) const { return form.Button(QString::fromLatin1(name)); }
    QList<int> Lefts(const TToolbarManager& list) const {
        QList<int> lefts;
        for (int i = 0; i < list.Count(); ++i)
            lefts << list.Items(i)->x();
        return lefts;
    }

    QTemporaryDir dir;
    TKeyStore store{dir.path() + "/registry.ini"};
    QWidget window;
    QWidget* panel = new QWidget(&window);
    QWidget* bar = new QWidget(&window);
    TToolbarImageList images;
    TToolbarButtonSet form{&images, bar, 4};
    // The lists read and write through the fixture's own store.
    TToolButtons buttons{store};
};

} // namespace

class ToolButtonsTest : public QObject {
    Q_OBJECT
private slots:
    void WithoutStoredLayoutTheDefaultApplies() {
        TLayoutFixture f;
        f.buttons.LoadLayout(f.form);
        QCOMPARE(f.buttons.Current.Names(), Defaults(0, 15));
        QCOMPARE(f.buttons.Available.Names(), (QStringList{"BEffects", "BMail"}));
        QList<int> lefts;
        for (int i = 0; i < 15; ++i)
            lefts << 4 + 48 * i;
        QCOMPARE(f.Lefts(f.buttons.Current), lefts);
        QCOMPARE(lefts.last(), 676);
        for (int i = 0; i < 15; ++i) {
            TBitmapButton* b = f.buttons.Current.Items(i);
            QCOMPARE(b->parentWidget(), f.bar);
            QVERIFY(b->isVisible());
            QCOMPARE(b->y(), 0);
        }
        for (const char* name : {"BEffects", "BMail"}) {
            QCOMPARE(f.Button(name)->parentWidget(), f.panel);
            QVERIFY(f.Button(name)->isHidden());
        }
        // Loading does not write the store.
        QVERIFY(!QFile::exists(f.store.FilePath()));
    }

    void StoredLayoutPlacesTheButtonsInItsOrder() {
        TLayoutFixture f;
        f.Store("Available", "0", "BSave");
        f.Store("Current", "0", "bmail"); // names match without regard to case
        f.Store("Current", "1", "");      // skipped
        f.Store("Current", "2", "BModify");
        f.buttons.LoadLayout(f.form);
        QCOMPARE(f.buttons.Available.Names(), QStringList{"BSave"});
        QCOMPARE(f.buttons.Current.Names(), (QStringList{"BMail", "BModify"}));
        // The skipped empty entry leaves no gap, so BModify takes the next slot at 4 + 48 = 52.
        QCOMPARE(f.Lefts(f.buttons.Current), (QList<int>{4, 52}));
        QCOMPARE(f.Button("BMail")->parentWidget(), f.bar);
        QCOMPARE(f.Button("BSave")->parentWidget(), f.panel);
        QVERIFY(f.Button("BSave")->isHidden());
        // Buttons named nowhere are shown nowhere.
        QCOMPARE(f.Button("BPrint")->parentWidget(), nullptr);
        QVERIFY(f.Button("BPrint")->isHidden());
    }

    void LoadErrorStopsAtTheBadEntry_data() {
        QTest::addColumn<QStringList>("available");
        QTest::addColumn<QStringList>("current");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("placed"); // on Current when the error came
        // In every row the error names the offending entry: an unknown name, a name repeated in
        // another case, or a name that sits in both sections. "placed" lists what was already on
        // Current when loading stopped.
        QTest::newRow("unknown name") << QStringList{} << QStringList{"BNext", "BFoo", "BBack"}
                                      << "Button \"BFoo\" not exists" << QStringList{"BNext"};
        QTest::newRow("named twice")
            << QStringList{} << QStringList{"BNext", "BBack", "bnext", "BStop"}
            << "Button \"bnext\" not exists" << QStringList{"BNext", "BBack"};
        // BMail is accepted into Available, so the error comes at its Current entry, before
        // anything is placed on the bar.
        QTest::newRow("in both sections") << QStringList{"BMail"} << QStringList{"BMail"}
                                          << "Button \"BMail\" not exists" << QStringList{};
    }
    void LoadErrorStopsAtTheBadEntry() {
        QFETCH(QStringList, available);
        QFETCH(QStringList, current);
        QFETCH(QString, message);
        QFETCH(QStringList, placed);
        TLayoutFixture f;
        for (int i = 0; i < available.size(); ++i)
            f.Store("Available", QString::number(i), available[i]);
        for (int i = 0; i < current.size(); ++i)
            f.Store("Current", QString::number(i), current[i]);
        try {
            f.buttons.LoadLayout(f.form);
            QFAIL("no error");
        } catch (const EToolbarError& e) {
            QCOMPARE(QString::fromStdString(e.what()), message);
        }
        QCOMPARE(f.buttons.Current.Names(), placed);
        // Every button of the form is checked. Those placed before the error are on the bar and
        // shown, those from Available are on the panel, and the rest have no parent. Only the bar
        // buttons are visible.
        for (TBitmapButton* b : f.form.Buttons()) {
            const bool onToolbar = placed.contains(b->objectName());
            const bool onPanel = available.contains(b->objectName());
            QCOMPARE(b->parentWidget(), onToolbar ? f.bar : onPanel ? f.panel : nullptr);
            QCOMPARE(b->isVisible(), onToolbar);
        }
        // The buttons placed before the error keep the left edges they had.
        for (TBitmapButton* b : f.form.Buttons()) {
            // k is the button's position in kToolbarButtons, so the expected left edge is 4 +
            // 48*k, where the form put it.
            int k = 0;
            while (kToolbarButtons[k].Name != b->objectName())
                ++k;
            QCOMPARE(b->x(), 4 + 48 * k);
        }
    }

    void SavedLayoutHoldsExactlyTheLists() {
        TLayoutFixture f;
        f.buttons.LoadLayout(f.form);
        // Saving right after the default load writes all 15 Current buttons.
        f.buttons.SaveLayout();
        QCOMPARE(f.StoredNames("Current").size(), 15);
        // Leftovers of an older, longer layout and anything else under the key go.
        f.Store("Current", "Junk", "BStop");
        f.store.CreateKey(THive::CurrentUser, kToolbar + "\\Other");
        // Select followed by TransferSelected moves each named button from Current to Available,
        // after the two already there. That leaves 15 - 4 = 11 on Current and 2 + 4 = 6 on
        // Available.
        for (const char* name : {"BSave", "BPrint", "BBin", "BStop"}) {
            f.buttons.Current.Select(QString::fromLatin1(name));
            f.buttons.Current.TransferSelected(f.buttons.Available);
        }
        // BFullScreen is last, so moving it to 0 is a leftward move and it lands before the first
        // button.
        f.buttons.Current.MoveTo(QStringLiteral("BFullScreen"), 0);
        f.buttons.SaveLayout();
        QCOMPARE(f.store.SubKeyNames(THive::CurrentUser, kToolbar),
                 (QStringList{"Available", "Current"}));
        QStringList numbers;
        for (int i = 0; i < 11; ++i)
            numbers << QString::number(i);
        QCOMPARE(f.StoredNames("Current"), numbers);
        QCOMPARE(f.StoredNames("Available"), (QStringList{"0", "1", "2", "3", "4", "5"}));
        QCOMPARE(f.Stored("Current", "0"), QStringLiteral("BFullScreen"));
        QCOMPARE(f.Stored("Available", "5"), QStringLiteral("BStop"));

        // Loaded by another form, the layout comes back as saved.
        QWidget bar;
        TToolbarImageList images;
        TToolbarButtonSet form(&images, &bar, 0);
        TToolButtons again(f.store);
        again.Current.SetParentControl(&bar);
        again.LoadLayout(form);
        QCOMPARE(again.Current.Names(), f.buttons.Current.Names());
        QCOMPARE(again.Available.Names(), f.buttons.Available.Names());
    }

    void MoveToPlacesByDirection_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("order");
        // The rows run MoveTo on A B C D. Moving A rightwards to index 2 places it after C, giving
        // B C A D. Moving D leftwards to index 1 places it before B.
        QTest::newRow("rightwards: after the button there")
            << "A" << 2 << QStringList{"B", "C", "A", "D"};
        QTest::newRow("leftwards: before the button there")
            << "D" << 1 << QStringList{"A", "D", "B", "C"};
        QTest::newRow("onto itself") << "B" << 1 << QStringList{"A", "B", "C", "D"};
        // Names match without regard to case. C moves leftwards to index 0, before A.
        QTest::newRow("name in other case") << "c" << 0 << QStringList{"C", "A", "B", "D"};
    }
    void MoveToPlacesByDirection() {
        QFETCH(QString, name);
        QFETCH(int, index);
        QFETCH(QStringList, order);
        QWidget parent;
        TToolbarManager list(&parent);
        for (const char* n : {"A", "B", "C", "D"}) {
            auto* b = new TBitmapButton(&parent);
            b->setObjectName(QString::fromLatin1(n));
            list.AddButton(b);
        }
        list.MoveTo(name, index);
        QCOMPARE(list.Names(), order);
        // Unknown names raise from MoveTo and Select, while IndexOf returns -1 instead, and it
        // returns -1 on an empty list too.
        QVERIFY_THROWS_EXCEPTION(EToolbarError, list.MoveTo(QStringLiteral("E"), 0));
        QVERIFY_THROWS_EXCEPTION(EToolbarError, list.Select(QStringLiteral("E")));
        QCOMPARE(list.IndexOf(QStringLiteral("E")), -1);
        QCOMPARE(TToolbarManager().IndexOf(QStringLiteral("A")), -1);
    }
};

QTEST_MAIN(ToolButtonsTest)
#include "ToolButtonsTest.moc"
