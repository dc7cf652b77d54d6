/*
 * Tests PlanConversion, which turns (title, source) pairs, an output folder and an extension into
 * jobs with distinct targets, and TBatchConverter, which runs those jobs and returns one
 * TConvertOutcome per Step in list order. The fixture creates in/, in/sub and out/ inside a
 * temporary folder. It writes and reads pictures through TFormatDispatcher, so every check goes
 * through the program's own codecs. The tests cover target naming, per-file failures with their
 * messages, save options, worker counts, reading a file only after an earlier job has written it,
 * stopping partway through, unknown extensions and empty batches.
 */
#include "imaging/files/BatchConverter.h"

#include "imaging/files/FormatDispatcher.h"
#include "imaging/files/SaveOptionRules.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace vz {
namespace {

namespace fs = std::filesystem;

class BatchConverterTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(folder_ / "in/sub");
        fs::create_directories(folder_ / "out");
    }

    // Every path a test uses is resolved inside the temporary folder, so no test touches the
    // working directory.
    std::string Path(const std::string& relative) const { return folder_ / relative; }

    // A PNG of one colour, written through the program's own writer.
    void WritePng(const std::string& relative, int width, int height, TColor32 colour) {
        TFormatDispatcher images;
        images.SetBitmap(TBitmap32(width, height, colour));
        ASSERT_TRUE(images.SaveImage(Path(relative)));
    }

    // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions returning
    // void; a failed load is still reported and the default bitmap is returned.
    TBitmap32 Load(const std::string& relative) {
        TFormatDispatcher images;
        TBitmap32 bitmap;
        EXPECT_TRUE(LoadBitmap32(images, Path(relative), bitmap));
        return bitmap;
    }

    // Created per test; SetUp builds the subfolders inside it.
    test::TTempFolder folder_;
};

TEST(PlanConversionTest, TargetsTakeTheNameInTheFolderWithTheNewExtension) {
    struct TCase {
        std::string Key;
        std::string Directory;
        std::string Target;
    };
    // The target is the folder, then the last path component of the title minus its last
    // extension, then the new one: "a.b.c.png" keeps "a.b.c" and becomes "/out/a.b.c.ada", and
    // "photo.JPG" loses its upper-case extension too.
    const TCase cases[] = {
        {"photo.jpg", "/out", "/out/photo.ada"}, // folder without its "/"
        {"photo.jpg", "/out/", "/out/photo.ada"},
        {"/some/where/photo.JPG", "/out", "/out/photo.ada"}, // a path keeps its name only
        {"a.b.c.png", "/out", "/out/a.b.c.ada"},             // only the last extension goes
        {"noextension", "/out", "/out/noextension.ada"},
        {"dir.x/name", "/out", "/out/name.ada"}, // a dot in a folder is no extension
    };
    for (const TCase& c : cases) {
        // The source passes through unchanged, whatever the title.
        const auto jobs = PlanConversion({{c.Key, "/src/" + c.Key}}, c.Directory, ".ada");
        ASSERT_EQ(jobs.size(), 1u);
        EXPECT_EQ(jobs[0].Target, c.Target) << c.Key;
        EXPECT_EQ(jobs[0].Source, "/src/" + c.Key);
    }
}

TEST(PlanConversionTest, AnEmptyTitleTakesTheSourceName) {
    // The title "/y/" has no name after its last "/", so like "" it falls back to the source's
    // name, here "z".
    const auto jobs = PlanConversion({{"", "/x/photo.jpg"}, {"/y/", "/y/z.gif"}}, "/out", ".png");
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].Target, "/out/photo.png");
    EXPECT_EQ(jobs[1].Target, "/out/z.png");
}

