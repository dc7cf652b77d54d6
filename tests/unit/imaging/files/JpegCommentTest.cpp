/*
 * Tests ReadJPEGComment and WriteJPEGComment on JPEG files made by TJpegMaker and reassembled
 * segment by segment. Split cuts a file into its marker segments up to the start of scan plus the
 * remaining tail, Join puts them back behind a start-of-image marker, and Comment builds a COM
 * segment, so expected files can be assembled and compared byte for byte. The tests cover which
 * comment is read, where a new one goes, removal, the length limit, keeping times, mode and
 * symbolic links, and that a broken segment chain raises EInvalidJpegError and leaves the file as
 * it was.
 */
#include "imaging/files/JpegComment.h"
#include "base/SystemFileError.h"

#include "support/Bytes.h"
#include "support/JpegMaker.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>

using namespace vz;
using namespace vz::test;

namespace {

// A JPEG taken apart: the segments up to and including the start of scan, and the
// rest of the file (entropy-coded data and end of image).
struct TSegment {
    // Second byte of the segment, such as 0xFE for a comment.
    int marker;
    TBytes bytes; // the whole segment, 0xFF and marker included
};
struct TJpegParts {
    std::vector<TSegment> segments;
    TBytes tail;
};

// Starts after the two start-of-image bytes; each big-endian length counts its own two bytes but
// not the 0xFF and marker, so a segment spans 2 + length bytes. Reading stops after the scan
// header (0xDA), and every byte from there on becomes the tail.
TJpegParts Split(const TBytes& file) {
    TJpegParts parts;
    std::size_t pos = 2;
    for (;;) {
        const int marker = file.at(pos + 1);
        const std::size_t length = std::size_t(file.at(pos + 2)) << 8 | file.at(pos + 3);
        parts.segments.push_back(
            {marker, TBytes(file.begin() + pos, file.begin() + pos + 2 + length)});
        pos += 2 + length;
        if (marker == 0xDA) break;
    }
    parts.tail.assign(file.begin() + pos, file.end());
    return parts;
}

TBytes Join(const std::vector<TSegment>& segments, const TBytes& tail) {
    TBytes file{0xFF, 0xD8};
    for (const TSegment& s : segments)
        Append(file, s.bytes);
    Append(file, tail);
    return file;
}

// The length field is the text size plus 2, so "old" gives FF FE 00 05 followed by its three
// letters.
TSegment Comment(const std::string& text) {
    const std::size_t length = text.size() + 2;
    TBytes bytes{0xFF, 0xFE, std::uint8_t(length >> 8), std::uint8_t(length)};
    Append(bytes, BytesOf(text));
    return {0xFE, bytes};
}

// Bytes of a small EXIF block: signature, a little-endian TIFF header and filler
// that includes 0xFF bytes, which must travel unchanged.
const std::string kExif = std::string("Exif\0\0II*\0\x08\0\0\0", 14) + "\xFF\xD9\xFF\xFE payload";

std::vector<int> MarkersOf(const TBytes& file) {
    std::vector<int> markers;
    for (const TSegment& s : Split(file).segments)
        markers.push_back(s.marker);
    return markers;
}

// Throws std::runtime_error when stat fails.
struct stat StatOf(const std::string& fileName) {
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0) throw std::runtime_error("stat " + fileName);
    return st;
}

void SetTimes(const std::string& fileName, time_t accessed, time_t modified) {
    // Distinct nanosecond parts let the tests see whether sub-second times survive; flags 0
    // follows symbolic links.
    const timespec times[2] = {{accessed, 123456789}, {modified, 987654321}};
    ASSERT_EQ(::utimensat(AT_FDCWD, fileName.c_str(), times, 0), 0);
}

} // namespace

TEST(JpegComment, TwoCommentsShowTheSecondAndSavingLeavesOne) {
    TTempFolder folder;
    const std::string name = folder.File("two.jpg");
    const TBytes original =
        TJpegMaker().Marker(0xE1, kExif).Marker(0xFE, "first").Marker(0xFE, "second").Make();
    WriteBytes(name, original);
    EXPECT_EQ(ReadJPEGComment(name), "second");

    WriteJPEGComment(name, "edited");
    const TBytes written = ReadBytes(name);
    EXPECT_EQ(ReadJPEGComment(name), "edited");
    const std::vector<int> markers = MarkersOf(written);
    EXPECT_EQ(std::count(markers.begin(), markers.end(), 0xFE), 1);

    const TJpegParts before = Split(original), after = Split(written);
    // Segment 1 is the EXIF block, whose bytes, 0xFF filler included, must be copied unchanged, as
    // must everything after the scan header.
    EXPECT_EQ(after.segments.at(1).bytes, before.segments.at(1).bytes) << "EXIF segment changed";
    EXPECT_EQ(after.tail, before.tail) << "entropy-coded data changed";
    EXPECT_EQ(DecodeJpegSamples(written), DecodeJpegSamples(original));
}

