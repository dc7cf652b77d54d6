// Rename, delete and Save As in the viewer: the navigator's list follows each change in
// place, so stepping goes on as expected without the folder being read again on the
// interface thread; the folder watcher still catches up with everything else.

#include "ui/app/window/WindowFixture.h"

#include <QThread>
#include <QtTest>

using namespace vz;
using namespace vz::test;

class TFileChangesTest : public QObject {
    Q_OBJECT
private slots:
    void listFollowsTheChangeInPlace_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("answer"); // the new name or the Save As target
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("stepsTo");
        const QStringList withoutB{"a.png", "c.png"};
        const QStringList renamed{"a.png", "c.png", "d.png"};
        const QStringList saved{"a.png", "B.png", "c.png", "d.bmp"};
        const QStringList unchanged{"a.png", "B.png", "c.png"};
        QTest::newRow("delete, PgDn: the file that followed")
            << "B.png" << int(acRecycleImage) << "" << withoutB << int(acNextImage) << "c.png";
        QTest::newRow("delete, PgUp: the file before")
            << "B.png" << int(acRecycleImage) << "" << withoutB << int(acPreviousImage) << "a.png";
        QTest::newRow("rename, PgDn: on from its new place")
            << "B.png" << int(acRenameImage) << "d.png" << renamed << int(acNextImage) << "a.png";
        QTest::newRow("rename, PgUp: back from its new place")
            << "B.png" << int(acRenameImage) << "d.png" << renamed << int(acPreviousImage)
            << "c.png";
        QTest::newRow("save as beside it, PgDn: the new file")
            << "c.png" << int(acSaveImage) << "d.bmp" << saved << int(acNextImage) << "d.bmp";
        QTest::newRow("save as elsewhere: the list as it was")
            << "c.png" << int(acSaveImage) << "../elsewhere.bmp" << unchanged << int(acNextImage)
            << "a.png";
    }
    void listFollowsTheChangeInPlace() {
        QFETCH(QString, start);
        QFETCH(int, action);
        QFETCH(QString, answer);
        QFETCH(QStringList, listed);
        QFETCH(int, step);
        QFETCH(QString, stepsTo);
        TWindowFixture f(start);
        TViewerFrame& frame = f.Frame();
        frame.Confirm = [](const QString&) { return true; };
        frame.InputBox = [&](const QString&, const QString&, const QString&) { return answer; };
        frame.AskSaveFileName = [&](const QString&, const QString&) { return f.Picture(answer); };
        QTRY_VERIFY(f.document->FileList.Listed());
        // Written behind the program's back: only a listing of the folder finds it.
        WritePicture(f.Picture("zz.png"), 5, 5, qRgb(1, 1, 1));

        frame.RunAction(action);
        QCOMPARE(Names(f.document->FileList.Files), listed);
        frame.RunAction(step);
        QVERIFY(f.WaitForPicture(stepsTo));

        // The watcher lists the folder again off the interface thread.
        QTRY_VERIFY_WITH_TIMEOUT(f.document->FileList.Files.contains(f.Picture("zz.png")), 5000);
        listed << "zz.png";
        QCOMPARE(Names(f.document->FileList.Files), listed);
    }

    void renameIntoAnotherFolderListsThatFolder() {
        TWindowFixture f("B.png");
        QDir().mkpath(f.home.path() + "/other");
        WritePicture(f.home.path() + "/other/x.png", 5, 5, qRgb(1, 1, 1));
        const QString target = f.home.path() + "/other/y.png";
        f.Frame().InputBox = [&](const QString&, const QString&, const QString&) { return target; };
        QTRY_VERIFY(f.document->FileList.Listed());
        f.Frame().RunAction(acRenameImage);
        QCOMPARE(f.document->FileName, target);
        QCOMPARE(f.document->FileList.Folder, f.home.path() + "/other/");
        QTRY_VERIFY(f.document->FileList.Listed());
        QCOMPARE(Names(f.document->FileList.Files), (QStringList{"x.png", "y.png"}));
        f.Frame().RunAction(acPreviousImage);
        QVERIFY(QTest::qWaitFor([&] { return f.document->FileName.endsWith("/other/x.png"); }));
    }

    void changeWhileTheListingRunsIsNotLost() {
        TWindowFixture f("B.png");
        // The listing that started with the window is done on its worker, from before
        // the rename, but not handed over yet (no events have run).
        QThread::msleep(200);
        f.Frame().InputBox = [](const QString&, const QString&, const QString&) {
            return QStringLiteral("d.png");
        };
        f.Frame().RunAction(acRenameImage);
        QTRY_VERIFY(f.document->FileList.Listed());
        QCOMPARE(Names(f.document->FileList.Files), (QStringList{"a.png", "c.png", "d.png"}));
        f.Frame().RunAction(acNextImage);
        QVERIFY(f.WaitForPicture("a.png"));
    }
};

QTEST_MAIN(TFileChangesTest)
#include "FileChangesTest.moc"
