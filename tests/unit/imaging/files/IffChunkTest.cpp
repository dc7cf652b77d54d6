/*
 * Tests TIffChunk, a chunk buffer holding an ID, a data vector and a read position. Typed writes
 * append with even-offset padding, and reads consume from the position. SaveToStream and
 * LoadFromStream serialise as ID, big-endian length, data and an uncounted pad byte. The tests
 * also pin the error hierarchy rooted in EImageError and the exact messages. The helpers serialise
 * to a string, build binary input streams and capture the message of one exception type.
 */
#include "imaging/files/IffChunk.h"

#include <gtest/gtest.h>

#include <sstream>
#include <type_traits>

using namespace vz;

namespace {

using Bytes = std::vector<std::uint8_t>;

std::string Serialised(TIffChunk& chunk) {
    std::ostringstream out(std::ios::binary);
    chunk.SaveToStream(out);
    return out.str();
}

std::istringstream StreamOf(const Bytes& bytes) {
    return std::istringstream(std::string(bytes.begin(), bytes.end()), std::ios::binary);
}

// Exceptions of other types escape and fail the test; no exception gives the marker text.
template <typename E, typename F> std::string MessageOf(F f) {
    try {
        f();
    } catch (const E& e) {
        return e.what();
    }
    return "(nothing raised)";
}

} // namespace

// Four of the errors derive from EIffChunkError, and three do not. EImageError still catches
// invalid arguments along with all chunk errors.
TEST(IffChunk, ErrorHierarchy) {
    static_assert(std::is_base_of_v<EIffChunkError, EIffBadIdError>);
    static_assert(std::is_base_of_v<EIffChunkError, EIffStringTooLongError>);
    static_assert(std::is_base_of_v<EIffChunkError, EIffOutOfDataError>);
    static_assert(std::is_base_of_v<EIffChunkError, EIffImmutableError>);
    static_assert(!std::is_base_of_v<EIffChunkError, EIffInvalidArgumentError>);
    static_assert(!std::is_base_of_v<EIffChunkError, EIffMalformedError>);
    static_assert(!std::is_base_of_v<EIffChunkError, EIffInvalidReadError>);
    static_assert(std::is_base_of_v<EImageError, EIffInvalidArgumentError>);
    static_assert(std::is_base_of_v<EImageError, EIffChunkError>);
    SUCCEED();
}

TEST(IffChunk, PadByteBeforeAlignedItemAfterOddRawBytes) {
    TIffChunk chunk;
    // A default chunk has four spaces as ID.
    EXPECT_EQ(chunk.ID(), "    ");
    Bytes raw(17);
    for (int i = 0; i < 17; ++i)
        raw[i] = std::uint8_t(0xA0 + i);
    chunk.WriteBytes(raw.data(), 17);
    // The int lands at the next even offset: a pad byte at 17, then big-endian bytes at 18 to 21,
    // giving 22.
    chunk.WriteInt32(0x01020304);
    ASSERT_EQ(chunk.DataSize(), 22);
    // Remainder equals DataSize, so writes leave the read position at 0.
    EXPECT_EQ(chunk.Remainder(), 22);
    const Bytes& d = chunk.Data();
    EXPECT_EQ(d[17], 0);
    EXPECT_EQ(Bytes(d.begin() + 18, d.end()), (Bytes{1, 2, 3, 4}));
    // 22 is already even, so no pad: 22 + 4 = 26.
    chunk.WriteID("NORI");
    EXPECT_EQ(chunk.DataSize(), 26);

    chunk.Rewind();
    Bytes back(17);
    EXPECT_EQ(chunk.ReadBytes(back.data(), 17), 17);
    EXPECT_EQ(back, raw);
    // The aligned read skips the pad byte at 17.
    EXPECT_EQ(chunk.ReadInt32(), 0x01020304);
    EXPECT_EQ(chunk.ReadID(), "NORI");
    EXPECT_TRUE(chunk.AtEnd());
}

