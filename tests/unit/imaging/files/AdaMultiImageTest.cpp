/*
 * Tests the ADA container: the byte layout of its 66-byte header, TAdaImage writing entries into
 * an "ION*" chunk and finding them again by name and entry ID, and TAdaMultiImage walking the
 * nodes in written order. Every test writes with one object, turns it into bytes with Saved, and
 * reads them back into a fresh object with Open, so each check covers SaveToStream and
 * LoadFromStream together. The three solid pictures differ in size and colour, so comparing Data
 * tells which entry a reader loaded last. References (kind 2) are resolved by loading the entry
 * they name; a failed lookup leaves the previous bitmap in place.
 */
#include "imaging/files/AdaMultiImage.h"

#include "imaging/core/ImageError.h"
#include "unit/imaging/files/AdaTestPictures.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace vz;
using namespace vz::adatest;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A one-colour 24-bit picture.
TPicture Solid(int width, int height, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
    // Pixels are stored blue, green, red; the loop steps through the whole of Data three bytes at
    // a time, giving every pixel the same three bytes.
    TPicture p;
    p.SetSize(TPixelFormat::Bit24, width, height);
    for (std::size_t i = 0; i < p.Data.size(); i += 3)
        p.Data[i] = b, p.Data[i + 1] = g, p.Data[i + 2] = r;
    return p;
}

// Writes the complete image into an in-memory binary stream and returns its bytes, so a second
// object can load them.
std::string Saved(TAdaImage& image) {
    std::ostringstream out(std::ios::binary);
    image.SaveToStream(out);
    return out.str();
}

// Templated so it works for both TAdaImage and TAdaMultiImage; a failed ASSERT_TRUE here returns
// only from this helper, and the test goes on.
template <typename T> void Open(T& image, const std::string& bytes) {
    std::istringstream in(bytes, std::ios::binary);
    ASSERT_TRUE(image.LoadFromStream(in));
}

// A kind-2 node naming the entry to show; the reader resolves it by looking up Name with EntryID.
TNode Reference(const std::string& name, const std::string& entryID) {
    TNode node;
    node.Kind = 2;
    node.Text = "see";
    node.Name = name;
    node.EntryID = entryID;
    return node;
}

// Sizes 3x2, 2x2 and 1x4 all differ, so no two of these pictures have equal Data; kRed has bytes
// (0, 0, 255) because blue comes first.
const TPicture kRed = Solid(3, 2, 0, 0, 255);
const TPicture kGreen = Solid(2, 2, 0, 255, 0);
const TPicture kBlue = Solid(1, 4, 255, 0, 0);

} // namespace

// The defaults put 300 as two little-endian bytes at offsets 28 and 32 (300 = 0x012C gives 44 then
// 1). In the second half each byte i holds i + 1, so every field reads back its own offset: Width
// 0x18171615 starts at byte 20 and RowLength 0x4241403F at byte 62.
TEST(AdaHeader, FieldsSitAtTheirLittleEndianOffsets) {
    const TAdaHeader::Bytes defaults = TAdaHeader::Defaults().ToBytes();
    TAdaHeader::Bytes expected{};
    expected[0] = 2; // Standard
    expected[28] = 300 & 0xFF, expected[29] = 300 >> 8;
    expected[32] = 300 & 0xFF, expected[33] = 300 >> 8;
    expected[36] = 3; // RGB
    expected[44] = 8;
    expected[52] = 255;
    EXPECT_EQ(defaults, expected);

    TAdaHeader::Bytes raw{};
    for (int i = 0; i < TAdaHeader::kSize; ++i)
        raw[i] = std::uint8_t(i + 1);
    const TAdaHeader h = TAdaHeader::FromBytes(raw);
    EXPECT_EQ(h.Codec, 0x04030201u);
    EXPECT_EQ(h.Width, 0x18171615);
    EXPECT_EQ(h.Height, 0x1C1B1A19);
    EXPECT_EQ(h.ColorModel, 0x28272625u);
    EXPECT_EQ(h.ChannelSize, 0x302F2E2Du);
    EXPECT_EQ(h.AlphaSize, 0x34333231u);
    EXPECT_EQ(h.FlagByte, 58);
    EXPECT_EQ(h.RowLength, 0x4241403Fu);
    // Reserved64 reads bytes 64 and 65, the upper half of RowLength, so the two fields overlap.
    EXPECT_EQ(h.Reserved64, 0x4241u);
    EXPECT_EQ(h.ToBytes(), raw); // reserved bytes included
}

