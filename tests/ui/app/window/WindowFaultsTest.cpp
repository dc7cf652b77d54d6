// The window when its settings store is unusable at start and when a save fails: a
// message box says what happened, the window works on, and nothing the user owns is
// harmed.

#include "ui/app/window/WindowFixture.h"

#include "imaging/files/FormatTable.h"
#include "platform/KeyStoreCache.h"
#include "settings/Settings.h"
#include "support/FileSizeLimit.h"
#include "ui/ModalDialogs.h"

#include <QCryptographicHash>
#include <QDir>
#include <QMessageBox>
#include <QtTest>

#include <fcntl.h>
#include <linux/fs.h>
#include <random>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vz;
using namespace vz::test;

namespace {

// Scans every top-level widget for a visible QMessageBox; the test polls it with QTRY_VERIFY
// because the box only comes up once the window is shown and events are processed.
bool MessageShown() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMessageBox*>(w) && w->isVisible()) return true;
    return false;
}

// The bytes of a file as a digest, or "folder" / "none".
QByteArray Fingerprint(const QString& path) {
    // The directory check comes first so that a folder, a file that cannot be opened ("none") and
    // a readable file (hex SHA-256 of its bytes) each give a different token, and comparing tokens
    // before and after the run shows whether the store was touched.
    const QFileInfo info(path);
    if (info.isDir()) return "folder";
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return "none";
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result().toHex();
}

// Sets or clears the immutable attribute, the one write protection that holds
// for root too; false where the file system has none.
bool SetImmutable(const QString& folder, bool on) {
    // Reads the inode flags, flips only FS_IMMUTABLE_FL and writes them back; the set is skipped
    // when the get failed, and the descriptor is closed either way.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done;
}

// A failed QVERIFY here records the failure and returns from this helper only, so the calling test
// goes on.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The fixed seed gives the same bytes on every call and every run, so a failing case can be
// repeated exactly.
QByteArray Noise(int size) {
    QByteArray bytes(size, '\0');
    std::mt19937 random(3);
    for (char& c : bytes)
        c = char(random());
    return bytes;
}

} // namespace

