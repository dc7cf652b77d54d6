#include "base/AtomicFile.h"
#include "base/FileError.h"

#include "support/Bytes.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vz;
using namespace vz::test;

namespace {

namespace fs = std::filesystem;

unsigned ModeOf(const std::string& fileName) {
    struct stat st {};
    EXPECT_EQ(::stat(fileName.c_str(), &st), 0) << fileName;
    return st.st_mode & 07777;
}

void Replace(const std::string& fileName, const std::string& text,
             const TFileStamp* keepStamp = nullptr) {
    ReplaceFileContents(fileName, BytesOf(text), keepStamp);
}

std::string TextOf(const std::string& fileName) {
    const TBytes bytes = ReadBytes(fileName);
    return std::string(bytes.begin(), bytes.end());
}

// Runs `body` in a child process, as an ordinary user when the tests run as root
// (whom no permission stops); returns its exit code, or -1 when it did not exit.
int RunAsUser(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        int code = 99;
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(98);
        try {
            code = body();
        } catch (...) {
        }
        ::_exit(code);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(AtomicFile, NewFileGetsTheUsualModeAndNothingElseStays) {
    TTempFolder folder;
    const mode_t old = ::umask(027);
    Replace(folder / "new.dat", "first");
    ::umask(old);
    EXPECT_EQ(TextOf(folder / "new.dat"), "first");
    EXPECT_EQ(ModeOf(folder / "new.dat"), 0640u);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"new.dat"});
}

TEST(AtomicFile, ReplacedFileKeepsItsModeAndOnRequestItsTimes) {
    TTempFolder folder;
    const std::string name = folder / "list.dat";
    Replace(name, "first, long");
    ASSERT_EQ(::chmod(name.c_str(), 0604), 0);
    const timespec past[2] = {{1000000000, 0}, {1100000000, 500}};
    ASSERT_EQ(::utimensat(AT_FDCWD, name.c_str(), past, 0), 0);

    const TFileStamp stamp = ReadFileStamp(name);
    Replace(name, "second", &stamp);
    const TFileStamp kept = ReadFileStamp(name); // before reading, which may touch it
    EXPECT_EQ(TextOf(name), "second");
    EXPECT_EQ(ModeOf(name), 0604u);
    EXPECT_EQ(kept.Modified.tv_sec, 1100000000);
    EXPECT_EQ(kept.Modified.tv_nsec, 500);
    EXPECT_EQ(kept.Accessed.tv_sec, 1000000000);

    Replace(name, "third"); // no times asked for: the write is dated now
    EXPECT_GT(ReadFileStamp(name).Modified.tv_sec, 1100000000);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"list.dat"});
}

// However the link is written, the link stays, the file it ends at gets the new
// contents and keeps its mode, and the temporary file is made beside that file.
TEST(AtomicFile, SymbolicLinkIsFollowedAndStaysALink) {
    struct TCase {
        const char* Name;
        std::function<std::string(const TTempFolder&)> Link; // makes the link, returns it
        bool TargetExists;
    };
    const TCase cases[] = {
        {"absolute",
         [](const TTempFolder& f) {
             fs::create_symlink(f / "real/photo.png", f / "photo.png");
             return f / "photo.png";
         },
         true},
        {"relative",
         [](const TTempFolder& f) {
             fs::create_symlink("real/photo.png", f / "photo.png");
             return f / "photo.png";
         },
         true},
        {"chain",
         [](const TTempFolder& f) {
             fs::create_symlink("real/photo.png", f / "middle.png");
             fs::create_symlink("middle.png", f / "photo.png");
             return f / "photo.png";
         },
         true},
        {"dangling",
         [](const TTempFolder& f) {
             fs::create_symlink("real/photo.png", f / "photo.png");
             return f / "photo.png";
         },
         false},
    };
    for (const TCase& c : cases) {
        TTempFolder folder;
        fs::create_directory(folder / "real");
        const std::string real = folder / "real/photo.png";
        if (c.TargetExists) {
            WriteBytes(real, BytesOf("old"));
            ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
        }
        const std::string link = c.Link(folder);
        EXPECT_EQ(fs::path(TAtomicFile::TempPrefix(link)).parent_path(), fs::path(folder / "real"))
            << c.Name;

        Replace(link, "new");
        EXPECT_TRUE(fs::is_symlink(link)) << c.Name;
        EXPECT_EQ(TextOf(real), "new") << c.Name;
        if (c.TargetExists) {
            EXPECT_EQ(ModeOf(real), 0640u) << c.Name;
        }
        EXPECT_EQ(fs::directory_iterator(folder / "real")->path(), fs::path(real)) << c.Name;
        EXPECT_EQ(std::distance(fs::directory_iterator(folder / "real"), {}), 1) << c.Name;
    }
}

