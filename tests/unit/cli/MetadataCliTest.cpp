/*
 * Checks that the command-line tool reads a photo with an EXIF orientation tag upright, reports
 * the upright size and keeps the other tags when converting, with the orientation reset to 1. It
 * also checks that --upright=0 leaves the stored pixels and the tag alone for info, convert and
 * batch. MakePortrait saves the source through the library and then replaces its EXIF data using
 * Exiv2. ExifText reads a single tag back from each output for comparison.
 */
#include "RunCli.h"
#include "imaging/files/FormatDispatcher.h"
#include "support/TempFolder.h"

#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace vz {
namespace {

using clitest::RunCli;

// A phone-style photo: stored 40 x 24, shown 24 x 40.
void MakePortrait(const std::string& fileName) {
    TFormatDispatcher images;
    images.AskSaveOptions = false;
    // 40 x 24 in one colour, with the 20 x 12 top-left quarter red, so a turn shows in where the
    // red ends up.
    TBitmap32 bitmap(40, 24, 0xFF3060C0);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x)
            bitmap.SetPixel(x, y, 0xFFE02020); // the stored top left is red
    images.SetBitmap(bitmap);
    ASSERT_TRUE(images.SaveImage(fileName));
    // The tags are added after saving, replacing the file's EXIF data with just these three.
    // Orientation 6 is the value the tests expect to cause a quarter turn clockwise.
    auto image = Exiv2::ImageFactory::open(fileName);
    image->readMetadata();
    Exiv2::ExifData exif;
    exif["Exif.Image.Make"] = "Phone Maker";
    exif["Exif.Image.Orientation"] = std::uint16_t(6);
    exif["Exif.Photo.DateTimeOriginal"] = "2023:01:02 03:04:05";
    image->setExifData(exif);
    image->writeMetadata();
}

std::string ExifText(const std::string& fileName, const char* key) {
    auto image = Exiv2::ImageFactory::open(fileName);
    image->readMetadata();
    const auto entry = image->exifData().findKey(Exiv2::ExifKey(key));
    // An absent tag gives an empty string, so a dropped tag fails the comparison instead of
    // dereferencing end().
    return entry == image->exifData().end() ? std::string() : entry->toString();
}

TEST(MetadataCliTest, InfoAndConvertSeeThePictureUprightAndKeepItsTags) {
    test::TTempFolder folder;
    const std::string source = folder / "portrait.jpg";
    MakePortrait(source);
    const clitest::TRun info = RunCli({"info", source}, folder / "info");
    ASSERT_EQ(info.ExitCode, 0) << info.Err;
    EXPECT_NE(info.Out.find("width: 24\nheight: 40\n"), std::string::npos) << info.Out;

    for (const std::string name : {"out.jpg", "out.png", "out.tif"}) {
        SCOPED_TRACE(name);
        const std::string target = folder / name;
        const clitest::TRun run = RunCli({"convert", source, target}, folder / "convert");
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
        EXPECT_EQ(ExifText(target, "Exif.Image.Make"), "Phone Maker");
        EXPECT_EQ(ExifText(target, "Exif.Photo.DateTimeOriginal"), "2023:01:02 03:04:05");
        // 1 because the saved pixels are already upright; a kept 6 would have readers turn them a
        // second time.
        EXPECT_EQ(ExifText(target, "Exif.Image.Orientation"), "1");
        TFormatDispatcher images;
        TBitmap32 saved;
        ASSERT_TRUE(LoadBitmap32(images, target, saved));
        ASSERT_EQ(saved.Width(), 24);
        ASSERT_EQ(saved.Height(), 40);
        // A quarter turn clockwise puts the stored top left at the top right.
        EXPECT_GT(RedOf(saved.Pixel(20, 4)), 180u);
        EXPECT_LT(RedOf(saved.Pixel(4, 4)), 100u);
    }
}

// --upright=0 keeps the stored pixels, for info, convert and batch alike; the tag then
// still describes the saved pixels.
TEST(MetadataCliTest, UprightOffKeepsTheStoredPixels) {
    test::TTempFolder folder;
    const std::string source = folder / "portrait.jpg";
    MakePortrait(source);
    const clitest::TRun info = RunCli({"info", source, "--upright=0"}, folder / "info");
    ASSERT_EQ(info.ExitCode, 0) << info.Err;
    EXPECT_NE(info.Out.find("width: 40\nheight: 24\n"), std::string::npos) << info.Out;

    const clitest::TRun convert =
        RunCli({"convert", source, folder / "raw.png", "--upright=0"}, folder / "convert");
    ASSERT_EQ(convert.ExitCode, 0) << convert.Err;
    std::filesystem::create_directory(folder / "batch");
    const clitest::TRun batch =
        RunCli({"batch", folder / "batch", "png", source, "--upright=0"}, folder / "batch-run");
    ASSERT_EQ(batch.ExitCode, 0) << batch.Err;
    for (const std::string target : {folder / "raw.png", folder / "batch/portrait.png"}) {
        SCOPED_TRACE(target);
        EXPECT_EQ(ExifText(target, "Exif.Image.Orientation"), "6");
        TFormatDispatcher images;
        // The file is read as stored here, since reading it upright would hide whether the pixels
        // were turned.
        images.ApplyOrientation = false;
        TBitmap32 saved;
        ASSERT_TRUE(LoadBitmap32(images, target, saved));
        EXPECT_EQ(saved.Width(), 40);
        EXPECT_GT(RedOf(saved.Pixel(4, 4)), 180u) << "the stored top left stays red";
    }
    // Any value but 0 or 1 is tested only through 2, which must be rejected as bad usage.
    const clitest::TRun wrong = RunCli({"info", source, "--upright=2"}, folder / "wrong");
    EXPECT_EQ(wrong.ExitCode, 2);
}

} // namespace
} // namespace vz
