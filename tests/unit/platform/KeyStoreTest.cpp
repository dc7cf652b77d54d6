/*
 * Tests the file-backed store that maps hive, key path and value name to strings, kept in
 * registry.ini with registry.ini.lock beside it. Each write must reach the file at once. Two
 * objects or processes on one file must keep each other's values. A write that fails or is killed
 * must leave the old bytes and no extra file. Reads must notice any change of the file. An
 * unreadable or unparseable store is reported through Problem() and is never overwritten by a
 * store holding only the new value. Failure cases run in forked children, so file-size limits,
 * signals and a dropped user id stay out of the test process.
 */
#include "platform/KeyStore.h"

#include "platform/KeyStoreCache.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <vector>

namespace vz {
namespace {

const QString kRoot = QStringLiteral("SOFTWARE\\TREVOSK\\VistelloZavo");

// A missing file raises a test failure here and yields empty bytes.
QByteArray FileBytes(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// Files in `folder` besides the store and its lock: leftovers of a failed write.
QStringList StrayFiles(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    names.removeAll(QStringLiteral("registry.ini"));
    names.removeAll(QStringLiteral("registry.ini.lock"));
    return names;
}

// Runs `body` in a child process; returns its wait status.
int RunInChild(const std::function<int()>& body) {
    // The child runs body and leaves with _exit. That skips exit handlers and stack unwinding, so
    // the child does not remove the parent's temporary folder. An exception escaping body gives
    // code 99.
    const pid_t pid = fork();
    if (pid == 0) {
        int code = 99;
        try {
            code = body();
        } catch (...) {
        }
        _exit(code);
    }
    int status = 0;
    // Returns the raw wait status, which callers decode with WIFEXITED, WEXITSTATUS, WIFSIGNALED
    // or WTERMSIG.
    waitpid(pid, &status, 0);
    return status;
}

// Each test gets a fresh temporary folder. The store's own folder is not created in advance, so
// tests also show when it gets created.
class KeyStoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir_;
    QString Folder() const { return dir_.filePath(QStringLiteral("VistelloZavo")); }
    QString Path() const { return Folder() + QStringLiteral("/registry.ini"); }
};

TEST_F(KeyStoreTest, MissingStoreReadsAsEmptyWithoutCreatingAnything) {
    TKeyStore store(Path());
    EXPECT_FALSE(store.ReadValue(THive::CurrentUser, kRoot, QStringLiteral("x")).has_value());
    EXPECT_EQ(store.ReadString(THive::CurrentUser, kRoot, QStringLiteral("x"), "dflt"), "dflt");
    EXPECT_FALSE(store.KeyExists(THive::CurrentUser, kRoot));
    EXPECT_TRUE(store.ValueNames(THive::CurrentUser, kRoot).isEmpty());
    EXPECT_FALSE(store.DeleteKey(THive::CurrentUser, kRoot));
    // Read-only calls on a missing store must not create its folder.
    EXPECT_FALSE(QDir(Folder()).exists());
}

TEST_F(KeyStoreTest, WritesReachTheFileAtOnceUnderTheirHive) {
    TKeyStore store(Path());
    store.WriteString(THive::CurrentUser, kRoot + QStringLiteral("\\View"), "Zoom", "20");
    // The same relative path under two hives gives two separate sections, each prefixed with its
    // hive name.
    store.WriteString(THive::ClassesRoot, QStringLiteral(".jpg"), QString(), "Vistello");
    store.WriteString(THive::CurrentUser, QStringLiteral(".jpg"), QString(), "other");
    EXPECT_EQ(FileBytes(Path()).toStdString(),
              "[HKEY_CURRENT_USER\\SOFTWARE\\TREVOSK\\VistelloZavo\\View]\n"
              "Zoom=20\n"
              "\n"
              "[HKEY_CLASSES_ROOT\\.jpg]\n"
              "@=Vistello\n"
              "\n"
              "[HKEY_CURRENT_USER\\.jpg]\n"
              "@=other\n");
    // A fresh object finds the value even though the path has extra separators and other letter
    // case.
    EXPECT_EQ(TKeyStore(Path()).ReadString(THive::ClassesRoot, "\\.JPG\\", QString()), "Vistello");
    EXPECT_EQ(store.ReadString(THive::CurrentUser, ".jpg", QString()), "other");
}

TEST_F(KeyStoreTest, KeyOperationsForToolbarAndAssociations) {
    TKeyStore store(Path());
    const QString toolbar = kRoot + QStringLiteral("\\Toolbar");
    // Each value is named after the current count of values, so the names run 0, 1, 2.
    for (const char* name : {"Open", "Save", "Print"})
        store.WriteString(
            THive::CurrentUser, toolbar + "\\Current",
            QString::number(store.ValueNames(THive::CurrentUser, toolbar + "\\Current").size()),
            QString::fromLatin1(name));
    store.WriteString(THive::CurrentUser, kRoot + "\\View", "Zoom", "20");
    store.CreateKey(THive::CurrentUser, toolbar + "\\Available");

    EXPECT_EQ(store.ValueNames(THive::CurrentUser, toolbar + "\\Current"),
              QStringList({"0", "1", "2"}));
    EXPECT_EQ(store.ReadString(THive::CurrentUser, toolbar + "\\Current", "2"), "Print");
    EXPECT_TRUE(store.KeyExists(THive::CurrentUser, toolbar + "\\Available"));
    EXPECT_EQ(store.SubKeyNames(THive::CurrentUser, kRoot), QStringList({"Toolbar", "View"}));
    EXPECT_FALSE(store.KeyExists(THive::ClassesRoot, kRoot));

    EXPECT_TRUE(store.DeleteValue(THive::CurrentUser, toolbar + "\\Current", "1"));
    EXPECT_FALSE(store.DeleteValue(THive::CurrentUser, toolbar + "\\Current", "1"));
    EXPECT_EQ(store.ValueNames(THive::CurrentUser, toolbar + "\\Current"), QStringList({"0", "2"}));

    EXPECT_TRUE(store.DeleteKey(THive::CurrentUser, toolbar));
    EXPECT_FALSE(store.KeyExists(THive::CurrentUser, toolbar));
    EXPECT_FALSE(store.KeyExists(THive::CurrentUser, toolbar + "\\Available"));
    EXPECT_EQ(store.ReadString(THive::CurrentUser, kRoot + "\\View", "Zoom"), "20");
    // Deleting the key takes its whole subtree out of the file text.
    EXPECT_FALSE(FileBytes(Path()).contains("Toolbar"));
}

// A key written whole: the old content goes, the entries land in their order, other
// keys stay, and a key name that cannot be stored changes nothing at all.
TEST_F(KeyStoreTest, ReplaceKeyWritesTheWholeKeyInOneChange) {
    TKeyStore store(Path());
    const QString toolbar = kRoot + QStringLiteral("\\Toolbar");
    for (const char* name : {"0", "1", "2", "3"})
        store.WriteString(THive::CurrentUser, toolbar + "\\Current", name, "Old");
    store.WriteString(THive::CurrentUser, toolbar + "\\Stale", "x", "1");
    store.WriteString(THive::CurrentUser, kRoot + "\\View", "Zoom", "20");

    // Each entry is subkey, name and data. An empty subkey addresses the replaced key itself.
    store.ReplaceKey(THive::CurrentUser, toolbar,
                     {{"Available", "0", "BMail"},
                      {"Current", "0", "BOpen"},
                      {"Current", "1", "BSave"},
                      {"", "Own", "v"}});
    // "Stale" is gone, so the old subtree was removed before the entries were written.
    EXPECT_EQ(store.SubKeyNames(THive::CurrentUser, toolbar),
              QStringList({"Available", "Current"}));
    EXPECT_EQ(store.ValueNames(THive::CurrentUser, toolbar + "\\Current"), QStringList({"0", "1"}));
    EXPECT_EQ(store.ReadString(THive::CurrentUser, toolbar + "\\Current", "1"), "BSave");
    EXPECT_EQ(store.ReadString(THive::CurrentUser, toolbar, "Own"), "v");
    EXPECT_EQ(store.ReadString(THive::CurrentUser, kRoot + "\\View", "Zoom"), "20");

    const QByteArray before = FileBytes(Path());
    // The first entry is valid, but the second subkey contains a newline. The whole change must be
    // refused, and the file must stay byte for byte.
    EXPECT_THROW(store.ReplaceKey(THive::CurrentUser, toolbar,
                                  {{"Current", "0", "BNew"}, {"Bad\nName", "0", "x"}}),
                 EKeyStoreError);
    EXPECT_EQ(FileBytes(Path()), before);
}

TEST_F(KeyStoreTest, RefusesKeyPathsItCannotStore) {
    TKeyStore store(Path());
    store.WriteString(THive::CurrentUser, "A", "v", "1");
    const QByteArray before = FileBytes(Path());
    // Paths with a newline, paths made only of separators, and an empty path on DeleteKey (which
    // would mean the whole hive) all throw before the file is touched.
    EXPECT_THROW(store.WriteString(THive::CurrentUser, "A\nB", "v", "1"), EKeyStoreError);
    EXPECT_THROW(store.WriteString(THive::CurrentUser, "\\", "v", "1"), EKeyStoreError);
    EXPECT_THROW(store.DeleteKey(THive::CurrentUser, ""), EKeyStoreError); // the whole hive
    EXPECT_EQ(FileBytes(Path()), before);
}

TEST_F(KeyStoreTest, TwoStoreObjectsOnOneFileKeepEachOthersValues) {
    TKeyStore first(Path());
    TKeyStore second(Path());
    first.WriteString(THive::CurrentUser, kRoot + "\\View", "Zoom", "5");
    second.WriteString(THive::CurrentUser, kRoot + "\\View", "Center", "0");
    first.WriteString(THive::CurrentUser, kRoot + "\\View", "Zoom", "6");
    // Each object's write is based on the file as it is now, not on a stale copy. Otherwise Center
    // or the second Zoom would be lost.
    second.DeleteKey(THive::CurrentUser, kRoot + "\\Toolbar");
    // The loop iterates over copies of both objects, and the copies must read the same values.
    for (const TKeyStore& store : {first, second}) {
        EXPECT_EQ(store.ReadString(THive::CurrentUser, kRoot + "\\View", "Zoom"), "6");
        EXPECT_EQ(store.ReadString(THive::CurrentUser, kRoot + "\\View", "Center"), "0");
    }
}

TEST_F(KeyStoreTest, ConcurrentProcessesLoseNoValue) {
    constexpr int kWriters = 4;
    constexpr int kValues = 40;
    // A value written before the children start must survive their writes.
    TKeyStore(Path()).WriteString(THive::CurrentUser, kRoot + "\\Shared", "Kept", "yes");
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t pid = fork();
        if (pid == 0) {
            int code = 0;
            try {
                TKeyStore store(Path());
                for (int v = 0; v < kValues; ++v) {
                    // Each writer puts 40 values under its own key and updates one shared value in
                    // between. This interleaves read-modify-write cycles on one file.
                    store.WriteString(THive::CurrentUser, kRoot + QStringLiteral("\\W%1").arg(w),
                                      QStringLiteral("V%1").arg(v),
                                      QStringLiteral("%1-%2").arg(w).arg(v));
                    store.WriteString(THive::CurrentUser, kRoot + "\\Shared", "Last",
                                      QString::number(w));
                }
            } catch (...) {
                code = 1;
            }
            _exit(code);
        }
        ASSERT_GT(pid, 0);
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    TKeyStore store(Path());
    for (int w = 0; w < kWriters; ++w) {
        const QString key = kRoot + QStringLiteral("\\W%1").arg(w);
        // All 40 values of every writer must be present, so no writer's change was lost to
        // another's.
        ASSERT_EQ(store.ValueNames(THive::CurrentUser, key).size(), kValues) << w;
        for (int v = 0; v < kValues; ++v)
            EXPECT_EQ(store.ReadString(THive::CurrentUser, key, QStringLiteral("V%1").arg(v)),
                      QStringLiteral("%1-%2").arg(w).arg(v));
    }
    EXPECT_EQ(store.ReadString(THive::CurrentUser, kRoot + "\\Shared", "Kept"), "yes");
    const int last = store.ReadString(THive::CurrentUser, kRoot + "\\Shared", "Last").toInt();
    // The shared value must hold one of the writers' numbers, not a mixture.
    EXPECT_TRUE(last >= 0 && last < kWriters);
    EXPECT_TRUE(StrayFiles(Folder()).isEmpty());
}

// A write that runs out of space (here: the file size limit) leaves the old file
// byte for byte and reports the error; no temporary file stays behind.
TEST_F(KeyStoreTest, FullDiskLeavesTheOldFileAndRaises) {
    TKeyStore(Path()).WriteString(THive::CurrentUser, kRoot + "\\App", "Last", "/a/b.png");
    const QByteArray before = FileBytes(Path());
    const int status = RunInChild([&] {
        signal(SIGXFSZ, SIG_IGN); // writes past the limit fail with EFBIG instead
        // The limit lets the old file be rewritten but not with a 4096-character value added.
        rlimit limit{static_cast<rlim_t>(before.size() + 10),
                     static_cast<rlim_t>(before.size() + 10)};
        setrlimit(RLIMIT_FSIZE, &limit);
        try {
            TKeyStore(Path()).WriteString(THive::CurrentUser, kRoot + "\\App", "Big",
                                          QString(4096, QLatin1Char('x')));
        } catch (const EKeyStoreError& e) {
            // The child's exit code reports the outcome: 0 for an error naming the path, 2 for an
            // error without it, 1 for no error.
            return QString::fromUtf8(e.what()).contains(Path()) ? 0 : 2;
        }
        return 1;
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no error raised, 2: message without the file";
    EXPECT_EQ(FileBytes(Path()), before);
    EXPECT_TRUE(StrayFiles(Folder()).isEmpty());
}

// A writer killed in the middle of writing leaves the old store readable and no
// temporary file: it never had a name.
TEST_F(KeyStoreTest, CrashDuringAWriteLeavesTheOldFile) {
    TKeyStore(Path()).WriteString(THive::CurrentUser, kRoot + "\\View", "Zoom", "7");
    const QByteArray before = FileBytes(Path());
    const int status = RunInChild([&] {
        // Without ignoring SIGXFSZ, as the other test does, the write crossing the limit kills the
        // child.
        rlimit limit{static_cast<rlim_t>(before.size() + 10),
                     static_cast<rlim_t>(before.size() + 10)};
        setrlimit(RLIMIT_FSIZE, &limit); // SIGXFSZ kills the process mid-write
        TKeyStore(Path()).WriteString(THive::CurrentUser, kRoot + "\\View", "Big",
                                      QString(4096, QLatin1Char('x')));
        return 0;
    });
    // The child must die of the signal, which proves the write was cut off midway.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(FileBytes(Path()), before);
    EXPECT_TRUE(StrayFiles(Folder()).isEmpty());

    TKeyStore store(Path());
    EXPECT_EQ(store.ReadString(THive::CurrentUser, kRoot + "\\View", "Zoom"), "7");
    // After the killed writer, a new store reads the old value and can write again.
    store.WriteString(THive::CurrentUser, kRoot + "\\View", "Center", "1");
    EXPECT_EQ(store.ReadString(THive::CurrentUser, kRoot + "\\View", "Zoom"), "7");
    EXPECT_TRUE(StrayFiles(Folder()).isEmpty());
}

// A folder the writer may not write into: the old file stays and the error names it.
TEST_F(KeyStoreTest, ReadOnlyFolderLeavesTheOldFileAndRaises) {
    TKeyStore(Path()).WriteString(THive::CurrentUser, kRoot + "\\View", "Zoom", "7");
    // The lock file is writable by others, so the unprivileged child can still take the lock. The
    // store file is readable by others. Folder mode 0555 then forbids creating any file in the
    // folder.
    QFile::setPermissions(Path() + ".lock", QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadOther | QFileDevice::WriteOther);
    QFile::setPermissions(Path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ReadOther);
    ASSERT_EQ(chmod(QFile::encodeName(Folder()).constData(), 0555), 0);
    // The parent folder must be enterable by the unprivileged user.
    ASSERT_EQ(chmod(QFile::encodeName(dir_.path()).constData(), 0755), 0);
    const QByteArray before = FileBytes(Path());
    const int status = RunInChild([&] {
        // Root ignores permissions, so the child switches to an unprivileged user and group id,
        // returning 3 if that fails.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 3;
        try {
            TKeyStore(Path()).WriteString(THive::CurrentUser, kRoot + "\\View", "Zoom", "8");
        } catch (const EKeyStoreError& e) {
            return QString::fromUtf8(e.what()).contains(Path()) ? 0 : 2;
        }
        return 1;
    });
    // Write permission is restored so the file can be checked and the temporary folder removed.
    chmod(QFile::encodeName(Folder()).constData(), 0755);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no error, 2: message without the file, 3: setuid";
    EXPECT_EQ(FileBytes(Path()), before);
    EXPECT_TRUE(StrayFiles(Folder()).isEmpty());
}

// A store that exists but cannot be read is never replaced by one holding only the
// new value.
TEST_F(KeyStoreTest, UnreadableStoreIsNotOverwritten) {
    // A folder sits where the file should be, so the store exists but cannot be read as a file.
    ASSERT_TRUE(QDir().mkpath(Path())); // a folder where the file should be
    TKeyStore store(Path());
    EXPECT_FALSE(store.KeyExists(THive::CurrentUser, kRoot));
    EXPECT_THROW(store.WriteString(THive::CurrentUser, kRoot, "v", "1"), EKeyStoreError);
    EXPECT_TRUE(QFileInfo(Path()).isDir());
}

// A store read once is parsed again whenever another program changes the file,
// however it does: replacing it (same size and times), rewriting it in place with
// another size, or in place with the same size and another time.
TEST_F(KeyStoreTest, ReadsSeeEveryChangeOfTheFile) {
    TKeyStore store(Path());
    store.WriteString(THive::CurrentUser, kRoot + "\\View", "Zoom", "20");
    const QString key = kRoot + "\\View";
    auto setTimes = [&](const QString& path, const timespec& when) {
        const timespec times[2] = {when, when};
        ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    };
    auto writeInPlace = [&](const QByteArray& bytes) {
        QFile file(Path());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite | QIODevice::Truncate));
        file.write(bytes);
    };
    const QByteArray header = "[HKEY_CURRENT_USER\\SOFTWARE\\TREVOSK\\VistelloZavo\\View]\n";
    // A fixed time lets the replacements below match the old file in size and times.
    const timespec fixed{1700000000, 0};
    setTimes(Path(), fixed);
    EXPECT_EQ(store.ReadString(THive::CurrentUser, key, "Zoom"), "20");

    // Replaced by another file of the same size and times.
    const QString other = Folder() + "/other.ini";
    {
        QFile file(other);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(header + "Zoom=21\n");
    }
    setTimes(other, fixed);
    // The renamed file has the same size and times as the old one. Only the file itself has
    // changed.
    ASSERT_EQ(rename(QFile::encodeName(other).constData(), QFile::encodeName(Path()).constData()),
              0);
    EXPECT_EQ(store.ReadString(THive::CurrentUser, key, "Zoom"), "21");

    // This is an in-place rewrite with another size ("Zoom=3" is shorter) but the same times.
    writeInPlace(header + "Zoom=3\n");
    setTimes(Path(), fixed);
    EXPECT_EQ(store.ReadString(THive::CurrentUser, key, "Zoom"), "3");

    // This rewrite has the same size as the previous one, and the modification time moves by one
    // nanosecond. Change detection must see sub-second differences.
    writeInPlace(header + "Zoom=4\n");
    setTimes(Path(), timespec{1700000000, 1});
    EXPECT_EQ(store.ReadString(THive::CurrentUser, key, "Zoom"), "4");
    // A copy of the store also reads the current file.
    EXPECT_EQ(TKeyStore(store).ReadString(THive::CurrentUser, key, "Zoom"), "4");
}

// A store that is no text (here a binary file) reads as empty; the first change
// keeps it byte for byte as registry.ini.unreadable and writes a new store; an
// earlier kept file is never overwritten.
TEST_F(KeyStoreTest, UnparseableStoreIsKeptBesideTheNewOne) {
    ASSERT_TRUE(QDir().mkpath(Folder()));
    QByteArray binary(16 * 1024, '\0');
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = char((i * 131 + 7) % 256);
    // A valid section occupies the first 26 bytes. The rest is not text, so the whole file reads
    // as empty and "x" must not be found.
    binary.replace(0, 26, "[HKEY_CURRENT_USER\\x]\nv=1\n");
    auto writeFile = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    writeFile(Path(), binary);
    TKeyStore store(Path());
    EXPECT_FALSE(store.KeyExists(THive::CurrentUser, "x"));
    const std::optional<QString> problem = store.Problem();
    ASSERT_TRUE(problem.has_value());
    // The problem text quotes both the store's path and the path it would be kept under.
    EXPECT_TRUE(problem->contains("\"" + Path() + "\"")) << problem->toStdString();
    EXPECT_TRUE(problem->contains("\"" + Path() + ".unreadable\"")) << problem->toStdString();

    // The first write moves the binary file aside unchanged, starts a new store holding only the
    // new value, and clears the problem.
    store.WriteString(THive::CurrentUser, kRoot + "\\View", "Zoom", "7");
    EXPECT_EQ(FileBytes(Path() + ".unreadable"), binary);
    EXPECT_EQ(FileBytes(Path()).toStdString(),
              "[HKEY_CURRENT_USER\\SOFTWARE\\TREVOSK\\VistelloZavo\\View]\nZoom=7\n");
    EXPECT_FALSE(store.Problem().has_value());

    // Broken again, while an earlier kept file is there: nothing is changed.
    binary[100] = 'X';
    writeFile(Path(), binary);
    EXPECT_THROW(store.WriteString(THive::CurrentUser, kRoot + "\\View", "Zoom", "8"),
                 EKeyStoreError);
    EXPECT_EQ(FileBytes(Path()), binary);
    EXPECT_NE(FileBytes(Path() + ".unreadable"), binary);
    EXPECT_EQ(StrayFiles(Folder()), QStringList{"registry.ini.unreadable"});
}

// Every state of the store that keeps the program from reading or saving it is
// named once, with the file and the reason; writes then leave the file as it was.
TEST_F(KeyStoreTest, ProblemNamesTheFileAndTheReason) {
    // Make prepares the folder and file for the case. Reason must follow the quoted path in the
    // problem text. AsUser runs the check without root rights.
    struct TCase {
        const char* Name;
        std::function<void(const QString& folder, const QString& path)> Make;
        const char* Reason; // nullptr: no problem
        bool AsUser;        // checked as an ordinary user (root reads and writes anyway)
    };
    auto writeFile = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    };
    const QByteArray good = "[HKEY_CURRENT_USER\\A]\nv=1\n";
    const TCase cases[] = {
        {"missing", [](const QString&, const QString&) {}, nullptr, false},
        {"good", [&](const QString&, const QString& p) { writeFile(p, good); }, nullptr, false},
        {"folder", [](const QString&, const QString& p) { QDir().mkpath(p); }, "Is a directory",
         false},
        {"too large",
         [&](const QString&, const QString& p) {
             writeFile(p, good);
             // One byte past the cache's size limit makes the store count as too large.
             QFile(p).resize(TKeyStoreCache::kMaxStoreSize + 1);
         },
         "file too large", false},
        {"unreadable",
         [&](const QString&, const QString& p) {
             writeFile(p, good);
             // Mode 0200 lets the owner write but not read.
             chmod(QFile::encodeName(p).constData(), 0200);
         },
         "Permission denied", true},
        {"read-only file",
         [&](const QString&, const QString& p) {
             writeFile(p, good);
             chmod(QFile::encodeName(p).constData(), 0444);
         },
         "file is read-only", false},
        {"read-only folder",
         [&](const QString& f, const QString& p) {
             // The file and the lock stay writable, but the folder forbids creating files, so no
             // replacement file can be made.
             writeFile(p, good);
             chmod(QFile::encodeName(p).constData(), 0666);
             writeFile(p + ".lock", QByteArray());
             chmod(QFile::encodeName(p + ".lock").constData(), 0666);
             chmod(QFile::encodeName(f).constData(), 0555);
         },
         "Permission denied", true},
    };
    for (const TCase& c : cases) {
        QTemporaryDir dir;
        const QString folder = dir.filePath("VistelloZavo");
        const QString path = folder + "/registry.ini";
        QDir().mkpath(folder);
        // The temporary folder must be enterable after a possible switch to the unprivileged user.
        chmod(QFile::encodeName(dir.path()).constData(), 0755);
        c.Make(folder, path);
        const int status = RunInChild([&] {
            // Return codes: 3 means the user switch failed, 4 means a problem where none was
            // expected, 5 means a missing or different message, 6 means the write went through.
            if (c.AsUser && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 3;
            TKeyStore store(path);
            const std::optional<QString> problem = store.Problem();
            if (c.Reason == nullptr) return problem ? 4 : 0;
            // The message form is the quoted path, a colon, then the reason.
            if (!problem || !problem->contains("\"" + path + "\": " + c.Reason)) return 5;
            try {
                // With a problem reported, any write must throw.
                store.WriteString(THive::CurrentUser, "A", "v", "2");
            } catch (const EKeyStoreError&) {
                return 0;
            }
            return 6;
        });
        chmod(QFile::encodeName(folder).constData(), 0755);
        ASSERT_TRUE(WIFEXITED(status)) << c.Name;
        EXPECT_EQ(WEXITSTATUS(status), 0)
            << c.Name << " (3: no user, 4: a problem, 5: no or another message, 6: written)";
        // Files still the size of the good content are made readable and must hold it unchanged.
        // The too-large case differs in size and is skipped.
        if (QFileInfo(path).isFile() && QFileInfo(path).size() == good.size()) {
            chmod(QFile::encodeName(path).constData(), 0644);
            EXPECT_EQ(FileBytes(path), good) << c.Name;
        }
        // Only the "folder" case may leave a directory at the store's path.
        EXPECT_EQ(QFileInfo(path).isDir(), std::string(c.Name) == "folder") << c.Name;
    }
}

TEST(KeyStorePathTest, DefaultStoreLivesInTheConfigFolder) {
    QTemporaryDir dir;
    const QByteArray old = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
    // The default store file sits in the VistelloZavo folder under XDG_CONFIG_HOME.
    EXPECT_EQ(TKeyStore().FilePath(), dir.path() + QStringLiteral("/VistelloZavo/registry.ini"));
    qputenv("XDG_CONFIG_HOME", old);
}

} // namespace
} // namespace vz