TEST(AtomicFile, LinkLoopIsRefusedNamingTheFile) {
    TTempFolder folder;
    fs::create_symlink("b", folder / "a");
    fs::create_symlink("a", folder / "b");
    try {
        Replace(folder / "a", "x");
        FAIL() << "no error";
    } catch (const EFileError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot write file \"" + (folder / "a") +
                                             "\": Too many levels of symbolic links");
    }
    EXPECT_TRUE(fs::is_symlink(folder / "a"));
}

// A writer that fills the temporary file by its name and then fails never commits.
TEST(AtomicFile, UncommittedWriteLeavesTheTargetAndNoLitter) {
    TTempFolder folder;
    WriteBytes(folder / "photo.bmp", {1, 2, 3});
    {
        TAtomicFile file(folder / "photo.bmp");
        WriteBytes(file.TempName(), {4, 5});
        EXPECT_EQ(fs::path(file.TempName()).parent_path(), fs::path(folder.Path()));
        EXPECT_EQ(file.TempName().rfind(TAtomicFile::TempPrefix(folder / "photo.bmp"), 0), 0u);
    }
    EXPECT_EQ(ReadBytes(folder / "photo.bmp"), (TBytes{1, 2, 3}));
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"photo.bmp"});

    {
        TAtomicFile file(folder / "photo.bmp");
        WriteBytes(file.TempName(), {4, 5});
        file.Commit();
    }
    EXPECT_EQ(ReadBytes(folder / "photo.bmp"), (TBytes{4, 5}));
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"photo.bmp"});
}

// A full disk, imitated by a file size limit, stops the write part-way.
TEST(AtomicFile, FailedWriteLeavesTheOldFileWhole) {
    TTempFolder folder;
    const std::string name = folder / "favorites.dat";
    Replace(name, "old contents");
    {
        test::TFileSizeLimit limit(4096);
        try {
            Replace(name, std::string(64 * 1024, 'x'));
            ADD_FAILURE() << "writing past the size limit succeeded";
        } catch (const EFileError& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Cannot write file \"" + name + "\": ", 0), 0u)
                << e.what();
        }
    }
    EXPECT_EQ(TextOf(name), "old contents");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"favorites.dat"});
}

