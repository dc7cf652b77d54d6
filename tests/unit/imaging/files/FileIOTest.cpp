#include "imaging/files/FileIO.h"

#include "imaging/core/ImageError.h"
#include "imaging/files/BmpFormat.h"
#include "imaging/files/JpegFormat.h"
#include "unit/imaging/files/RegistryTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

namespace vz {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

unsigned ModeOf(const std::string& fileName) {
    struct stat st {};
    ::stat(fileName.c_str(), &st);
    return st.st_mode & 0777;
}

TEST(FileIO, NewFilesGetTheUsualModeAndReplacedFilesKeepTheirs) {
    test::TScratchFolder folder;
    const mode_t old = ::umask(022);
    WriteFileBytes(folder / "new.bin", std::vector<std::uint8_t>{1, 2, 3});
    ::umask(old);
    EXPECT_EQ(ModeOf(folder / "new.bin"), 0644u);

    ::chmod((folder / "new.bin").c_str(), 0640);
    WriteFileBytes(folder / "new.bin", std::vector<std::uint8_t>{9});
    EXPECT_EQ(ModeOf(folder / "new.bin"), 0640u);
    EXPECT_EQ(test::LoadFile(folder / "new.bin"), std::vector<std::uint8_t>{9});
    EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"new.bin"});
}

TEST(FileIO, AnUncommittedWriteLeavesTheTargetAndNoLitter) {
    test::TScratchFolder folder;
    test::SaveFile(folder / "photo.bmp", {1, 2, 3});
    {
        TAtomicFile file(folder / "photo.bmp");
        test::SaveFile(file.TempName(), {4, 5});
        EXPECT_EQ(fs::path(file.TempName()).parent_path(), fs::path(folder.Path()));
    } // a writer that failed never commits
    EXPECT_EQ(test::LoadFile(folder / "photo.bmp"), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"photo.bmp"});
}

TEST(FileIO, FailingWritersLeaveTheOldFile) {
    test::TScratchFolder folder;
    test::SaveFile(folder / "a.jpg", {7, 7, 7});
    test::SaveFile(folder / "a.bmp", {8, 8, 8});
    EXPECT_THROW(WriteJpeg(folder / "a.jpg", TPicture{}, 90, false), EImageError);
    EXPECT_THROW(WriteBmp(folder / "a.bmp", TPicture{}), EImageError);
    EXPECT_EQ(test::LoadFile(folder / "a.jpg"), (std::vector<std::uint8_t>{7, 7, 7}));
    EXPECT_EQ(test::LoadFile(folder / "a.bmp"), (std::vector<std::uint8_t>{8, 8, 8}));
    EXPECT_EQ(Names(folder.Path()), (std::vector<std::string>{"a.bmp", "a.jpg"}));
}

TEST(FileIO, ReadingNamesTheFileAndTheProblem) {
    test::TScratchFolder folder;
    try {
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