TEST(IffChunk, SerialisedFormHasBigEndianLengthAndUncountedPad) {
    TIffChunk chunk("ION*");
    const Bytes five{1, 2, 3, 4, 5};
    chunk.WriteBytes(five.data(), 5);
    const std::string s = Serialised(chunk);
    // 4 ID bytes, length 5 big-endian, 5 data bytes and one pad byte: 14 bytes, with the pad not
    // counted.
    const std::string expected("ION*\0\0\0\x05\x01\x02\x03\x04\x05\0", 14);
    EXPECT_EQ(s, expected);
    // Saving leaves the read position at the end.
    EXPECT_EQ(chunk.Remainder(), 0);
    EXPECT_TRUE(chunk.AtEnd());

    // Loading takes the data back and leaves the pad byte in the stream.
    std::istringstream in(s + "X", std::ios::binary);
    TIffChunk loaded;
    loaded.LoadFromStream(in);
    EXPECT_EQ(loaded.ID(), "ION*");
    EXPECT_EQ(loaded.Data(), five);
    EXPECT_EQ(loaded.Remainder(), 5);
    // Loading reads 8 + 5 = 13 bytes and leaves the position at 0, so Remainder is 5. The pad at
    // offset 13 stays in the stream.
    EXPECT_EQ(in.tellg(), 13);
}

TEST(IffChunk, ValidateID) {
    // ValidateID returns its argument. Trailing spaces, and an all-space ID, pass.
    for (const char* ok : {"ION*", "    ", "AB  ", "A~!*"})
        EXPECT_EQ(TIffChunk::ValidateID(ok), ok);
    const std::string range =
        "A chunk or form ID must not have characters outside the range \" \"(0x20) to "
        "\"~\"(0x7E).";
    struct Case {
        std::string id;
        std::string message;
    };
    // "AB\x01" is three characters, yet it gets the range message, so characters are checked
    // first.
    const Case cases[] = {
        {"ABC", "Invalid chunk or form ID 'ABC': An ID must have exactly four characters."},
        {"", "Invalid chunk or form ID '': An ID must have exactly four characters."},
        {"ABCDE", "Invalid chunk or form ID 'ABCDE': An ID must have exactly four characters."},
        {"A BC", "Invalid chunk or form ID 'A BC': Only trailing spaces are allowed."},
        {" ABC", "Invalid chunk or form ID ' ABC': Only trailing spaces are allowed."},
        {std::string("AB\x1F"
                     "C"),
         range},
        {std::string("AB\x7F"
                     "C"),
         range},
        {std::string("A\0CD", 4), range},
        {std::string("\x89PNG"), range},
        {"AB\x01", range}, // characters are checked before the length
    };
    for (const Case& c : cases)
        EXPECT_EQ(MessageOf<EIffBadIdError>([&] { TIffChunk::ValidateID(c.id); }), c.message)
            << c.id;
    // The constructor validates too: an internal space and lower case with space fail.
    EXPECT_THROW(TIffChunk("ab c"), EIffBadIdError);
    TIffChunk chunk;
    EXPECT_THROW(chunk.WriteID("abc"), EIffBadIdError);
    // A refused WriteID writes nothing.
    EXPECT_EQ(chunk.DataSize(), 0);
}