// Clashing names get " (n)" appended to the whole stem, counting from 2. The third "a" gets "a
// (3)". "a (2).gif" finds "a (2)" already taken by the second job, so it becomes "a (2) (2)"
// rather than having its number parsed.
TEST(PlanConversionTest, SameNamesDoNotShareATarget) {
    const auto jobs = PlanConversion({{"a.jpg", "/x/a.jpg"},
                                      {"/y/a.png", "/y/a.png"},
                                      {"a.jpg", "/z/a.jpg"},
                                      {"a (2).gif", "/w/a (2).gif"},
                                      {"b.jpg", "/x/b.jpg"}},
                                     "/out", ".png");
    const std::vector<std::string> expected{"/out/a.png", "/out/a (2).png", "/out/a (3).png",
                                            "/out/a (2) (2).png", "/out/b.png"};
    ASSERT_EQ(jobs.size(), expected.size());
    for (std::size_t i = 0; i < jobs.size(); ++i)
        EXPECT_EQ(jobs[i].Target, expected[i]);
}

// Six jobs: two good files with the same name, an unreadable JPEG, a missing file, and a duplicate
// of green.png whose second target, "green (2).bmp", is made a folder so that only its write
// fails.
TEST_F(BatchConverterTest, ConvertsEveryFileAndSkipsTheOnesThatFail) {
    WritePng("in/red.png", 30, 20, Color32(255, 0, 0));
    WritePng("in/sub/red.png", 10, 10, Color32(0, 0, 255));
    {
        std::ofstream broken(Path("in/broken.jpg"), std::ios::binary);
        broken << "not a JPEG at all";
    }
    WritePng("in/green.png", 8, 6, Color32(0, 255, 0));
    const auto jobs = PlanConversion({{"red.png", Path("in/red.png")},
                                      {"broken.jpg", Path("in/broken.jpg")},
                                      {"sub/red.png", Path("in/sub/red.png")},
                                      {"missing.png", Path("in/missing.png")},
                                      {"green.png", Path("in/green.png")},
                                      {"green.png", Path("in/green.png")}},
                                     Path("out"), ".bmp");
    // The last one cannot be written: its target is taken by a folder.
    fs::create_directories(jobs.back().Target);

    // With no worker count given, the converter still runs every job; Step returns the next
    // outcome each time it is called.
    TBatchConverter converter(jobs, DefaultSaveOptions());
    std::vector<TConvertOutcome> outcomes;
    // Position counts the outcomes handed out so far, so it must equal the number of Step calls
    // after each one.
    while (!converter.Finished()) {
        outcomes.push_back(converter.Step());
        EXPECT_EQ(converter.Position(), int(outcomes.size()));
    }
    ASSERT_EQ(outcomes.size(), jobs.size());
    // Indices 1, 3 and 5 are the broken JPEG, the missing file and the duplicate whose target is a
    // folder.
    const bool expectedOk[] = {true, false, true, false, true, false};
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        EXPECT_EQ(outcomes[i].Ok(), expectedOk[i]) << i << ": " << outcomes[i].Error;
        EXPECT_EQ(outcomes[i].Job, jobs[i]);
    }
    EXPECT_NE(outcomes[1].Error.find("Cannot read " + Path("in/broken.jpg")), std::string::npos);
    EXPECT_NE(outcomes[3].Error.find(Path("in/missing.png")), std::string::npos);
    EXPECT_NE(outcomes[5].Error.find("Cannot write " + jobs.back().Target), std::string::npos);

    // Each target holds its own source's picture; a failed read leaves no file behind
    // (in particular not the picture of the file before it).
    EXPECT_EQ(Load("out/red.bmp").Pixel(0, 0), Color32(255, 0, 0));
    EXPECT_EQ(Load("out/red.bmp").Width(), 30);
    EXPECT_EQ(Load("out/red (2).bmp").Pixel(0, 0), Color32(0, 0, 255));
    EXPECT_EQ(Load("out/green.bmp").Width(), 8);
    EXPECT_FALSE(fs::exists(Path("out/broken.bmp")));
    EXPECT_FALSE(fs::exists(Path("out/missing.bmp")));
    // A Step after Finished returns an outcome whose job is empty, so its target is an empty
    // string.
    EXPECT_TRUE(converter.Step().Job.Target.empty()); // past the end: nothing happens
}

