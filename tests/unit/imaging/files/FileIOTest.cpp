/*
 * Tests the file helpers that the format writers and readers go through. WriteFileBytes gives new
 * files the mode the umask allows and keeps the mode of a file it replaces. WriteThroughTempFile
 * lets a writer fill a temporary file in the target's folder and puts it in place only when the
 * writer returns. Read and write failures reach the caller as EImageError naming the file and the
 * system's reason, and the tests also check that no temporary file is left in the folder.
 */
#include "imaging/files/FileIO.h"

#include "imaging/core/ImageError.h"
#include "imaging/files/BmpFormat.h"
#include "imaging/files/JpegFormat.h"
#include "unit/imaging/files/RegistryTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace vz {
namespace {

namespace fs = std::filesystem;

unsigned ModeOf(const std::string& fileName) {
    // If stat fails, the zeroed struct gives mode 0; only the permission bits are returned.
    struct stat st {};
    ::stat(fileName.c_str(), &st);
    return st.st_mode & 0777;
}

TEST(FileIO, NewFilesGetTheUsualModeAndReplacedFilesKeepTheirs) {
    test::TTempFolder folder;
    // Umask 022 makes the expected mode of a new file 0644; the old mask is restored right after
    // so later tests see it unchanged.
    const mode_t old = ::umask(022);
    WriteFileBytes(folder / "new.bin", std::vector<std::uint8_t>{1, 2, 3});
    ::umask(old);
    EXPECT_EQ(ModeOf(folder / "new.bin"), 0644u);

    ::chmod((folder / "new.bin").c_str(), 0640);
    // Rewriting after chmod keeps 0640 rather than the umask default, and the single name in the
    // folder shows no temporary file remains.
    WriteFileBytes(folder / "new.bin", std::vector<std::uint8_t>{9});
    EXPECT_EQ(ModeOf(folder / "new.bin"), 0640u);
    EXPECT_EQ(test::ReadBytes(folder / "new.bin"), std::vector<std::uint8_t>{9});
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"new.bin"});
}

// The writers that fill a file by its name: the file replaces the target only when
// the writer finishes, and the file's own errors reach the caller as EImageError.
TEST(FileIO, WritersFillATemporaryFileThatReplacesTheTargetWhenTheyFinish) {
    test::TTempFolder folder;
    const std::string photo = folder / "photo.bmp";
    test::WriteBytes(photo, {1, 2, 3});
    // The writer fills the temporary file and then throws, and afterwards the target still holds
    // 1, 2, 3 and the temporary file is gone.
    EXPECT_THROW(WriteThroughTempFile(photo,
                                      [](const std::string& tempName) {
                                          test::WriteBytes(tempName, {4, 5});
                                          throw EImageError("broken picture");
                                      }),
                 EImageError);
    EXPECT_EQ(test::ReadBytes(photo), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"photo.bmp"});

    WriteThroughTempFile(photo, [&](const std::string& tempName) {
        // The temporary file is made in the target's own folder.
        EXPECT_EQ(fs::path(tempName).parent_path(), fs::path(folder.Path()));
        test::WriteBytes(tempName, {4, 5});
    });
    EXPECT_EQ(test::ReadBytes(photo), (std::vector<std::uint8_t>{4, 5}));
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"photo.bmp"});

    fs::create_directory(folder / "taken");
    try {
        // A directory as target fails, and the message ends with the system's reason.
        WriteThroughTempFile(folder / "taken", [](const std::string&) {});
        FAIL() << "no error";
    } catch (const EImageError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot write file \"" + (folder / "taken") + "\": Is a directory");
    }
}

TEST(FileIO, FailingWritersLeaveTheOldFile) {
    test::TTempFolder folder;
    test::WriteBytes(folder / "a.jpg", {7, 7, 7});
    test::WriteBytes(folder / "a.bmp", {8, 8, 8});
    // Empty pictures make both writers throw, and the old contents of both files survive.
    EXPECT_THROW(WriteJpeg(folder / "a.jpg", TPicture{}, 90, false), EImageError);
    EXPECT_THROW(WriteBmp(folder / "a.bmp", TPicture{}), EImageError);
    EXPECT_EQ(test::ReadBytes(folder / "a.jpg"), (std::vector<std::uint8_t>{7, 7, 7}));
    EXPECT_EQ(test::ReadBytes(folder / "a.bmp"), (std::vector<std::uint8_t>{8, 8, 8}));
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"a.bmp", "a.jpg"}));
}

TEST(FileIO, ReadingNamesTheFileAndTheProblem) {
    test::TTempFolder folder;
    try {
        // A missing file reports the system's reason. A folder is refused as not a regular file,
        // and writing into a folder that does not exist throws as well.
        ReadFileBytes(folder / "missing.png");
        FAIL();
    } catch (const EImageError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + (folder / "missing.png") +
                                             "\": No such file or directory");
    }
    try {
        ReadFileBytes(folder.Path());
        FAIL();
    } catch (const EImageError& e) {
        EXPECT_EQ(std::string(e.what()), "Not a regular file: \"" + folder.Path() + "\"");
    }
    EXPECT_THROW(WriteFileBytes(folder / "no/such/folder.bin", std::vector<std::uint8_t>{1}),
                 EImageError);
}

} // namespace
} // namespace vz