// A fresh object already holds the 17-byte version record (first byte 1) and the default header,
// quality 90 and no progressive JPEG, but counts as not loaded.
TEST(AdaImage, FreshObjectHoldsTheVersionRecord) {
    TAdaImage image;
    EXPECT_EQ(image.Chunk().ID(), "ION*");
    Bytes version(17, 0);
    version[0] = 1;
    EXPECT_EQ(image.Chunk().Data(), version);
    EXPECT_EQ(image.Header, TAdaHeader::Defaults());
    EXPECT_EQ(image.JpegQuality, 90);
    EXPECT_FALSE(image.JpegProgressive);
    EXPECT_FALSE(image.Loaded());
    image.AddNormalImage("EMPTY"); // an empty bitmap writes nothing
    EXPECT_EQ(image.Chunk().Data(), version);
}

// Entry A is written with FlagByte 7 and B with 0, so FlagByte() shows which entry's header was
// read. B gets both a normal and an alpha entry, which differ only in their entry ID.
TEST(AdaImage, FindAndLoadEntryByNameAndID) {
    TAdaImage writer;
    writer.Header.FlagByte = 7;
    writer.SetBitmap(kRed);
    writer.AddNormalImage("A");
    writer.Header.FlagByte = 0;
    writer.SetBitmap(kGreen);
    writer.AddNormalImage("B");
    writer.AddAlphaImage("B");
    const std::string bytes = Saved(writer);

    TAdaImage reader;
    Open(reader, bytes);
    EXPECT_TRUE(reader.LoadEntry("B", "NORI"));
    EXPECT_EQ(reader.Bitmap().Data, kGreen.Data);
    EXPECT_EQ(reader.FlagByte(), 0);
    // A lies before B, so this succeeds only if each search begins again at the start of the
    // chunk.
    EXPECT_TRUE(reader.LoadEntry("A", "NORI")); // found again from the first entry
    EXPECT_EQ(reader.Bitmap().Data, kRed.Data);
    EXPECT_EQ(reader.FlagByte(), 7);
    EXPECT_FALSE(reader.LoadEntry("A", "ALPI"));
    EXPECT_FALSE(reader.LoadEntry("C", "NORI"));
    EXPECT_EQ(reader.Bitmap().Data, kRed.Data); // unchanged by a failed search
    EXPECT_TRUE(reader.LoadEntry("B", "ALPI"));
    EXPECT_EQ(reader.Bitmap().Data, Solid(2, 2, 85, 85, 85).Data); // grey (0+255+0) div 3
    // An empty name also fails, but unlike the failed search for C it leaves the bitmap empty.
    EXPECT_FALSE(reader.LoadEntry("", "NORI"));
    EXPECT_TRUE(reader.Bitmap().Empty());

    // A stream that never loaded refuses every lookup and has no bitmap.
    TAdaImage notLoaded;
    std::istringstream empty("");
    EXPECT_FALSE(notLoaded.LoadFromStream(empty));
    EXPECT_FALSE(notLoaded.LoadEntry("A", "NORI"));
    EXPECT_TRUE(notLoaded.Bitmap().Empty());
}

