#include "platform/KeyStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <vector>

namespace vz {
namespace {

const QString kRoot = QStringLiteral("SOFTWARE\\TREVOSK\\VistelloZavo");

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
    waitpid(pid, &status, 0);
    return status;
}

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
    EXPECT_FALSE(QDir(Folder()).exists());
}

TEST_F(KeyStoreTest, WritesReachTheFileAtOnceUnderTheirHive) {
    TKeyStore store(Path());
    store.WriteString(THive::CurrentUser, kRoot + QStringLiteral("\\View"), "Zoom", "20");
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
    EXPECT_EQ(TKeyStore(Path()).ReadString(THive::ClassesRoot, "\\.JPG\\", QString()), "Vistello");
    EXPECT_EQ(store.ReadString(THive::CurrentUser, ".jpg", QString()), "other");
}

TEST_F(KeyStoreTest, KeyOperationsForToolbarAndAssociations) {
    TKeyStore store(Path());
    const QString toolbar = kRoot + QStringLiteral("\\Toolbar");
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

    store.ReplaceKey(THive::CurrentUser, toolbar,
                     {{"Available", "0", "BMail"},
                      {"Current", "0", "BOpen"},
                      {"Current", "1", "BSave"},
                      {"", "Own", "v"}});
    EXPECT_EQ(store.SubKeyNames(THive::CurrentUser, toolbar),
              QStringList({"Available", "Current"}));
    EXPECT_EQ(store.ValueNames(THive::CurrentUser, toolbar + "\\Current"), QStringList({"0", "1"}));
    EXPECT_EQ(store.ReadString(THive::CurrentUser, toolbar + "\\Current", "1"), "BSave");
    EXPECT_EQ(store.ReadString(THive::CurrentUser, toolbar, "Own"), "v");
    EXPECT_EQ(store.ReadString(THive::CurrentUser, kRoot + "\\View", "Zoom"), "20");

    const QByteArray before = FileBytes(Path());
    EXPECT_THROW(store.ReplaceKey(THive::CurrentUser, toolbar,
                                  {{"Current", "0", "BNew"}, {"Bad\nName", "0", "x"}}),
                 EKeyStoreError);
    EXPECT_EQ(FileBytes(Path()), before);
}

TEST_F(KeyStoreTest, RefusesKeyPathsItCannotStore) {
    TKeyStore store(Path());
    store.WriteString(THive::CurrentUser, "A", "v", "1");
    const QByteArray before = FileBytes(Path());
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
    second.DeleteKey(THive::CurrentUser, kRoot + "\\Toolbar");
    for (const TKeyStore& store : {first, second}) {
        EXPECT_EQ(store.ReadString(THive::CurrentUser, kRoot + "\\View", "Zoom"), "6");
        EXPECT_EQ(store.ReadString(THive::CurrentUser, kRoot + "\\View", "Center"), "0");
    }
}

TEST_F(KeyStoreTest, ConcurrentProcessesLoseNoValue) {
    constexpr int kWriters = 4;
    constexpr int kValues = 40;
    TKeyStore(Path()).WriteString(THive::CurrentUser, kRoot + "\\Shared", "Kept", "yes");
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t pid = fork();
        if (pid == 0) {
            int code = 0;
            try {
                TKeyStore store(Path());
                for (int v = 0; v < kValues; ++v) {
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
        ASSERT_EQ(store.ValueNames(THive::CurrentUser, key).size(), kValues) << w;
        for (int v = 0; v < kValues; ++v)
            EXPECT_EQ(store.ReadString(THive::CurrentUser, key, QStringLiteral("V%1").arg(v)),
                      QStringLiteral("%1-%2").arg(w).arg(v));
    }
    EXPECT_EQ(store.ReadString(THive::CurrentUser, kRoot + "\\Shared", "Kept"), "yes");
    const int last = store.ReadString(THive::CurrentUser, kRoot + "\\Shared", "Last").toInt();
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
        rlimit limit{static_cast<rlim_t>(before.size() + 10),
                     static_cast<rlim_t>(before.size() + 10)};
        setrlimit(RLIMIT_FSIZE, &limit);
        try {
            TKeyStore(Path()).WriteString(THive::CurrentUser, kRoot + "\\App", "Big",
                                          QString(4096, QLatin1Char('x')));
        } catch (const EKeyStoreError& e) {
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
        rlimit limit{static_cast<rlim_t>(before.size() + 10),
                     static_cast<rlim_t>(before.size() + 10)};
        setrlimit(RLIMIT_FSIZE, &limit); // SIGXFSZ kills the process mid-write
        TKeyStore(Path()).WriteString(THive::CurrentUser, kRoot + "\\View", "Big",
                                      QString(4096, QLatin1Char('x')));
        return 0;
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(FileBytes(Path()), before);
    EXPECT_TRUE(StrayFiles(Folder()).isEmpty());

    TKeyStore store(Path());
    EXPECT_EQ(store.ReadString(THive::CurrentUser, kRoot + "\\View", "Zoom"), "7");
    store.WriteString(THive::CurrentUser, kRoot + "\\View", "Center", "1");
    EXPECT_EQ(store.ReadString(THive::CurrentUser, kRoot + "\\View", "Zoom"), "7");
    EXPECT_TRUE(StrayFiles(Folder()).isEmpty());
}

// A folder the writer may not write into: the old file stays and the error names it.
TEST_F(KeyStoreTest, ReadOnlyFolderLeavesTheOldFileAndRaises) {
    TKeyStore(Path()).WriteString(THive::CurrentUser, kRoot + "\\View", "Zoom", "7");
    QFile::setPermissions(Path() + ".lock", QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadOther | QFileDevice::WriteOther);
    QFile::setPermissions(Path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ReadOther);
    ASSERT_EQ(chmod(QFile::encodeName(Folder()).constData(), 0555), 0);
    ASSERT_EQ(chmod(QFile::encodeName(dir_.path()).constData(), 0755), 0);
    const QByteArray before = FileBytes(Path());
    const int status = RunInChild([&] {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 3;
        try {
            TKeyStore(Path()).WriteString(THive::CurrentUser, kRoot + "\\View", "Zoom", "8");
        } catch (const EKeyStoreError& e) {
            return QString::fromUtf8(e.what()).contains(Path()) ? 0 : 2;
        }
        return 1;
    });
    chmod(QFile::encodeName(Folder()).constData(), 0755);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no error, 2: message without the file, 3: setuid";
    EXPECT_EQ(FileBytes(Path()), before);
    EXPECT_TRUE(StrayFiles(Folder()).isEmpty());
}

// A store that exists but cannot be read is never replaced by one holding only the
// new value.
TEST_F(KeyStoreTest, UnreadableStoreIsNotOverwritten) {
    ASSERT_TRUE(QDir().mkpath(Path())); // a folder where the file should be
    TKeyStore store(Path());
    EXPECT_FALSE(store.KeyExists(THive::CurrentUser, kRoot));
    EXPECT_THROW(store.WriteString(THive::CurrentUser, kRoot, "v", "1"), EKeyStoreError);
    EXPECT_TRUE(QFileInfo(Path()).isDir());
}

TEST(KeyStorePathTest, DefaultStoreLivesInTheConfigFolder) {
    QTemporaryDir dir;
    const QByteArray old = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
    EXPECT_EQ(TKeyStore().FilePath(), dir.path() + QStringLiteral("/VistelloZavo/registry.ini"));
    qputenv("XDG_CONFIG_HOME", old);
}

} // namespace
} // namespace vz