TEST(IffChunk, Strings) {
    TIffChunk chunk;
    chunk.WriteString(std::string(255, 'x'));
    // A string takes its characters plus a NUL: 255 + 1 = 256.
    EXPECT_EQ(chunk.DataSize(), 256);
    EXPECT_EQ(chunk.Data()[255], 0);
    EXPECT_EQ(MessageOf<EIffStringTooLongError>([&] { chunk.WriteString(std::string(256, 'x')); }),
              "An IFF string within chunk data cannot be longer than 255 characters.");
    // Field sizes must lie between 1 and 256. Refused writes leave DataSize at 256.
    EXPECT_EQ(MessageOf<EIffStringTooLongError>([&] { chunk.WriteStringField("a", 257); }),
              "An IFF string field cannot be larger than 256 bytes.");
    EXPECT_EQ(MessageOf<EIffInvalidArgumentError>([&] { chunk.WriteStringField("a", 0); }),
              "An IFF string field cannot be smaller than 1 byte, including the NUL terminator.");
    EXPECT_EQ(chunk.DataSize(), 256);

    TIffChunk field;
    field.WriteStringField("ABCDEFG", 4);
    field.WriteString("hi");
    // A full 4-byte field holds "ABCD" with no NUL. "hi" starts at even offset 4, so no pad
    // precedes it.
    EXPECT_EQ(field.Data(), (Bytes{'A', 'B', 'C', 'D', 'h', 'i', 0}));
    field.Rewind();
    // Only the first 4 characters are checked; the position shows exactly 4 bytes were consumed.
    const std::string text = field.ReadStringField(4);
    EXPECT_EQ(text.substr(0, 4), "ABCD");
    EXPECT_EQ(field.Position(), 4);
    EXPECT_EQ(field.ReadString(), "hi");

    // A 256-byte field keeps at most 255 characters and a NUL.
    TIffChunk wide;
    // The text is cut to 255 characters so a NUL fits.
    wide.WriteStringField(std::string(300, 'z'), 256);
    EXPECT_EQ(wide.DataSize(), 256);
    EXPECT_EQ(wide.Data()[254], 'z');
    EXPECT_EQ(wide.Data()[255], 0);
}

TEST(IffChunk, AlignedReadsSkipThePadAndUnterminatedStringsStayUnread) {
    TIffChunk chunk;
    const std::uint8_t one = 7;
    chunk.WriteBytes(&one, 1);
    // Strings are aligned: after one byte a pad goes to offset 1 and the NUL to 6, giving 7.
    chunk.WriteString("name"); // pad at 1, text at 2..6
    EXPECT_EQ(chunk.DataSize(), 7);
    chunk.Rewind();
    std::uint8_t b = 0;
    chunk.ReadBytes(&b, 1);
    EXPECT_EQ(chunk.ReadString(), "name");
    EXPECT_TRUE(chunk.AtEnd());

    TIffChunk open;
    const std::string tail("\0abc", 4); // a pad byte, then no NUL before the end
    open.WriteBytes(&one, 1);
    open.WriteBytes(tail.data(), 4);
    open.Rewind();
    open.ReadBytes(&b, 1);
    // No NUL before the end: the text is still returned, but the read is undone.
    EXPECT_EQ(open.ReadString(), "abc");
    EXPECT_EQ(open.Position(), 1); // back before the pad byte
}

TEST(IffChunk, ShortReadsAndCountErrors) {
    TIffChunk chunk;
    const Bytes three{1, 2, 3};
    chunk.WriteBytes(three.data(), 3);
    chunk.Rewind();
    Bytes buffer(10, 0xEE);
    // A short read returns the count actually copied and leaves the rest of the buffer untouched.
    EXPECT_EQ(chunk.ReadBytes(buffer.data(), 10), 3);
    EXPECT_EQ(buffer[3], 0xEE);
    EXPECT_TRUE(chunk.AtEnd());
    chunk.Rewind();
    EXPECT_EQ(chunk.ReadInt32(), 0x01020300); // the missing byte reads as zero
    chunk.Rewind();
    // Bytes 1, 2, 3 are outside the ID range, so ReadID raises the range error.
    EXPECT_EQ(MessageOf<EIffBadIdError>([&] { chunk.ReadID(); }),
              std::string("A chunk or form ID must not have characters outside the range \" "
                          "\"(0x20) to \"~\"(0x7E)."));

    chunk.Rewind();
    chunk.Skip(2);
    EXPECT_EQ(chunk.Position(), 2);
    // Skipping past the end stops at the end.
    chunk.Skip(100);
    EXPECT_TRUE(chunk.AtEnd());
    chunk.Rewind();
    std::ostringstream sink;
    // Asking for 4 of 3 bytes raises an error and does not advance, so the next read still gets
    // all 3.
    EXPECT_EQ(MessageOf<EImageError>([&] { chunk.ReadToStream(sink, 4); }), "Stream read error");
    chunk.ReadToStream(sink, 3);
    EXPECT_EQ(sink.str(), std::string("\x01\x02\x03"));

    const std::string negAdd = "Cannot add a negative number of bytes to a chunk.";
    const std::string negRead = "Cannot read a negative number of bytes from a chunk.";
    std::istringstream src("xyz");
    // Negative counts are rejected for every read, write and skip with EIffInvalidArgumentError.
    EXPECT_EQ(MessageOf<EIffInvalidArgumentError>([&] { chunk.WriteBytes(three.data(), -1); }),
              negAdd);
    EXPECT_EQ(MessageOf<EIffInvalidArgumentError>([&] { chunk.WriteFromStream(src, -1); }), negAdd);
    EXPECT_EQ(MessageOf<EIffInvalidArgumentError>([&] { chunk.ReadBytes(buffer.data(), -1); }),
              negRead);
    EXPECT_EQ(MessageOf<EIffInvalidArgumentError>([&] { chunk.ReadToStream(sink, -1); }), negRead);
    EXPECT_EQ(MessageOf<EIffInvalidArgumentError>([&] { chunk.Skip(-1); }),
              "Cannot skip a negative number of bytes in a chunk.");
}