// The chunk holds entry A, entry B under "FRAM", three references, a kind-0 node and entry C.
// NextImage hands back each node in that order, loading the bitmap for entries and for references
// it can resolve.
TEST(AdaMultiImage, NodesOfEveryKind) {
    TAdaMultiImage writer;
    writer.SetBitmap(kRed);
    writer.AddNormalImage("A");
    writer.SetBitmap(kGreen);
    writer.AddImage("B", "FRAM");
    writer.WriteNode(Reference("A", "NORI"));
    writer.WriteNode(Reference("nowhere", "NORI"));
    writer.WriteNode(Reference("B", "NORI")); // wrong entry ID: nothing
    // A kind-0 node written in the middle; the walk reports it but goes on to C afterwards.
    writer.WriteNode(TNode{0, "", "", ""});
    writer.SetBitmap(kBlue);
    writer.AddNormalImage("C");
    const std::string bytes = Saved(writer);

    TAdaMultiImage reader;
    Open(reader, bytes);
    TNode node = reader.NextImage();
    EXPECT_EQ(node.Kind, 1);
    EXPECT_EQ(node.Name, "A");
    EXPECT_EQ(node.EntryID, "NORI");
    EXPECT_EQ(reader.Bitmap().Data, kRed.Data);
    node = reader.NextImage();
    EXPECT_EQ(node.EntryID, "FRAM");
    EXPECT_EQ(reader.Bitmap().Data, kGreen.Data);
    node = reader.NextImage();
    EXPECT_EQ(node.Kind, 2);
    EXPECT_EQ(node.Text, "see");
    EXPECT_EQ(node.Name, "A");
    EXPECT_EQ(reader.Bitmap().Data, kRed.Data); // resolved from the first entry
    node = reader.NextImage();
    EXPECT_EQ(node.Name, "nowhere");
    EXPECT_EQ(reader.Bitmap().Data, kRed.Data); // nothing found, bitmap kept
    node = reader.NextImage();
    EXPECT_EQ(node.Name, "B");
    EXPECT_EQ(reader.Bitmap().Data, kRed.Data);
    node = reader.NextImage();
    EXPECT_EQ(node.Kind, 0);
    EXPECT_EQ(reader.Bitmap().Data, kRed.Data);
    // The walker passes the kind-0 node to reach C, while the search below does not.
    node = reader.NextImage();
    EXPECT_EQ(node.Name, "C");
    EXPECT_EQ(reader.Bitmap().Data, kBlue.Data);
    EXPECT_EQ(reader.NextImage().Kind, 0); // end of the chunk
    EXPECT_EQ(reader.Bitmap().Data, kBlue.Data);
    EXPECT_EQ(reader.NextImage().Kind, 0);

    // A search passes over references and stops at a node of kind 0.
    TAdaMultiImage finder;
    Open(finder, bytes);
    EXPECT_TRUE(finder.LoadEntry("B", "FRAM"));
    EXPECT_EQ(finder.Bitmap().Data, kGreen.Data);
    // C lies after the kind-0 node, so LoadEntry stops before reaching it even though NextImage
    // does reach it.
    EXPECT_FALSE(finder.LoadEntry("C", "NORI"));
}

// The first reference points forward to an entry written after it and still loads kRed; the second
// names R, which matches no entry, and the bitmap stays as it was.
TEST(AdaMultiImage, ReferenceAsFirstNodeAndToItsOwnName) {
    TAdaMultiImage writer;
    writer.WriteNode(Reference("A", "NORI"));
    writer.WriteNode(Reference("R", "NORI")); // no entry has the reference's own name
    writer.SetBitmap(kRed);
    writer.AddNormalImage("A");
    TAdaMultiImage reader;
    Open(reader, Saved(writer));
    EXPECT_EQ(reader.NextImage().Kind, 2);
    EXPECT_EQ(reader.Bitmap().Data, kRed.Data);
    EXPECT_EQ(reader.NextImage().Kind, 2);
    EXPECT_EQ(reader.Bitmap().Data, kRed.Data);
    const TNode entry = reader.NextImage();
    EXPECT_EQ(entry.Kind, 1);
    EXPECT_EQ(entry.Name, "A");
    EXPECT_EQ(reader.NextImage().Kind, 0);
}