// What cannot be written raises EFileError naming the file; the old file stays as
// it was and no temporary file is left.
TEST(AtomicFile, UnwritablePlacesLeaveTheOldFileAndNoTemporaryFile) {
    struct TCase {
        const char* Name;
        unsigned FolderMode, FileMode;
        std::string Error; // the start of the message, after the file name
    };
    const TCase cases[] = {
        {"read-only folder", 0555, 0666, "Cannot create file"},
        {"write-protected file", 0777, 0444, "Cannot write file"},
    };
    for (const TCase& c : cases) {
        TTempFolder folder;
        const std::string name = folder / "data/registry.ini";
        fs::create_directory(folder / "data");
        Replace(name, "old");
        ASSERT_EQ(::chmod(name.c_str(), c.FileMode), 0);
        ASSERT_EQ(::chmod((folder / "data").c_str(), c.FolderMode), 0);
        ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
        const int code = RunAsUser([&] {
            try {
                Replace(name, "new");
            } catch (const EFileError& e) {
                return std::string(e.what()).rfind(c.Error + " \"" + name + "\": ", 0) == 0 ? 0 : 2;
            }
            return 1;
        });
        ::chmod((folder / "data").c_str(), 0755);
        EXPECT_EQ(code, 0) << c.Name << " (1: no error, 2: another message, 98: no user)";
        EXPECT_EQ(TextOf(name), "old") << c.Name;
        EXPECT_EQ(fs::directory_iterator(folder / "data")->path().filename(), "registry.ini");
        EXPECT_EQ(std::distance(fs::directory_iterator(folder / "data"), {}), 1) << c.Name;
    }
}

TEST(AtomicFile, MissingFolderOrSomethingElseInTheWayRaisesNamingTheFile) {
    TTempFolder folder;
    const std::string missing = folder / "no/such/folder/file.dat";
    try {
        Replace(missing, "x");
        FAIL() << "no error";
    } catch (const EFileError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot create file \"" + missing + "\": No such file or directory");
    }
    fs::create_directory(folder / "taken");
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    const struct {
        std::string Name, Error;
    } cases[] = {
        {folder / "taken", "Cannot write file \"" + (folder / "taken") + "\": Is a directory"},
        {folder / "pipe", "Not a regular file: \"" + (folder / "pipe") + "\""},
    };
    for (const auto& c : cases) {
        try {
            Replace(c.Name, "x");
            ADD_FAILURE() << c.Name << ": no error";
        } catch (const EFileError& e) {
            EXPECT_EQ(std::string(e.what()), c.Error);
        }
    }
    EXPECT_TRUE(fs::is_directory(folder / "taken"));
    EXPECT_TRUE(fs::is_fifo(folder / "pipe"));
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"pipe", "taken"}));
}

// However the user write-protected the file, also for a user whom the system would
// let write it (the tests may run as root), it is refused and stays as it was.
TEST(AtomicFile, ReadOnlyFileIsRefusedAndKeepsItsContentsModeAndGroup) {
    for (const unsigned mode : {0444u, 0400u, 0555u, 0000u}) {
        TTempFolder folder;
        const std::string name = folder / "photo.jpg";
        WriteBytes(name, BytesOf("old"));
        ASSERT_EQ(::chown(name.c_str(), uid_t(-1), 65534) == 0 || ::geteuid() != 0, true);
        ASSERT_EQ(::chmod(name.c_str(), mode), 0);
        struct stat before {};
        ASSERT_EQ(::stat(name.c_str(), &before), 0);
        try {
            Replace(name, "new");
            ADD_FAILURE() << std::oct << mode << ": no error";
        } catch (const EFileError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Cannot write file \"" + name + "\": file is read-only")
                << std::oct << mode;
        }
        struct stat after {};
        ASSERT_EQ(::stat(name.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << std::oct << mode;
        EXPECT_EQ(after.st_gid, before.st_gid) << std::oct << mode;
        EXPECT_EQ(ModeOf(name), mode);
        ::chmod(name.c_str(), 0600);
        EXPECT_EQ(TextOf(name), "old") << std::oct << mode;
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"photo.jpg"}) << std::oct << mode;
    }
}