TEST(IffChunk, WriteFromStreamAndClear) {
    TIffChunk chunk("DATA");
    std::istringstream src("0123456789");
    src.seekg(4);
    // Reads 3 bytes from the stream's current position, 4.
    chunk.WriteFromStream(src, 3);
    EXPECT_EQ(chunk.Data(), (Bytes{'4', '5', '6'}));
    chunk.WriteFromStream(src, 0); // the whole stream, from its start
    // 3 + 10 = 13, with no pad before the stream bytes.
    EXPECT_EQ(chunk.DataSize(), 13);
    // Asking for more than the stream holds raises an error.
    EXPECT_THROW(chunk.WriteFromStream(src, 50), EImageError);
    // Clear empties the data and position but keeps the ID.
    chunk.Clear();
    EXPECT_EQ(chunk.DataSize(), 0);
    EXPECT_EQ(chunk.Remainder(), 0);
    EXPECT_EQ(chunk.ID(), "DATA");
}

TEST(IffChunk, LoadFromShortLyingAndBadStreams) {
    TIffChunk chunk("KEEP");
    chunk.WriteInt32(5);
    // Only 7 bytes: the ID and 3 length bytes.
    auto seven = StreamOf(Bytes{'I', 'O', 'N', '*', 0, 0, 0});
    // A short header resets the chunk to a blank ID and no data instead of raising.
    chunk.LoadFromStream(seven);
    EXPECT_EQ(chunk.ID(), "    ");
    EXPECT_EQ(chunk.DataSize(), 0);

    struct Case {
        Bytes bytes;
        int dataSize;
    };
    // A length past the remaining bytes, 0xFFFFFFFF, or one with the top bit set keeps the ID but
    // loads no data. Only an exact length loads.
    const Case lying[] = {
        {{'I', 'O', 'N', '*', 0, 0, 0, 9, 1, 2, 3}, 0},             // longer than the rest
        {{'I', 'O', 'N', '*', 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3}, 0}, // 4 GB
        {{'I', 'O', 'N', '*', 0x80, 0, 0, 1, 1, 2, 3}, 0},          // top bit set
        {{'I', 'O', 'N', '*', 0, 0, 0, 3, 1, 2, 3}, 3},             // exact
    };
    for (const Case& c : lying) {
        auto in = StreamOf(c.bytes);
        chunk.LoadFromStream(in);
        EXPECT_EQ(chunk.ID(), "ION*");
        EXPECT_EQ(chunk.DataSize(), c.dataSize);
        EXPECT_EQ(chunk.Remainder(), c.dataSize);
    }

    auto bad = StreamOf(Bytes{'I', 0, 'N', '*', 0, 0, 0, 0});
    // A NUL inside the ID raises EIffBadIdError, and the chunk is still reset to blank.
    EXPECT_THROW(chunk.LoadFromStream(bad), EIffBadIdError);
    EXPECT_EQ(chunk.ID(), "    ");
    EXPECT_EQ(chunk.DataSize(), 0);
}