TEST_F(BatchConverterTest, FormatsWithOptionsUseTheGivenOptions) {
    WritePng("in/p.png", 16, 16, Color32(10, 200, 30));
    // Starts from the defaults and changes only the fields this test needs.
    TSaveOptions options = DefaultSaveOptions();
    options.TiffCompression = 1;
    options.TiffWithoutAlpha = true;
    options.Preview = true; // a preview flag left set must not stop the file being written
    TBatchConverter tiff(PlanConversion({{"p.png", Path("in/p.png")}}, Path("out"), ".tif"),
                         options);
    EXPECT_TRUE(tiff.Step().Ok());
    // Uncompressed 16 x 16 RGB: the pixel data alone takes 768 bytes.
    EXPECT_GE(fs::file_size(Path("out/p.tif")), 768u);
    EXPECT_EQ(Load("out/p.tif").Pixel(5, 5), Color32(10, 200, 30));

    // The exact pixel check below depends on this choice being lossless.
    SetAdaChoice(options, {3, 2, 8}); // RGB, Standard codec: lossless
    TBatchConverter ada(PlanConversion({{"p.png", Path("in/p.png")}}, Path("out"), ".ada"),
                        options);
    EXPECT_TRUE(ada.Step().Ok());
    EXPECT_EQ(Load("out/p.ada").Pixel(7, 7), Color32(10, 200, 30));
}

// Outcomes must come back in list order, whatever the worker count and whichever job ends first.
TEST_F(BatchConverterTest, AnyNumberOfWorkersReportsEveryFileInListOrder) {
    // A large file first, so that the small ones after it are done before it.
    const struct {
        const char* Name;
        int Width;
        TColor32 Colour;
    } files[] = {{"big.png", 1500, Color32(200, 10, 10)},
                 {"a.png", 3, Color32(1, 2, 3)},
                 {"broken.png", 0, 0},
                 {"b.png", 5, Color32(4, 5, 6)},
                 {"c.png", 7, Color32(7, 8, 9)},
                 {"d.png", 9, Color32(10, 11, 12)}};
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& file : files) {
        const std::string source = "in/" + std::string(file.Name);
        // A zero width marks the entry that is written as plain text, so its conversion must fail.
        if (file.Width > 0)
            WritePng(source, file.Width, 1000, file.Colour);
        else
            std::ofstream(Path(source)) << "no picture";
        entries.emplace_back(file.Name, Path(source));
    }
    for (const int workers : {1, 2, 3}) {
        SCOPED_TRACE(workers);
        // Each worker count starts from an empty out folder, so files from the previous round
        // cannot satisfy the checks.
        fs::remove_all(Path("out"));
        fs::create_directories(Path("out"));
        const auto jobs = PlanConversion(entries, Path("out"), ".bmp");
        TBatchConverter converter(jobs, DefaultSaveOptions(), workers);
        EXPECT_EQ(converter.Workers(), workers);
        for (std::size_t i = 0; i < jobs.size(); ++i) {
            const TConvertOutcome outcome = converter.Step();
            EXPECT_EQ(outcome.Job, jobs[i]);
            EXPECT_EQ(outcome.Ok(), files[i].Width > 0) << outcome.Error;
            if (!outcome.Ok()) continue;
            const TBitmap32 written = Load("out/" + fs::path(jobs[i].Target).filename().string());
            EXPECT_EQ(written.Width(), files[i].Width);
            // The last column of the last row (y 999) shows that the whole picture was written,
            // not just its start.
            EXPECT_EQ(written.Pixel(written.Width() - 1, 999), files[i].Colour);
        }
        EXPECT_TRUE(converter.Finished());
    }
}