TEST(JpegComment, NewCommentPlacement) {
    const TJpegParts parts = Split(TJpegMaker().Marker(0xE1, kExif).Make());
    // The grey JPEG of libjpeg: JFIF, EXIF, quantisation table, frame, Huffman tables, scan.
    ASSERT_EQ(MarkersOf(Join(parts.segments, parts.tail)),
              (std::vector<int>{0xE0, 0xE1, 0xDB, 0xC0, 0xC4, 0xC4, 0xDA}));
    const TSegment jfif = parts.segments[0], exif = parts.segments[1], dqt = parts.segments[2],
                   sof = parts.segments[3], dht1 = parts.segments[4], dht2 = parts.segments[5],
                   sos = parts.segments[6];
    const TSegment old = Comment("old"), neu = Comment("new text");
    struct Case {
        const char* name;
        std::vector<TSegment> in;
        std::vector<TSegment> out;
    };
    // The expected files show the rule: the new comment takes the place of the first old comment
    // ahead of the frame header, otherwise it goes before the first frame header, Huffman table or
    // scan, after any quantisation tables, and every other old comment is dropped.
    const Case cases[] = {
        {"no comment: before the frame header, after the tables before it",
         {jfif, exif, dqt, sof, dht1, dht2, sos},
         {jfif, exif, dqt, neu, sof, dht1, dht2, sos}},
        {"at the place of the old comment",
         {jfif, old, exif, dqt, sof, dht1, dht2, sos},
         {jfif, neu, exif, dqt, sof, dht1, dht2, sos}},
        {"old comment after the frame header",
         {jfif, exif, dqt, sof, old, dht1, dht2, sos},
         {jfif, exif, dqt, neu, sof, dht1, dht2, sos}},
        {"Huffman table first",
         {jfif, dht1, dht2, dqt, sof, sos},
         {jfif, neu, dht1, dht2, dqt, sof, sos}},
        {"comments spread out",
         {jfif, exif, old, dqt, old, sof, old, dht1, dht2, sos},
         {jfif, exif, neu, dqt, sof, dht1, dht2, sos}},
        {"nothing but the scan: still stored", {jfif, dqt, sos}, {jfif, dqt, neu, sos}},
    };
    TTempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = folder.File("p.jpg");
        // Each case rewrites the same file name from its own segments and the shared tail.
        WriteBytes(name, Join(c.in, parts.tail));
        WriteJPEGComment(name, "new text");
        EXPECT_EQ(ReadBytes(name), Join(c.out, parts.tail));
    }
}

TEST(JpegComment, EmptyTextRemovesEveryComment) {
    TTempFolder folder;
    const std::string name = folder.File("e.jpg");
    const TBytes original =
        TJpegMaker().Marker(0xFE, "one").Marker(0xE1, kExif).Marker(0xFE, "two").Make();
    WriteBytes(name, original);
    WriteJPEGComment(name, "");

    TJpegParts expected = Split(original);
    // The expected file is the original with every COM segment removed and nothing else changed.
    std::erase_if(expected.segments, [](const TSegment& s) { return s.marker == 0xFE; });
    EXPECT_EQ(ReadBytes(name), Join(expected.segments, expected.tail));
    EXPECT_EQ(ReadJPEGComment(name), "");

    // A file without comments stays byte for byte the same.
    const TBytes plain = ReadBytes(name);
    WriteJPEGComment(name, "");
    EXPECT_EQ(ReadBytes(name), plain);
}

TEST(JpegComment, TextsAreStoredAsBytesAndCutAt65530) {
    struct Case {
        const char* name;
        std::string text;
        std::string stored;
    };
    const std::string longest(65530, 'L');
    std::string tooLong(70000, 'x');
    // A lands at index 65529, the last byte kept, and B at 65530, the first byte cut, so a limit
    // off by one changes the stored text.
    tooLong.replace(65529, 2, "AB");
    const Case cases[] = {
        {"one byte", "x", "x"},
        {"binary", std::string("\0\xFF\xD9\xFF\xFE\n\xC3\xA9", 8),
         std::string("\0\xFF\xD9\xFF\xFE\n\xC3\xA9", 8)},
        {"exactly 65530", longest, longest},
        {"longer", tooLong, tooLong.substr(0, 65530)},
    };
    TTempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = folder.File("t.jpg");
        const TBytes original = TJpegMaker().Marker(0xFE, "before").Make();
        WriteBytes(name, original);
        WriteJPEGComment(name, c.text);
        EXPECT_EQ(ReadJPEGComment(name), c.stored);
        const TBytes written = ReadBytes(name);
        // The source holds the six-byte comment "before", so the size changes by exactly the
        // stored length minus 6.
        EXPECT_EQ(written.size(), original.size() - 6 + c.stored.size());
        EXPECT_EQ(Split(written).tail, Split(original).tail);
    }
}