class WindowFaultsTest : public QObject {
    Q_OBJECT
private slots:
    // Each row names a way to break the store, and the reasons column lists the texts accepted
    // after the path. The read-only folder row has two because root write-protects with the
    // immutable flag, which fails with "Operation not permitted", while other users get
    // "Permission denied" from the mode bits.
    void startsWhateverStateTheSettingsStoreIsIn_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("reasons"); // one of them follows the file's name
        QTest::newRow("a folder") << "folder" << QStringList{"Is a directory"};
        QTest::newRow("larger than the limit") << "large" << QStringList{"file too large"};
        QTest::newRow("unreadable") << "unreadable" << QStringList{"Permission denied"};
        QTest::newRow("read-only folder")
            << "read-only folder" << QStringList{"Permission denied", "Operation not permitted"};
        QTest::newRow("not text") << "binary" << QStringList{"cannot be read"};
    }
    void startsWhateverStateTheSettingsStoreIsIn() {
        QFETCH(QString, state);
        QFETCH(QStringList, reasons);
        TWindowFixture f;
        // Stopping the first run leaves a store file behind, which the next step checks and the
        // states below then damage.
        f.Stop(); // a first run: the store holds the view settings
        const QString folder = qEnvironmentVariable("XDG_CONFIG_HOME") + "/VistelloZavo";
        const QString path = folder + "/registry.ini";
        QVERIFY(QFileInfo(path).isFile());
        const QByteArray binary = Noise(16 * 1024);
        if (state == "folder") {
            QVERIFY(QFile::remove(path));
            QVERIFY(QDir().mkpath(path + "/inside"));
        } else if (state == "large") {
            // One byte over the store's size limit, so the size check alone rejects it.
            QVERIFY(QFile(path).resize(TKeyStoreCache::kMaxStoreSize + 1));
        } else if (state == "unreadable") {
            if (::geteuid() == 0) QSKIP("root reads every file");
            QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        } else if (state == "read-only folder") {
            // Root ignores mode bits, so root needs the immutable flag; others get mode 0555,
            // which takes write access to the folder away. If neither works, the row is skipped.
            if (::geteuid() == 0 ? !SetImmutable(folder, true)
                                 : ::chmod(QFile::encodeName(folder).constData(), 0555) != 0)
                QSKIP("the folder cannot be write-protected here");
        } else if (state == "binary") {
            WriteFile(path, binary);
        }
        // Taken after the damage, so the comparison after the run shows that the program left the
        // broken store exactly as it found it.
        const QByteArray before = Fingerprint(path);
        // Declared after the fixture, so it runs first on any exit, early failures included. It
        // lifts both folder protections and gives the owner read and write access again, so the
        // temporary home can be removed.
        const auto restore = qScopeGuard([&] {
            SetImmutable(folder, false);
            ::chmod(QFile::encodeName(folder).constData(), 0755);
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        });

        f.Start();
        f.window->show();
        QTRY_VERIFY(MessageShown());
        const QStringList messages = TakeMessages();
        QCOMPARE(messages.size(), 1);
        bool named = false;
        for (const QString& reason : reasons)
            named = named || messages[0].contains("\"" + path + "\": " + reason) ||
                    (state == "binary" && messages[0].contains("\"" + path + "\" " + reason));
        QVERIFY2(named, qPrintable(messages[0]));

        // The window works on, with the defaults, and says nothing more.
        QCOMPARE(f.document->Zoom, 20);
        // Zooming, captions and status bar all change settings, so the save at Stop has something
        // to write even though the store was bad at start.
        f.Frame().RunAction(acZoomIn);
        QCOMPARE(f.document->Zoom, 21);
        f.window->Item(TMenuCommand::Captions)->trigger();
        f.window->Item(TMenuCommand::StatusBar)->trigger();
        QTest::qWait(50);
        // The 50 ms wait gives any delayed second message a chance to appear before the check that
        // there is none.
        QVERIFY(TakeMessages().isEmpty());
        f.Stop();

        if (state == "binary") {
            // Kept under the name the message gave, and a new store in its place.
            QCOMPARE(Fingerprint(path + ".unreadable"), before);
            // A store that cannot be opened yields the single byte \1 in place of its text.
            QVERIFY(TKeyStoreFile::IsText(QByteArray::fromStdString([&] {
                QFile file(path);
                return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString()
                                                      : std::string("\1");
            }())));
            // A fresh settings object reads the zoom of 21 set during the run, so the new store in
            // place of the binary file was really written.
            QCOMPARE(TSettings().Read(kViewZoom), 21);
        } else {
            QCOMPARE(Fingerprint(path), before);
            QVERIFY(!QFile::exists(path + ".unreadable"));
        }
    }

    // Saving onto a full disk in every writable format: one message box, and the file
    // that was there stays as it was, with no temporary file beside it.
    void failedSaveShowsAMessageAndKeepsTheFile() {
        TWindowFixture f;
        QImage noise(128, 128, QImage::Format_RGB32);
        // One random byte for each of the 4 bytes of every RGB32 pixel. Random pixels compress
        // poorly, so each encoding needs more than the 1024 bytes allowed below.
        const QByteArray bytes = Noise(128 * 128 * 4);
        std::memcpy(noise.bits(), bytes.constData(), std::size_t(bytes.size()));
        QVERIFY(noise.save(f.Picture("noise.png")));
        f.Stop();
        // Restarting on the saved picture makes it the document every format below saves.
        f.Start("noise.png");
        QCOMPARE(f.document->Bitmap.Width(), 128);
        const QString folder = f.home.path() + "/out";
        QVERIFY(QDir().mkpath(folder));
        const QByteArray old = "the picture that was here before";
        for (const TFormatEntry& entry : FormatTable()) {
            if (entry.WriteKind == TWriteKind::None) continue;
            const QString target = folder + "/old" + QString::fromLatin1(entry.Extension).toLower();
            WriteFile(target, old);
            // Answers the save dialog with the target, so no dialog opens.
            f.Frame().AskSaveFileName = [&](const QString&, const QString&) { return target; };
            {
                // The limit holds only within this block, for the save alone, and is gone before
                // the file is read back.
                TFileSizeLimit limit(1024);
                f.Frame().RunAction(acSaveImage);
            }
            const QStringList messages = TakeMessages();
            QVERIFY2(messages.size() == 1, qPrintable(target));
            QFile written(target);
            QVERIFY(written.open(QIODevice::ReadOnly));
            QVERIFY2(written.readAll() == old, qPrintable(target));
            // Hidden files are listed too, so a leftover temporary file next to the target would
            // fail this check.
            QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                     QStringList{QFileInfo(target).fileName()});
            // Removing the target leaves the folder empty for the next format's listing.
            QVERIFY(QFile::remove(target));
        }
    }
};

QTEST_MAIN(WindowFaultsTest)
#include "WindowFaultsTest.moc"