// Job 2 reads the file job 1 writes, spelled through "..". Asked for 2 workers, the converter must
// drop to 1 so the read sees the new red picture.
TEST_F(BatchConverterTest, ASourceThatTheBatchWritesIsReadAfterItIsWritten) {
    WritePng("in/red.png", 6, 6, Color32(255, 0, 0));
    WritePng("out/old.png", 6, 6, Color32(0, 0, 255));
    // The first file replaces out/old.png; the second converts out/old.png, as it is
    // then, which a plain loop over the list would read.
    const std::vector<TConvertJob> jobs{{Path("in/red.png"), Path("out/old.png")},
                                        {Path("out/../out/old.png"), Path("out/copy.bmp")}};
    TBatchConverter converter(jobs, DefaultSaveOptions(), 2);
    EXPECT_EQ(converter.Workers(), 1);
    EXPECT_TRUE(converter.Step().Ok());
    EXPECT_TRUE(converter.Step().Ok());
    EXPECT_EQ(Load("out/copy.bmp").Pixel(3, 3), Color32(255, 0, 0));

    // A file converted onto itself needs no such care.
    const std::vector<TConvertJob> self{{Path("out/old.png"), Path("out/old.png")},
                                        {Path("in/red.png"), Path("out/red.png")}};
    // A job whose source and target are the same file has no earlier job writing its source, so
    // both workers stay.
    EXPECT_EQ(TBatchConverter(self, DefaultSaveOptions(), 2).Workers(), 2);
}

// The converter is destroyed after one Step while other jobs may be in progress. Every file left
// in out/ must be a whole, readable picture.
TEST_F(BatchConverterTest, StoppingMidwayLeavesOnlyWholeFiles) {
    std::vector<std::pair<std::string, std::string>> entries;
    for (int i = 0; i < 8; ++i) {
        const std::string name = "p" + std::to_string(i) + ".png";
        WritePng("in/" + name, 900, 700, Color32(std::uint8_t(i * 30), 40, 50));
        entries.emplace_back(name, Path("in/" + name));
    }
    const auto jobs = PlanConversion(entries, Path("out"), ".png");
    {
        TBatchConverter converter(jobs, DefaultSaveOptions(), 2);
        EXPECT_TRUE(converter.Step().Ok());
    }
    // Whatever the workers had started is complete; nothing else is in the folder.
    for (const fs::directory_entry& entry : fs::directory_iterator(Path("out"))) {
        const std::string name = entry.path().filename().string();
        // Six characters is exactly "pN.png", so a file under any other name fails here.
        ASSERT_EQ(name.size(), 6u) << name;
        const TBitmap32 written = Load("out/" + name);
        EXPECT_EQ(written.Width(), 900) << name;
        // The digit in the name gives the job index i, and with it the red value i * 30 the file
        // was written with.
        EXPECT_EQ(written.Pixel(899, 699), Color32(std::uint8_t((name[1] - '0') * 30), 40, 50));
    }
}

// Planning accepts any extension; the failure shows up only when Step tries to write.
TEST_F(BatchConverterTest, AnUnwritableExtensionIsReported) {
    WritePng("in/p.png", 4, 4, Color32(1, 2, 3));
    TBatchConverter converter(PlanConversion({{"p.png", Path("in/p.png")}}, Path("out"), ".xyz"),
                              DefaultSaveOptions());
    const TConvertOutcome outcome = converter.Step();
    EXPECT_FALSE(outcome.Ok());
    EXPECT_NE(outcome.Error.find("Unsupported file format"), std::string::npos);
}

// With no jobs the converter is finished before any Step and counts zero jobs.
TEST_F(BatchConverterTest, AnEmptyBatchIsFinishedAtOnce) {
    TBatchConverter converter({}, DefaultSaveOptions());
    EXPECT_TRUE(converter.Finished());
    EXPECT_EQ(converter.Count(), 0);
}

} // namespace
} // namespace vz