// 2000 references to MAIN followed by MAIN itself: the walk needs 2002 steps (references, entry,
// end), and the cap of 10000 fails the test if NextImage never reaches kind 0.
TEST(AdaMultiImage, ThousandsOfReferencesEndInBoundedTime) {
    TAdaMultiImage writer;
    for (int i = 0; i < 2000; ++i)
        writer.WriteNode(Reference("MAIN", "NORI"));
    writer.SetBitmap(kBlue);
    writer.AddNormalImage("MAIN");
    TAdaMultiImage reader;
    Open(reader, Saved(writer));
    TNode node;
    int steps = 0;
    do {
        node = reader.NextImage();
        ASSERT_LT(++steps, 10000);
    } while (node.Kind != 0);
    EXPECT_EQ(reader.Bitmap().Data, kBlue.Data);
}

// Builds the chunk by hand: after the version record, INFO and ITAC entries each hold kind 1, ID,
// name, an 8-byte size (5) and 5 data bytes with no 66-byte header. A NORI entry follows with a
// 1x1 header and its pixel data. Both the search and the walk must use the size field to step over
// the headerless entries.
TEST(AdaMultiImage, InfoAndItacEntriesHaveNoHeader) {
    TIffChunk chunk("ION*");
    Bytes version(17, 0);
    version[0] = 1;
    chunk.WriteBytes(version.data(), 17);
    const Bytes noteSize{5, 0, 0, 0, 0, 0, 0, 0};
    for (const char* id : {"INFO", "ITAC"}) {
        chunk.WriteInt32(1);
        chunk.WriteID(id);
        chunk.WriteString("notes");
        chunk.WriteBytes(noteSize.data(), 8);
        chunk.WriteBytes("hello", 5);
    }
    chunk.WriteInt32(1);
    chunk.WriteID("NORI");
    chunk.WriteString("MAIN");
    TAdaHeader h = TAdaHeader::Defaults();
    h.Width = 1;
    h.Height = 1;
    const TAdaHeader::Bytes hb = h.ToBytes();
    chunk.WriteBytes(hb.data(), 66);
    // An 8-byte length of 3 followed by the pixel; the default RGB model keeps blue, green, red
    // order, so Data comes back as 10, 20, 30.
    const Bytes pixel{3, 0, 0, 0, 0, 0, 0, 0, 10, 20, 30};
    chunk.WriteBytes(pixel.data(), std::int64_t(pixel.size()));
    std::ostringstream out(std::ios::binary);
    chunk.SaveToStream(out);

    TAdaMultiImage finder;
    Open(finder, out.str());
    ASSERT_TRUE(finder.LoadEntry("MAIN", "NORI"));
    EXPECT_EQ(finder.Bitmap().Data, (Bytes{10, 20, 30}));

    TAdaMultiImage walker;
    Open(walker, out.str());
    EXPECT_EQ(walker.NextImage().EntryID, "INFO"); // holds no picture
    EXPECT_TRUE(walker.Bitmap().Empty());
    EXPECT_EQ(walker.NextImage().EntryID, "ITAC");
    EXPECT_TRUE(walker.Bitmap().Empty());
    EXPECT_EQ(walker.NextImage().EntryID, "NORI");
    EXPECT_EQ(walker.Bitmap().Data, (Bytes{10, 20, 30}));
}

// An empty stream, a "FORM" chunk and an "ION*" chunk whose version byte is 2 instead of 1. Chunk
// sizes are 4-byte big-endian (0x11 = 17, so 8 + 17 = 25 bytes). The sizes are passed explicitly
// because the literals contain zero bytes.
TEST(AdaMultiImage, NotAnAdaStreamGivesNoImages) {
    // The literal is split after "\x04" because a hex escape would otherwise swallow the following
    // "abcd".
    const char* streams[] = {"",
                             "FORM\0\0\0\x04"
                             "abcd",
                             "ION*\0\0\0\x11\x02\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"};
    const std::size_t sizes[] = {0, 12, 25};
    for (int i = 0; i < 3; ++i) {
        std::istringstream in(std::string(streams[i], sizes[i]), std::ios::binary);
        TAdaMultiImage image;
        EXPECT_FALSE(image.LoadFromStream(in)) << i;
        EXPECT_EQ(image.NextImage().Kind, 0);
        EXPECT_TRUE(image.Bitmap().Empty());
    }
}
