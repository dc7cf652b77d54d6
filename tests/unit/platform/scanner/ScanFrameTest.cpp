/*
 * Checks TScanPicture, which assembles raw scanner bytes into a 32-bit bitmap through BeginFrame,
 * any number of Add calls and EndFrame per frame, with Complete and Picture read afterwards.
 * Parameters are written as frame format, last-frame flag, bytes per line, pixels per line, lines
 * and depth. The tests cover each format and depth, separate colour bands, input split anywhere,
 * line counts that differ from the announcement, and refusals of bad parameters, bad frame
 * sequences and oversize pictures.
 */
#include "platform/scanner/ScanFrame.h"

#include <gtest/gtest.h>
#include <sane/sane.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace vz {
namespace {

using TBytes = std::vector<std::uint8_t>;

// Copies the words as they lie in memory, two bytes each, so 16-bit samples arrive in the
// machine's own byte order.
TBytes Words(std::initializer_list<std::uint16_t> words) {
    TBytes bytes(words.size() * 2);
    std::memcpy(bytes.data(), std::data(words), bytes.size());
    return bytes;
}

// Feeds the whole buffer in one Add and expects a single last frame to finish the picture.
TBitmap32 OneFrame(const TScanParameters& p, const TBytes& bytes) {
    TScanPicture picture;
    picture.BeginFrame(p);
    picture.Add(bytes.data(), bytes.size());
    picture.EndFrame();
    EXPECT_TRUE(picture.Complete());
    return picture.Picture();
}

// Reads Width × Height pixels from Bits, assuming rows lie end to end.
std::vector<TColor32> Pixels(const TBitmap32& b) {
    return {b.Bits(), b.Bits() + std::size_t(b.Width()) * b.Height()};
}

TEST(ScanFrame, DecodesEveryFormAndDepth) {
    const TColor32 black = Color32(0, 0, 0), white = Color32(255, 255, 255);
    struct TCase {
        const char* name;
        TScanParameters p;
        TBytes bytes;
        int width, height;
        std::vector<TColor32> expected;
    };
    // In the first case each 3-byte line carries 2 pixels, so the 99s are padding. The 16-bit
    // cases map 0x8080 to 128 and 0x0080 to 0. One-bit samples are read most significant bit
    // first: lineart 0b10100000 then 0b11 gives black, white, black and pixels 8 and 9 black; for
    // RGB the nine bits 100 010 001 give red, green, blue.
    const std::vector<TCase> cases = {
        {"grey 8 with padded lines",
         {SANE_FRAME_GRAY, true, 3, 2, 2, 8},
         {0, 255, 99, 128, 7, 99},
         2,
         2,
         {black, white, Color32(128, 128, 128), Color32(7, 7, 7)}},
        {"grey 16 in machine order, rounded",
         {SANE_FRAME_GRAY, true, 6, 3, 1, 16},
         Words({0xFFFF, 0x8080, 0x0080}),
         3,
         1,
         {white, Color32(128, 128, 128), Color32(0, 0, 0)}},
        {"lineart: a set bit is black",
         {SANE_FRAME_GRAY, true, 2, 10, 1, 1},
         {0b10100000, 0b11000000},
         10,
         1,
         {black, white, black, white, white, white, white, white, black, black}},
        {"rgb 8",
         {SANE_FRAME_RGB, true, 6, 2, 1, 8},
         {255, 0, 0, 1, 2, 3},
         2,
         1,
         {Color32(255, 0, 0), Color32(1, 2, 3)}},
        {"rgb 16",
         {SANE_FRAME_RGB, true, 6, 1, 1, 16},
         Words({0xFFFF, 0x0000, 0x0101}),
         1,
         1,
         {Color32(255, 0, 1)}},
        {"rgb 1: a set bit is full intensity",
         {SANE_FRAME_RGB, true, 2, 3, 1, 1},
         {0b10001000, 0b10000000},
         3,
         1,
         {Color32(255, 0, 0), Color32(0, 255, 0), Color32(0, 0, 255)}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TBitmap32 b = OneFrame(c.p, c.bytes);
        ASSERT_EQ(b.Width(), c.width);
        ASSERT_EQ(b.Height(), c.height);
        EXPECT_EQ(Pixels(b), c.expected);
    }
}

// Only the red band carries the last-frame flag, so Complete stays false until it is added; each
// pixel takes its red, green and blue from the matching band.
TEST(ScanFrame, ThreeColourBandsInAnyOrderMakeOnePicture) {
    TScanPicture picture;
    const TScanParameters green{SANE_FRAME_GREEN, false, 2, 2, 1, 8};
    const TScanParameters blue{SANE_FRAME_BLUE, false, 2, 2, 1, 8};
    const TScanParameters red{SANE_FRAME_RED, true, 2, 2, 1, 8};
    const TBytes g{20, 21}, b{30, 31}, r{10, 11};
    picture.BeginFrame(green);
    picture.Add(g.data(), g.size());
    picture.EndFrame();
    EXPECT_FALSE(picture.Complete());
    picture.BeginFrame(blue);
    picture.Add(b.data(), b.size());
    picture.EndFrame();
    picture.BeginFrame(red);
    picture.Add(r.data(), r.size());
    picture.EndFrame();
    ASSERT_TRUE(picture.Complete());
    EXPECT_EQ(Pixels(picture.Picture()),
              (std::vector<TColor32>{Color32(10, 20, 30), Color32(11, 21, 31)}));
}

TEST(ScanFrame, BytesSplitAnywhereGiveTheSamePicture) {
    const TScanParameters p{SANE_FRAME_RGB, true, 7, 2, 3, 8};
    TBytes bytes(7 * 3);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = std::uint8_t(i * 11);
    const TBitmap32 whole = OneFrame(p, bytes);
    for (std::size_t piece : {1u, 2u, 5u, 8u, 13u}) {
        SCOPED_TRACE(piece);
        TScanPicture picture;
        picture.BeginFrame(p);
        for (std::size_t at = 0; at < bytes.size(); at += piece)
            picture.Add(bytes.data() + at, std::min(piece, bytes.size() - at));
        picture.EndFrame();
        EXPECT_EQ(picture.Picture(), whole);
    }
    EXPECT_EQ(whole.Pixel(1, 2), Color32(17 * 11 % 256, 18 * 11 % 256, 19 * 11 % 256));
}

// Add returns false only in the middle case, where bytes beyond the announced lines arrived; in
// the last, 3 bytes at 2 per line make one whole line and the half line is dropped.
TEST(ScanFrame, LineCountsThatDifferFromTheAnnouncement) {
    const TBytes threeAndAHalf{1, 2, 3, 4};
    {
        SCOPED_TRACE("unknown height: the whole lines that arrived");
        TScanPicture picture;
        picture.BeginFrame({SANE_FRAME_GRAY, true, 1, 1, -1, 8});
        EXPECT_TRUE(picture.Add(threeAndAHalf.data(), 3));
        picture.EndFrame();
        EXPECT_EQ(picture.Picture().Height(), 3);
    }
    {
        SCOPED_TRACE("more lines than announced: the rest is not used");
        TScanPicture picture;
        picture.BeginFrame({SANE_FRAME_GRAY, true, 1, 1, 2, 8});
        EXPECT_FALSE(picture.Add(threeAndAHalf.data(), 4));
        picture.EndFrame();
        EXPECT_EQ(Pixels(picture.Picture()),
                  (std::vector<TColor32>{Color32(1, 1, 1), Color32(2, 2, 2)}));
    }
    {
        SCOPED_TRACE("fewer lines than announced, and a partial line dropped");
        TScanPicture picture;
        picture.BeginFrame({SANE_FRAME_GRAY, true, 2, 2, 5, 8});
        EXPECT_TRUE(picture.Add(threeAndAHalf.data(), 3));
        picture.EndFrame();
        EXPECT_EQ(picture.Picture().Height(), 1);
    }
}

// Any std::exception counts, so the match is on message text, not type; returning normally is a
// failure.
void ExpectError(const std::function<void()>& work, const std::string& part) {
    try {
        work();
        ADD_FAILURE() << "no error, expected one with \"" << part << "\"";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
    }
}

// Each is refused by BeginFrame before any data: 2 RGB pixels need 6 bytes but 5 are announced, 9
// lineart pixels need 2 bytes but 1 is announced.
TEST(ScanFrame, RefusesFramesItCannotTake) {
    struct TCase {
        const char* name;
        TScanParameters p;
        const char* message;
    };
    const std::vector<TCase> cases = {
        {"4 bits per sample", {SANE_FRAME_GRAY, true, 1, 2, 1, 4}, "bits per sample"},
        {"compressed frame", {0x0B, true, 100, 10, 10, 8}, "cannot read"},
        {"line shorter than its pixels", {SANE_FRAME_RGB, true, 5, 2, 1, 8}, "announced lines of"},
        {"lineart line too short", {SANE_FRAME_GRAY, true, 1, 9, 1, 1}, "announced lines of"},
        {"absurd line padding", {SANE_FRAME_GRAY, true, 0x7FFFFFFF, 2, 1, 8}, "announced lines of"},
        {"no pixels", {SANE_FRAME_GRAY, true, 0, 0, 1, 8}, "empty picture"},
        {"negative width", {SANE_FRAME_GRAY, true, 0, -5, 1, 8}, "empty picture"},
        {"no lines", {SANE_FRAME_GRAY, true, 2, 2, 0, 8}, "empty picture"},
        {"too wide", {SANE_FRAME_GRAY, true, 40000, 40000, 1, 8}, "Image too large"},
        {"too many pixels", {SANE_FRAME_GRAY, true, 29000, 29000, 29000, 8}, "Image too large"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TScanPicture picture;
        ExpectError([&] { picture.BeginFrame(c.p); }, c.message);
    }
}

// send runs one whole frame with `size` bytes of the two-byte line; each block puts a fresh
// picture in a valid state and expects the next step to be refused.
TEST(ScanFrame, RefusesBrokenFrameSequences) {
    const TBytes line{1, 2};
    const TScanParameters grey{SANE_FRAME_GRAY, false, 2, 2, 1, 8};
    const TScanParameters red{SANE_FRAME_RED, false, 2, 2, 1, 8};
    const auto send = [&](TScanPicture& picture, const TScanParameters& p, std::size_t size) {
        picture.BeginFrame(p);
        picture.Add(line.data(), size);
        picture.EndFrame();
    };
    {
        SCOPED_TRACE("a frame without data");
        TScanPicture picture;
        ExpectError([&] { send(picture, grey, 0); }, "no picture data");
    }
    {
        SCOPED_TRACE("a band after a grey frame");
        TScanPicture picture;
        send(picture, grey, 2);
        ExpectError([&] { picture.BeginFrame(red); }, "does not belong");
    }
    {
        SCOPED_TRACE("the same band twice");
        TScanPicture picture;
        send(picture, red, 2);
        ExpectError([&] { picture.BeginFrame(red); }, "twice");
    }
    {
        SCOPED_TRACE("bands of different widths");
        TScanPicture picture;
        send(picture, red, 2);
        ExpectError([&] { picture.BeginFrame({SANE_FRAME_GREEN, false, 3, 3, 1, 8}); }, "width");
    }
    {
        SCOPED_TRACE("a band shorter than the first");
        TScanPicture picture;
        send(picture, {SANE_FRAME_RED, false, 1, 1, 2, 8}, 2);
        // Green brings one line where red brought two; the refusal may come from any step, since
        // the whole send runs inside ExpectError.
        ExpectError([&] { send(picture, {SANE_FRAME_GREEN, false, 1, 1, 2, 8}, 1); }, "shorter");
    }
    {
        SCOPED_TRACE("a frame after the last");
        TScanPicture picture;
        send(picture, {SANE_FRAME_GRAY, true, 2, 2, 1, 8}, 2);
        ExpectError([&] { picture.BeginFrame(grey); }, "complete");
    }
}

// One pixel per line with unknown height: 30000 lines are accepted and the very next one raises.
TEST(ScanFrame, UnknownHeightStopsAtThePictureLimit) {
    TScanPicture picture;
    picture.BeginFrame({SANE_FRAME_GRAY, true, 1, 1, -1, 8});
    const TBytes lines(30000, 7);
    EXPECT_TRUE(picture.Add(lines.data(), lines.size()));
    const std::uint8_t one = 7;
    ExpectError([&] { picture.Add(&one, 1); }, "Image too large");
}

} // namespace
} // namespace vz