TEST(JpegComment, SavingKeepsTimesPermissionsAndLinks) {
    TTempFolder folder;
    const std::string real = folder.File("photo.jpg");
    const std::string link = folder.File("link.jpg");
    WriteBytes(real, TJpegMaker().Marker(0xE1, kExif).Make());
    ASSERT_EQ(::chmod(real.c_str(), 0604), 0);
    SetTimes(real, 1000000000, 1100000000);
    // The comment is written through a symbolic link, so the real file must take the change while
    // the link stays a link.
    std::filesystem::create_symlink(real, link);

    WriteJPEGComment(link, "kept");
    // Examined before reading, which may itself update the access time.
    const struct stat st = StatOf(real);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    // The modification time must survive to the nanosecond, while for the access time only the
    // seconds are checked.
    EXPECT_EQ(st.st_mtim.tv_sec, 1100000000);
    EXPECT_EQ(st.st_mtim.tv_nsec, 987654321);
    EXPECT_EQ(st.st_atim.tv_sec, 1000000000);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadJPEGComment(real), "kept");
    // Only the file and the link may remain, so any temporary file used while writing must be
    // gone.
    EXPECT_EQ(folder.Names().size(), 2u) << "temporary file left";
}

TEST(JpegComment, BrokenSegmentChainRaisesAndLeavesTheFile) {
    const TBytes good = TJpegMaker().Marker(0xFE, "c").Marker(0xE1, kExif).Make();
    const TJpegParts parts = Split(good);
    // The maker puts JFIF first and the comment second, so the EXIF segment starts after their
    // lengths plus the two start-of-image bytes; the assertion confirms its marker.
    const std::size_t exifStart =
        2 + parts.segments[0].bytes.size() + parts.segments[1].bytes.size();
    ASSERT_EQ(good.at(exifStart + 1), 0xE1);
    auto withByte = [&good](std::size_t at, std::uint8_t value) {
        TBytes bad = good;
        bad.at(at) = value;
        return bad;
    };
    struct Case {
        const char* name;
        TBytes file;
        bool readFails; // reading stops quietly at an early end of the file
    };
    // Cutting 10 bytes into the EXIF segment leaves its length pointing past the end; writing
    // refuses the file, but reading stops quietly and still finds the earlier comment c.
    const Case cases[] = {
        {"segment not starting with 0xFF", withByte(exifStart, 0x00), true},
        {"length shorter than its own field", withByte(exifStart + 3, 0x01), true},
        {"segment length past the end", TBytes(good.begin(), good.begin() + long(exifStart) + 10),
         false},
        {"not a JPEG", BytesOf("\x89PNG\r\n\x1a\n rest of a png"), true},
        {"empty file", {}, true},
    };
    TTempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = folder.File("bad.jpg");
        WriteBytes(name, c.file);
        SetTimes(name, 1000000000, 1100000000);
        try {
            WriteJPEGComment(name, "never written");
            ADD_FAILURE() << "no error";
        } catch (const EInvalidJpegError& e) {
            EXPECT_EQ(std::string(e.what()),
                      name + " is not a valid JPG file, or unknown JPG format");
        }
        // After the failed write the bytes, the modification time and the folder listing must be
        // exactly as before.
        EXPECT_EQ(ReadBytes(name), c.file);
        EXPECT_EQ(StatOf(name).st_mtim.tv_sec, 1100000000);
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"bad.jpg"});
        if (c.readFails)
            EXPECT_THROW(ReadJPEGComment(name), EInvalidJpegError);
        else
            EXPECT_EQ(ReadJPEGComment(name), "c");
    }
}

TEST(JpegComment, ReadFindsTheFrameSizeAndFailsOnMissingFiles) {
    TTempFolder folder;
    const std::string name = folder.File("s.jpg");
    const TJpegMaker maker;
    WriteBytes(name, maker.Make());
    TJpegFrameSize size;
    // The optional second argument receives the frame header's width and height; a file with no
    // comment reads as an empty string.
    EXPECT_EQ(ReadJPEGComment(name, &size), "");
    EXPECT_EQ(size.width, maker.Width());
    EXPECT_EQ(size.height, maker.Height());

    EXPECT_THROW(ReadJPEGComment(folder.File("missing.jpg")), EFileError);
    // Writing to a missing file raises EFileError as well and must not create it.
    EXPECT_THROW(WriteJPEGComment(folder.File("missing.jpg"), "x"), EFileError);
    EXPECT_FALSE(std::filesystem::exists(folder.File("missing.jpg")));
}
