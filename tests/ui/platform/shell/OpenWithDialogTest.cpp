/*
 * Checks the dialog that offers the registered programs for a file and starts the one the user
 * picks. Entry builds a minimal application record, and TRecorder stands in for the launcher: it
 * logs each program with its arguments and returns a chosen result. The tests cover how the Exec
 * placeholders expand, opening by button or by activating a row, an empty program list, and a
 * launch that fails.
 */
#include "platform/shell/OpenWithDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace vz;

namespace {

// Type is set to "Application" in every entry these tests build.
TApplicationEntry Entry(const QString& id, const QString& name, const QString& exec) {
    TApplicationEntry entry;
    entry.Id = id;
    entry.Name = name;
    entry.Exec = exec;
    entry.Type = "Application";
    return entry;
}

// Records what would be started; answers with `result`.
struct TRecorder {
    bool Result = true;
    QList<QStringList> Started;
    TLauncher Launcher() {
        // The lambda captures the recorder by pointer, so the recorder must outlive the dialog
        // that holds it.
        return [this](const QString& program, const QStringList& arguments) {
            Started << (QStringList{program} + arguments);
            return Result;
        };
    }
};

} // namespace

class OpenWithDialogTest : public QObject {
    Q_OBJECT

private slots:
    void listsTheApplicationsAndStartsTheChosenOneWithTheFile() {
        TRecorder recorder;
        const QString file = "/pics/holiday photo.jpg";
        TOpenWith dialog(file,
                         {Entry("a.desktop", "Alpha", "alpha %U"),
                          Entry("b.desktop", "Beta Editor", "beta --edit=%f --name %c")},
                         recorder.Launcher());
        QCOMPARE(dialog.Programs->count(), 2);
        QCOMPARE(dialog.Programs->item(1)->text(), QString("Beta Editor"));
        QVERIFY(dialog.Prompt->text().contains("holiday photo.jpg"));
        // The first row starts selected; %U becomes a file URL, with the space escaped as %20.
        QCOMPARE(dialog.Command(), (QStringList{"alpha", "file:///pics/holiday%20photo.jpg"}));
        dialog.Programs->setCurrentRow(1);
        // %f is replaced inside a larger argument, and %c gives the entry's name as one argument
        // even though the name holds a space.
        QCOMPARE(dialog.Command(),
                 (QStringList{"beta", "--edit=/pics/holiday photo.jpg", "--name", "Beta Editor"}));
        dialog.Buttons->button(QDialogButtonBox::Open)->click();
        // Open starts exactly the command shown, once, and accepts the dialog.
        QCOMPARE(recorder.Started, (QList<QStringList>{dialog.Command()}));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void doubleClickOpensToo() {
        TRecorder recorder;
        TOpenWith dialog("/x.png", {Entry("a.desktop", "Alpha", "alpha")}, recorder.Launcher());
        // Emitting itemActivated acts like a double click or Enter on the row; an Exec with no
        // placeholder gets the path added at the end.
        emit dialog.Programs->itemActivated(dialog.Programs->item(0));
        QCOMPARE(recorder.Started, (QList<QStringList>{{"alpha", "/x.png"}}));
    }

    void noApplicationsSaysSoAndCannotOpen() {
        TRecorder recorder;
        TOpenWith dialog("/x/notes.png", {}, recorder.Launcher());
        QVERIFY(dialog.Prompt->text().startsWith("No program is registered for files of type"));
        QVERIFY(!dialog.Buttons->button(QDialogButtonBox::Open)->isEnabled());
        QVERIFY(dialog.Command().isEmpty());
        QVERIFY(!dialog.OpenSelected());
        QVERIFY(recorder.Started.isEmpty());
    }

    void aProgramThatCannotStartIsReportedAndTheChooserStays() {
        TRecorder recorder;
        recorder.Result = false;
        TOpenWith dialog("/x.png", {Entry("a.desktop", "Alpha", "/missing/alpha %f")},
                         recorder.Launcher());
        QString warning;
        // Queued before OpenSelected, because the warning box runs its modal loop inside that
        // call.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            warning = box->text();
            box->accept();
        });
        QVERIFY(!dialog.OpenSelected());
        QCOMPARE(warning, QString("Cannot start /missing/alpha."));
        // A failed start leaves the dialog open, so the result stays Rejected.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(recorder.Started, (QList<QStringList>{{"/missing/alpha", "/x.png"}}));
    }
};

QTEST_MAIN(OpenWithDialogTest)
#include "OpenWithDialogTest.moc"