// A writer killed before it commits: a nameless temporary file vanishes with it; a
// named one (a writer that fills the file by name, or where the file system has no
// nameless files) is removed by the next write of the same file, while the
// temporary file of a writer still at work, and those of other files, stay.
TEST(AtomicFile, KilledWriterLeavesNothingOrTheNextWriteRemovesIt) {
    struct TCase {
        const char* Name;
        std::function<void(TAtomicFile&)> Fill;
        TTempKind Kind;
        bool LeavesFile;
    };
    const std::vector<std::uint8_t> bytes(64 * 1024, 7);
    const TCase cases[] = {
        {"bytes, nameless", [&](TAtomicFile& f) { f.Write(bytes); }, TTempKind::Anonymous, false},
        {"bytes, named", [&](TAtomicFile& f) { f.Write(bytes); }, TTempKind::Named, true},
        {"by name", [&](TAtomicFile& f) { WriteBytes(f.TempName(), bytes); }, TTempKind::Anonymous,
         true},
    };
    for (const TCase& c : cases) {
        TTempFolder folder;
        const std::string name = folder / "photo.tif";
        WriteBytes(name, BytesOf("old"));
        WriteBytes(folder / "other.tif", BytesOf("other"));
        const int readyPipe[2] = {-1, -1};
        ASSERT_EQ(::pipe(const_cast<int*>(readyPipe)), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            TAtomicFile file(name, c.Kind);
            c.Fill(file);
            [[maybe_unused]] const ssize_t n = ::write(readyPipe[1], "x", 1);
            ::pause(); // killed here, before Commit()
            ::_exit(0);
        }
        char ready = 0;
        ASSERT_EQ(::read(readyPipe[0], &ready, 1), 1) << c.Name;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        ::close(readyPipe[0]);
        ::close(readyPipe[1]);

        const std::vector<std::string> clean{"other.tif", "photo.tif"};
        EXPECT_EQ(folder.Names().size(), c.LeavesFile ? 3u : 2u) << c.Name;
        EXPECT_EQ(TextOf(name), "old") << c.Name;
        EXPECT_EQ(TAtomicFile::RemoveStaleTemporaries(name), c.LeavesFile ? 1 : 0) << c.Name;
        EXPECT_EQ(folder.Names(), clean) << c.Name;

        // Living writers' temporary files, of this file and of another one, stay.
        {
            TAtomicFile living(name, TTempKind::Named);
            TAtomicFile otherLiving(folder / "other.tif", TTempKind::Named);
            WriteBytes(living.TempName(), BytesOf("busy"));
            EXPECT_EQ(TAtomicFile::RemoveStaleTemporaries(name), 0) << c.Name;
            EXPECT_EQ(TAtomicFile::RemoveStaleTemporaries(folder / "other.tif"), 0) << c.Name;
            EXPECT_EQ(folder.Names().size(), 4u) << c.Name;
            living.Commit();
        }
        EXPECT_EQ(TextOf(name), "busy") << c.Name;
        EXPECT_EQ(folder.Names(), clean) << c.Name;
    }
}

// The next write itself clears what a killed writer left.
TEST(AtomicFile, NextWriteOfTheSameFileRemovesAKilledWritersFile) {
    TTempFolder folder;
    const std::string name = folder / "photo.jpg";
    WriteBytes(name, BytesOf("old"));
    const pid_t pid = ::fork();
    if (pid == 0) {
        TAtomicFile file(name, TTempKind::Named);
        file.Write(BytesOf("half"));
        ::raise(SIGKILL);
    }
    ::waitpid(pid, nullptr, 0);
    ASSERT_EQ(folder.Names().size(), 2u);
    Replace(name, "new");
    EXPECT_EQ(TextOf(name), "new");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"photo.jpg"});
}

// While a writer fills a file, nothing named appears in the folder (where the file
// system offers nameless files, as the test folder's does).
TEST(AtomicFile, TemporaryFileHasNoNameUntilItIsPutInPlace) {
    TTempFolder folder;
    const int probe = ::open(folder.Path().c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (probe < 0) GTEST_SKIP() << "no nameless files on this file system";
    ::close(probe);
    const std::string name = folder / "registry.ini";
    TAtomicFile file(name);
    file.Write(BytesOf("contents"));
    EXPECT_TRUE(folder.Names().empty());
    file.Commit();
    EXPECT_EQ(TextOf(name), "contents");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"registry.ini"});
}

} // namespace
