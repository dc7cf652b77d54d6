/*
 * Checks that ReadMetadataPresence reports EXIF, IPTC and comment segments only when they are
 * really there and well formed, judging a file by its bytes. Each test gets a fresh temporary
 * folder and a 16 by 8 solid-colour JPEG in plain_. WithSegments, Join and Slice splice segments
 * into copies of that picture, and Write stores each copy and hands its path to
 * ReadMetadataPresence. Cut, malformed, foreign, empty and missing files must report only what
 * lies before the break.
 */
#include "app/document/MetadataPresence.h"

#include "support/Bytes.h"
#include "support/JpegMaker.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace vz {
namespace {

using test::TBytes;

// Reserves the total size first, so the parts are copied with one allocation.
TBytes Join(std::initializer_list<TBytes> parts) {
    std::size_t size = 0;
    for (const TBytes& part : parts)
        size += part.size();
    TBytes joined;
    joined.reserve(size);
    for (const TBytes& part : parts)
        joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

// Half-open range [from, to); the caller keeps to within bytes.size().
TBytes Slice(const TBytes& bytes, std::size_t from, std::size_t to) {
    return TBytes(bytes.begin() + std::ptrdiff_t(from), bytes.begin() + std::ptrdiff_t(to));
}

class MetadataPresenceTest : public ::testing::Test {
protected:
    // A second call with the same name overwrites the first file, which the case loop relies on
    // for x.jpg.
    std::string Write(const std::string& name, const TBytes& bytes) {
        const std::string path = dir_.path().toStdString() + "/" + name;
        test::WriteBytes(path, bytes);
        return path;
    }
    QTemporaryDir dir_;
    TBytes plain_ = test::TJpegMaker()
                        .Size(16, 8)
                        .Colours(test::TJpegColours::Rgb)
                        .Quality(90)
                        .Sample(test::SolidSample({200, 100, 50}))
                        .Make();
};

TEST_F(MetadataPresenceTest, ReportsEachKindOfSegment) {
    struct Case {
        const char* name;
        test::TJpegExtras extras;
        bool exif, iptc, comment;
    };
    // An empty comment segment is written but must not count as a comment.
    const Case cases[] = {
        // segments written: EXIF, IPTC, comment text, empty comment
        {"plain", {false, false, "", false}, false, false, false},
        {"exif", {true, false, "", false}, true, false, false},
        {"iptc", {false, true, "", false}, false, true, false},
        {"comment", {false, false, "Holiday", false}, false, false, true},
        {"empty comment", {false, false, "", true}, false, false, false},
        {"all", {true, true, "Holiday", false}, true, true, true},
    };
    for (const Case& c : cases) {
        const TMetadataPresence found =
            ReadMetadataPresence(Write("x.jpg", test::WithSegments(plain_, c.extras)));
        EXPECT_EQ(found.Exif, c.exif) << c.name;
        EXPECT_EQ(found.Iptc, c.iptc) << c.name;
        EXPECT_EQ(found.Comment, c.comment) << c.name;
    }
}

TEST_F(MetadataPresenceTest, SegmentsThatOnlyLookRightAreNotReported) {
    // An APP1 with XMP instead of EXIF, an "Exif" APP1 whose TIFF data is rubbish, and
    // an APP13 of another program.
    const auto segment = [](unsigned char marker, const std::string& payload) {
        // The high length byte is always 0, so a payload must stay under 254 bytes. The explicit
        // string lengths below keep the embedded NULs that a plain C string would drop.
        return Join({{0xFF, marker, 0, static_cast<unsigned char>(payload.size() + 2)},
                     TBytes(payload.begin(), payload.end())});
    };
    const TBytes bytes = Join(
        {Slice(plain_, 0, 2), segment(0xE1, std::string("http://ns.adobe.com/xap/1.0/\0<x/>", 34)),
         segment(0xE1, std::string("Exif\0\0garbage-not-tiff", 22)),
         segment(0xED, std::string("Adobe_CM\0\0", 10)), Slice(plain_, 2, plain_.size())});
    const TMetadataPresence found = ReadMetadataPresence(Write("look.jpg", bytes));
    EXPECT_FALSE(found.Exif);
    EXPECT_FALSE(found.Iptc);
    EXPECT_FALSE(found.Comment);
}

TEST_F(MetadataPresenceTest, BrokenAndForeignFilesReportWhatPrecedesTheBreak) {
    const TBytes all = test::WithSegments(plain_, {true, true, "Holiday", false});
    // Cut inside the IPTC segment: the EXIF block before it still counts.
    const std::size_t exifEnd = 4 + (std::size_t(all[4]) << 8 | all[5]);
    const TBytes cut(all.begin(), all.begin() + exifEnd + 10);
    TMetadataPresence found = ReadMetadataPresence(Write("cut.jpg", cut));
    EXPECT_TRUE(found.Exif);
    EXPECT_FALSE(found.Iptc);
    EXPECT_FALSE(found.Comment);

    // A segment whose length claims less than its own length field ends the walk.
    const TBytes tail = test::WithSegments(plain_, {false, false, "after", false});
    // An APP0 length of 1 is below the 2 bytes of its own length field. The reader must stop there
    // and never reach the comment segment taken from tail.
    const TBytes lying =
        Join({Slice(plain_, 0, 2), {0xFF, 0xE0, 0x00, 0x01}, Slice(tail, 2, tail.size())});
    found = ReadMetadataPresence(Write("lying.jpg", lying));
    EXPECT_FALSE(found.Comment);

    // A comment segment after the start of the picture data is part of the data.
    const TBytes late = Join({Slice(plain_, 0, plain_.size() - 2),
                              {0xFF, 0xFE, 0x00, 0x05, 'l', 'a', 't'},
                              Slice(plain_, plain_.size() - 2, plain_.size())});
    EXPECT_FALSE(ReadMetadataPresence(Write("late.jpg", late)).Comment);

    // A PNG signature is not a JPEG start, so no segments are looked for.
    const TBytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 0};
    found = ReadMetadataPresence(Write("x.png", png));
    EXPECT_FALSE(found.Exif || found.Iptc || found.Comment);
    found = ReadMetadataPresence(Write("empty.jpg", {}));
    EXPECT_FALSE(found.Exif || found.Iptc || found.Comment);
    // This path is never written.
    found = ReadMetadataPresence(dir_.path().toStdString() + "/missing.jpg");
    EXPECT_FALSE(found.Exif || found.Iptc || found.Comment);
}

// The .dat name shows that detection ignores the extension.
TEST_F(MetadataPresenceTest, IsFoundByContentNotByName) {
    const TMetadataPresence found = ReadMetadataPresence(
        Write("photo.dat", test::WithSegments(plain_, {false, false, "c", false})));
    EXPECT_TRUE(found.Comment);
}

} // namespace
} // namespace vz
