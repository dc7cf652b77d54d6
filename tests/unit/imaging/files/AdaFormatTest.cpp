/*
 * Checks ReadAda and WriteAda on ADA files. An ADA file is one "ION*" chunk holding a 17-byte
 * version record and then entries. Each entry has a kind, a four-character ID, a NUL-ended name, a
 * 66-byte header, an 8-byte little-endian data size and the data. The helpers write files, build
 * save options and two-pixel pictures, and hand-craft files whose fields can disagree with their
 * data. The tests check exact bytes for small pictures, loss bounds for every codec, model and
 * channel size, alpha entries, JPEG options and preview mode. They also check that a failed write
 * leaves the old file in place, and the exact error messages for damaged files, each read
 * finishing within five seconds.
 */
#include "imaging/files/AdaFormat.h"

#include "imaging/core/ImageError.h"
#include "imaging/files/AdaHeader.h"
#include "imaging/files/AdaMultiImage.h"
#include "imaging/files/IffChunk.h"
#include "imaging/files/ZlibStream.h"
#include "unit/imaging/files/AdaTestPictures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

using namespace vz;
using namespace vz::adatest;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes FileBytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void PutFile(const std::string& name, const Bytes& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    // trunc replaces any old contents of the file.
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A save options record with the dialog's three ADA choices written into the header
// bytes at their offsets (codec 0, colour model 36, channel size 44).
TSaveOptions Options(int codec, int model, int channel, bool alpha) {
    TSaveOptions o;
    o.AdaHeader[0] = std::uint8_t(codec);
    o.AdaHeader[36] = std::uint8_t(model);
    o.AdaHeader[44] = std::uint8_t(channel);
    o.AdaAlpha = alpha;
    // The quality is fixed at 90 so JPEG results do not depend on a default.
    o.JpegQuality = 90;
    return o;
}

TPicture TwoPixels(std::array<int, 4> first, std::array<int, 4> second) {
    TPicture p;
    p.SetSize(TPixelFormat::Bit32, 2, 1);
    // The arrays are given as R, G, B, A, and Data stores each 32-bit pixel as B, G, R, A.
    p.Data = {std::uint8_t(first[2]),  std::uint8_t(first[1]),  std::uint8_t(first[0]),
              std::uint8_t(first[3]),  std::uint8_t(second[2]), std::uint8_t(second[1]),
              std::uint8_t(second[0]), std::uint8_t(second[3])};
    return p;
}

// A 66-byte header with the given fields, the rest zero.
Bytes HeaderBytes(int codec, int width, int height, int model, int channel, int rowLength) {
    Bytes h(66, 0);
    // Each field is a 32-bit little-endian value at its byte offset; the row length sits at 62.
    auto put = [&](int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            h[at + i] = std::uint8_t(v >> (8 * i));
    };
    put(0, codec), put(20, width), put(24, height), put(36, model), put(44, channel);
    put(62, rowLength);
    return h;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes Text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

std::string ErrorOf(const std::string& file) {
    try {
        TPicture p;
        ReadAda(file, p);
        // Returning the exception text, or a marker for an empty or non-empty picture, lets every
        // case compare one string.
        return p.Empty() ? "(empty picture)" : "(picture)";
    } catch (const EImageError& e) {
        return e.what();
    }
}

// An ADA file with one node and one entry whose fields are all given by the caller.
Bytes CraftedFile(const TAdaHeader& header, std::int64_t sizeField, const Bytes& data,
                  const std::string& id = "NORI") {
    // The version record's first byte is 1, then the entry kind 1, the ID, the name, the header
    // and the size. The size is written separately, so it can lie about the data that follows.
    TIffChunk chunk("ION*");
    Bytes version(17, 0);
    version[0] = 1;
    chunk.WriteBytes(version.data(), 17);
    chunk.WriteInt32(1);
    chunk.WriteID(id);
    chunk.WriteString("MAIN");
    const TAdaHeader::Bytes h = header.ToBytes();
    chunk.WriteBytes(h.data(), 66);
    Bytes size(8);
    for (int i = 0; i < 8; ++i)
        size[i] = std::uint8_t(std::uint64_t(sizeField) >> (8 * i));
    chunk.WriteBytes(size.data(), 8);
    chunk.WriteBytes(data.data(), std::int64_t(data.size()));
    std::ostringstream out(std::ios::binary);
    chunk.SaveToStream(out);
    const std::string s = out.str();
    return Bytes(s.begin(), s.end());
}

TAdaHeader RgbHeader(int width, int height) {
    TAdaHeader h;
    // The plain case: standard codec, RGB, 8-bit channels. Each damaged case below changes one
    // field.
    h.Codec = kAdaStandard;
    h.ColorModel = kAdaRGB;
    h.ChannelSize = 8;
    h.Width = width;
    h.Height = height;
    return h;
}

} // namespace

TEST(AdaFormat, FileBytesOfASmallPictureWithoutAlpha) {
    TTempFolder dir;
    const std::string file = dir.File("two.ada");
    TPicture picture = TwoPixels({0x11, 0x22, 0x33, 0xFF}, {0x44, 0x55, 0x66, 0xFF});
    WriteAda(file, picture, Options(2, 3, 8, false));

    // The big-endian length 111 counts 17 + 1 + 4 + 4 + 4 + 1 + 66 + 8 + 6 bytes, without the
    // final pad. Pixels are stored three bytes each in the picture's B, G, R order, with the alpha
    // byte dropped.
    const Bytes expected = Cat({
        Text("ION*"),
        {0, 0, 0, 111},                                      // 111 data bytes
        {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, // version record 0..16
        {0},                                                 // pad 17
        {0, 0, 0, 1},                                        // node 18..21
        Text("NORI"),                                        // entry ID 22..25
        Text("MAIN"),                                        // name 26..29
        {0},                                                 // its NUL 30
        HeaderBytes(2, 2, 1, 3, 8, 0),                       // 31..96
        {6, 0, 0, 0, 0, 0, 0, 0},                            // data size 97..104
        {0x33, 0x22, 0x11, 0x66, 0x55, 0x44},                // pixels 105..110
        {0},                                                 // pad after odd data
    });
    EXPECT_EQ(FileBytes(file), expected);

    TPicture back;
    ReadAda(file, back);
    // With no alpha entry the picture reads back as 24-bit.
    EXPECT_EQ(back.PixelFormat, TPixelFormat::Bit24);
    EXPECT_EQ(back.Data, (Bytes{0x33, 0x22, 0x11, 0x66, 0x55, 0x44}));
}

TEST(AdaFormat, FileBytesOfAYCbCrPictureWithAlpha) {
    TTempFolder dir;
    const std::string file = dir.File("alpha.ada");
    TPicture picture = TwoPixels({255, 0, 0, 0x80}, {200, 100, 50, 0xFF});
    WriteAda(file, picture, Options(2, 6, 8, true));

    // The length is 111 for the main entry, 1 pad byte, and 89 for the alpha entry (4 + 4 + 4 + 1
    // + 66 + 8 + 2), giving 201.
    const Bytes expected = Cat({
        Text("ION*"),
        {0, 0, 0, 201},
        {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {0},
        {0, 0, 0, 1},
        Text("NORI"),
        Text("MAIN"),
        {0},
        HeaderBytes(2, 2, 1, 6, 8, 6), // row length 3 x width
        {6, 0, 0, 0, 0, 0, 0, 0},
        {76, 85, 255, 124, 86, 182}, // Y Cb Cr of both pixels
        {0},                         // pad 111
        {0, 0, 0, 1},
        Text("ALPI"),
        Text("MAIN"),
        {0},                           // 112..124
        HeaderBytes(2, 2, 1, 1, 8, 0), // grey, 125..190
        {2, 0, 0, 0, 0, 0, 0, 0},      // 191..198
        {0x80, 0xFF},                  // 199..200
        {0},
    });
    EXPECT_EQ(FileBytes(file), expected);

    TPicture back;
    ReadAda(file, back);
    ASSERT_EQ(back.PixelFormat, TPixelFormat::Bit32);
    // Red returns as 254 after the YCbCr round trip, while 0x80 alpha and the second pixel come
    // back exactly.
    EXPECT_EQ(back.Data, (Bytes{0, 0, 254, 0x80, 50, 100, 200, 0xFF}));
}

// Every combination the save options can ask for, through a real file and back.
TEST(AdaFormat, RoundTripsOfEveryModelCodecAndChannelSize) {
    TTempFolder dir;
    const std::string file = dir.File("round.ada");
    // The width 37 is not a multiple of three, so the delta codec's three-pixel groups cross row
    // ends.
    const TPicture source = Gradient(37, 23, true);
    for (int codec : {2, 3, 4, 5})
        for (int model = 1; model <= 7; ++model)
            for (int channel : {8, 16, 32}) {
                SCOPED_TRACE(testing::Message()
                             << "codec " << codec << " model " << model << " channel " << channel);
                TPicture picture = source;
                WriteAda(file, picture, Options(codec, model, channel, true));
                // The writer may convert the picture while saving, but it must hand the caller's
                // data back unchanged.
                EXPECT_EQ(picture.Data, source.Data); // the caller's picture is kept

                // What the file records after the writer's adjustments.
                int wantModel = model;
                // The delta codec (4) keeps only models 6 and 7 and turns the others into 7. Codec
                // 5 keeps 6 and 1 and turns the others into 6.
                if (codec == 4 && model != 6 && model != 7) wantModel = 7;
                if (codec == 5 && model != 6 && model != 1) wantModel = 6;
                // Channels wider than 8 bits survive only for models 3 and 4 and only with codecs
                // other than 4 and 5; in every other case 8 is recorded.
                const bool wide = (wantModel == 3 || wantModel == 4) && codec != 4 && codec != 5;
                TAdaMultiImage ada;
                ASSERT_TRUE(ada.LoadFromFile(file));
                const TNode main = ada.NextImage();
                EXPECT_EQ(main.EntryID, "NORI");
                EXPECT_EQ(ada.Header.Codec, std::uint32_t(codec));
                EXPECT_EQ(ada.Header.ColorModel, std::uint32_t(wantModel));
                EXPECT_EQ(ada.Header.ChannelSize, std::uint32_t(wide ? channel : 8));
                // The row length, 3 x width, is recorded for models 6 and 7 unless the codec is 5.
                const bool rowLength = codec != 5 && (wantModel == 6 || wantModel == 7);
                EXPECT_EQ(ada.Header.RowLength, rowLength ? 37u * 3u : 0u);
                const TNode alpha = ada.NextImage();
                EXPECT_EQ(alpha.EntryID, "ALPI");
                // The alpha entry uses model 7 with the delta codec and grey (1) otherwise, always
                // with 8-bit channels.
                EXPECT_EQ(ada.Header.ColorModel, codec == 4 ? 7u : 1u);
                EXPECT_EQ(ada.Header.ChannelSize, 8u);

                TPicture back;
                ReadAda(file, back);
                ASSERT_EQ(back.PixelFormat, TPixelFormat::Bit32);
                ASSERT_EQ(back.Width, 37);
                ASSERT_EQ(back.Height, 23);
                const TDifference colour = Compare(back, source);
                const TDifference a = Compare(back, source, TChannels::Alpha);
                const bool lossless = codec == 2 || codec == 3;
                // Codecs 2 and 3 are lossless in storage. Models 3 to 5 must be exact, the YCbCr
                // and YUV models within 3 per channel, and the paletted model within a mean of 3.
                if (lossless && (wantModel == 3 || wantModel == 4 || wantModel == 5)) {
                    EXPECT_EQ(colour.Max, 0);
                }
                if (lossless && (wantModel == 6 || wantModel == 7)) {
                    EXPECT_LE(colour.Max, 3);
                }
                if (lossless && wantModel == 2) {
                    EXPECT_LE(colour.Mean, 3.0);
                }
                if (lossless && wantModel == 1) {
                    // Grey stores the truncated mean of the three channels, and it must come back
                    // in both the blue and red bytes.
                    for (int i = 0; i < 37 * 23; ++i) {
                        const int grey =
                            (source.Data[4 * i] + source.Data[4 * i + 1] + source.Data[4 * i + 2]) /
                            3;
                        ASSERT_EQ(back.Data[4 * i], grey);
                        ASSERT_EQ(back.Data[4 * i + 2], grey);
                    }
                }
                if (lossless) {
                    EXPECT_EQ(a.Max, 0);
                }
                if (codec == 4) {
                    // Groups of three pixels run across row ends, so the first pixels
                    // of a row may carry the chroma of the row before: only the mean
                    // stays small on a picture whose left and right edges differ.
                    EXPECT_LE(colour.Mean, 6.0);
                    EXPECT_LE(a.Max, 4);
                }
                if (codec == 5) {
                    // JPEG is lossy, so only mean and maximum bounds are checked, for colour and
                    // alpha alike.
                    EXPECT_LE(colour.Mean, 3.0);
                    EXPECT_LE(colour.Max, 24);
                    EXPECT_LE(a.Mean, 3.0);
                    EXPECT_LE(a.Max, 24);
                }
            }
}

TEST(AdaFormat, DeltaCodecOnRowsOfWholeGroupsStaysClose) {
    TTempFolder dir;
    const std::string file = dir.File("delta.ada");
    // A width of 36 holds whole groups of three, so no group crosses a row end and the maximum
    // error stays within 12.
    const TPicture source = Gradient(36, 23, false);
    for (int model : {6, 7}) {
        TPicture picture = source;
        WriteAda(file, picture, Options(4, model, 8, false));
        TPicture back;
        ReadAda(file, back);
        const TDifference d = Compare(back, source);
        EXPECT_LE(d.Max, 12) << model;
        EXPECT_LE(d.Mean, 3.0) << model;
    }
}

TEST(AdaFormat, PalettedKeepsAFewColoursExactly) {
    TTempFolder dir;
    const std::string file = dir.File("pal.ada");
    TPicture picture;
    picture.SetSize(TPixelFormat::Bit24, 16, 16);
    // Every one of the 256 pixels has a different colour, and the paletted model with codec 3 must
    // still return each one exactly.
    for (int i = 0; i < 256; ++i) {
        picture.Data[3 * i] = std::uint8_t(i);
        picture.Data[3 * i + 1] = std::uint8_t(255 - i);
        picture.Data[3 * i + 2] = std::uint8_t(i * 7);
    }
    TPicture copy = picture;
    WriteAda(file, copy, Options(3, 2, 8, false));
    TPicture back;
    ReadAda(file, back);
    EXPECT_EQ(back.Data, picture.Data);
}

TEST(AdaFormat, IndexedPictureIsWrittenAsItsColours) {
    TTempFolder dir;
    const std::string file = dir.File("indexed.ada");
    TPicture indexed;
    indexed.SetSize(TPixelFormat::Bit8, 3, 1);
    indexed.Palette = {Color32(10, 20, 30), Color32(200, 150, 100)};
    indexed.Data = {1, 0, 1};
    WriteAda(file, indexed, Options(2, 3, 8, true));
    // The caller's picture stays 8-bit indexed while the file holds its colours. Index 1 reads
    // back as B 100, G 150, R 200 with alpha 255.
    EXPECT_EQ(indexed.PixelFormat, TPixelFormat::Bit8);
    TPicture back;
    ReadAda(file, back);
    ASSERT_EQ(back.PixelFormat, TPixelFormat::Bit32);
    EXPECT_EQ(back.Data, (Bytes{100, 150, 200, 255, 30, 20, 10, 255, 100, 150, 200, 255}));
}

TEST(AdaFormat, PictureWithoutAlphaStillGetsAWhiteAlphaEntry) {
    TTempFolder dir;
    const std::string file = dir.File("white.ada");
    TPicture picture = Gradient(5, 3, false);
    // Alpha is asked for on a 24-bit picture, so an all-255 alpha entry is written while the
    // caller's picture stays 24-bit.
    WriteAda(file, picture, Options(3, 3, 8, true));
    EXPECT_EQ(picture.PixelFormat, TPixelFormat::Bit24);

    TAdaMultiImage ada;
    ASSERT_TRUE(ada.LoadFromFile(file));
    EXPECT_EQ(ada.NextImage().Name, "MAIN");
    const TNode second = ada.NextImage();
    EXPECT_EQ(second.EntryID, "ALPI");
    EXPECT_EQ(second.Name, "MAIN");
    // The decoded alpha entry holds three bytes per pixel, all 255.
    EXPECT_EQ(ada.Bitmap().Data, Bytes(5 * 3 * 3, 255));
    // Kind 0 means there are no more entries: only two were written.
    EXPECT_EQ(ada.NextImage().Kind, 0);

    TPicture back;
    ReadAda(file, back);
    ASSERT_EQ(back.PixelFormat, TPixelFormat::Bit32);
    EXPECT_EQ(Compare(back, Gradient(5, 3, false)).Max, 0);
    EXPECT_EQ(Compare(back, Gradient(5, 3, false), TChannels::Alpha).Max,
              0); // alpha 255 everywhere
}

TEST(AdaFormat, DefaultOptionsWriteTwoJpegEntries) {
    TTempFolder dir;
    const std::string file = dir.File("default.ada");
    TPicture picture = Gradient(64, 48, true);
    TSaveOptions o = Options(5, 6, 8, true); // the dialog's defaults
    WriteAda(file, picture, o);
    TAdaMultiImage ada;
    ASSERT_TRUE(ada.LoadFromFile(file));
    ada.NextImage();
    EXPECT_EQ(ada.Header.Codec, 5u);
    EXPECT_EQ(ada.Header.ColorModel, 6u);
    ada.NextImage();
    EXPECT_EQ(ada.Header.Codec, 5u);
    EXPECT_EQ(ada.Header.ColorModel, 1u);
    // Both entries carry a JPEG file.
    const Bytes& data = ada.Chunk().Data();
    const Bytes soi{0xFF, 0xD8, 0xFF};
    int jpegs = 0;
    // This counts the JPEG start-of-image bytes FF D8 FF in the chunk's data, one per entry.
    for (auto it = data.begin();
         (it = std::search(it, data.end(), soi.begin(), soi.end())) != data.end(); ++it)
        ++jpegs;
    EXPECT_EQ(jpegs, 2);

    // Quality and progressive reach the encoder: progressive streams carry SOF2.
    o.JpegProgressive = true;
    o.JpegQuality = 20;
    TPicture again = Gradient(64, 48, true);
    WriteAda(file, again, o);
    const Bytes progressive = FileBytes(file);
    const Bytes sof2{0xFF, 0xC2};
    EXPECT_NE(std::search(progressive.begin(), progressive.end(), sof2.begin(), sof2.end()),
              progressive.end());
}

TEST(AdaFormat, PreviewDecodesTheMemoryCopyAndWritesNothing) {
    TTempFolder dir;
    const std::string file = dir.File("preview.ada");
    TPicture picture = Gradient(20, 10, true);
    TSaveOptions o = Options(2, 7, 8, true);
    o.Preview = true;
    WriteAda(file, picture, o);
    // Preview writes no file and puts the decoded result into the caller's picture.
    EXPECT_FALSE(std::filesystem::exists(file));
    ASSERT_EQ(picture.PixelFormat, TPixelFormat::Bit32);
    // The main image as YUV gives it back, never the alpha: every pixel opaque.
    EXPECT_EQ(Compare(picture, Gradient(20, 10, false), TChannels::Alpha).Max, 0);
    const TDifference d = Compare(picture, Gradient(20, 10, true));
    EXPECT_GT(d.Max, 0);
    // The YUV round trip changes some colour values, but by at most 3.
    EXPECT_LE(d.Max, 3);
}

TEST(AdaFormat, FailedWriteLeavesTheOldFile) {
    TTempFolder dir;
    const std::string file = dir.File("keep.ada");
    PutFile(file, Text("old contents"));
    TPicture picture = Gradient(4, 4, true);
    EXPECT_THROW(WriteAda(file, picture, Options(2, 0, 8, false)), EImageError); // no model 0
    EXPECT_EQ(FileBytes(file), Text("old contents"));
    EXPECT_EQ(picture.Data, Gradient(4, 4, true).Data); // the caller's picture is back
    // Only the old file remains in the folder, so no temporary file is left behind.
    EXPECT_EQ(std::distance(
                  std::filesystem::directory_iterator(std::filesystem::path(file).parent_path()),
                  std::filesystem::directory_iterator()),
              1);
}

TEST(AdaFormat, ForeignDamagedAndLyingFiles) {
    TTempFolder dir;
    const std::string file = dir.File("bad.ada");
    struct Case {
        const char* what;
        Bytes bytes;
        std::string result;
    };
    TAdaHeader wide = RgbHeader(1, 1);
    wide.ColorModel = kAdaGrayScale;
    wide.ChannelSize = 16;
    TAdaHeader unknownModel = RgbHeader(1, 1);
    unknownModel.ColorModel = 9;
    TAdaHeader oddChannel = RgbHeader(1, 1);
    oddChannel.ChannelSize = 12;
    TAdaHeader paletted = RgbHeader(4, 4);
    paletted.ColorModel = kAdaPaletted;
    TAdaHeader huffman = RgbHeader(1, 1);
    huffman.Codec = kAdaHuffman;
    TAdaHeader delta = RgbHeader(1, 1);
    delta.Codec = kAdaDelta;
    delta.ColorModel = kAdaYUV;
    TAdaHeader jpeg = RgbHeader(1, 1);
    jpeg.Codec = kAdaJpeg;
    TAdaHeader shortWide = RgbHeader(2, 1);
    shortWide.ChannelSize = 32;
    // Eight MiB of zeros compressed: far more than a 1x1 picture needs once inflated.
    const Bytes bomb = ZlibCompress(Bytes(8u << 20, 0), 1);
    // A 2x1 RGB picture with 32-bit channels needs 24 bytes, and this gives 16.
    const Bytes wideTooShort(6 * 4 - 8, 0); // two 32-bit values missing
    const Bytes good = CraftedFile(RgbHeader(2, 1), 6, {1, 2, 3, 4, 5, 6});
    Bytes version2 = good;
    // Byte 8 is the first byte of the version record, after the root ID and length.
    version2[8] = 2;
    Bytes foreignID = good;
    // Another root ID means the bytes are no ADA container, so the result is an empty picture
    // rather than an error.
    foreignID[0] = 'F';
    Bytes fourGB = good;
    // The length 0xFFFFFFFF claims far more bytes than the file holds.
    fourGB[4] = fourGB[5] = fourGB[6] = fourGB[7] = 0xFF;
    // The root holds only the version record and its pad byte, 17 bytes of data, and no entry.
    const Bytes noEntries = {'I', 'O', 'N', '*', 0, 0, 0, 17, 1, 0, 0, 0, 0,
                             0,   0,   0,   0,   0, 0, 0, 0,  0, 0, 0, 0, 0};
    TIffChunk reference("ION*");
    reference.WriteBytes(Bytes{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}.data(), 17);
    // This entry carries 2 where image entries carry 1, followed by strings instead of a header,
    // so the file holds no image.
    reference.WriteInt32(2);
    reference.WriteString("link");
    reference.WriteString("MAIN");
    reference.WriteStringField("NORI", 4);
    std::ostringstream referenceOut(std::ios::binary);
    reference.SaveToStream(referenceOut);
    const Bytes referenceOnly = Text(referenceOut.str());
    // A PNG signature fails in the chunk reader, whose ID bytes must be printable.
    const std::string range =
        "A chunk or form ID must not have characters outside the range \" \"(0x20) to "
        "\"~\"(0x7E).";
    const std::string tooShort = "Corrupt ADA image: pixel data too short";

    // Four bytes short of 24 (one 32-bit value) still decodes, but two values short is refused.
    // Sizes past the data or negative fail in the stream and chunk readers.
    const Case cases[] = {
        {"zero bytes", {}, "(empty picture)"},
        {"good", good, "(picture)"},
        {"version 2", version2, "Corrupt ADA image: unknown version"},
        {"another chunk", foreignID, "(empty picture)"},
        {"length of 4 GB", fourGB, "Corrupt ADA image: file is truncated"},
        {"root ID only", Text("ION*"), "Corrupt ADA image: file is truncated"},
        {"no entries", noEntries, "Corrupt ADA image: no image in the file"},
        {"reference only", referenceOnly, "Corrupt ADA image: no image in the file"},
        {"png", {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0}, range},
        {"size beyond the data", CraftedFile(RgbHeader(2, 1), 7, {1, 2, 3, 4, 5, 6}),
         "Stream read error"},
        {"size of 2^62", CraftedFile(RgbHeader(2, 1), std::int64_t(1) << 62, {1, 2, 3}),
         "Stream read error"},
        {"negative size", CraftedFile(RgbHeader(2, 1), -1, {1, 2, 3}),
         "Cannot read a negative number of bytes from a chunk."},
        {"picture larger than its data", CraftedFile(RgbHeader(3000, 3000), 6, Bytes(6)), tooShort},
        {"short palette stream", CraftedFile(paletted, 768 + 15, Bytes(768 + 15)), tooShort},
        {"short wide stream", CraftedFile(shortWide, 16, wideTooShort), tooShort},
        {"wide stream one value short", CraftedFile(shortWide, 20, Bytes(20)), "(picture)"},
        {"16-bit grey", CraftedFile(wide, 2, {0, 9}),
         "Corrupt ADA image: 16-bit channels are only allowed with the RGB and CMY models"},
        {"model 9", CraftedFile(unknownModel, 3, Bytes(3)),
         "Corrupt ADA image: unknown color model 9"},
        {"12-bit channels", CraftedFile(oddChannel, 3, Bytes(3)),
         "Corrupt ADA image: unsupported channel size 12"},
        {"width 0", CraftedFile(RgbHeader(0, 5), 3, Bytes(3)), "Invalid image size"},
        {"negative height", CraftedFile(RgbHeader(5, -1), 3, Bytes(3)), "Invalid image size"},
        {"huge width", CraftedFile(RgbHeader(40000, 1), 3, Bytes(3)), "Image too large"},
        {"zlib bomb", CraftedFile(huffman, std::int64_t(bomb.size()), bomb),
         "Corrupt compressed data: more data than expected"},
        {"zlib garbage", CraftedFile(huffman, 4, {1, 2, 3, 4}), "Corrupt compressed data"},
        {"delta without rows", CraftedFile(delta, 4, ZlibCompress(Bytes{9, 9}, 6)),
         "Corrupt ADA image: row length is 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PutFile(file, c.bytes);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(ErrorOf(file), c.result);
        // The time limit shows that huge sizes and the zlib bomb are refused early rather than
        // worked through.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    }

    PutFile(file, CraftedFile(jpeg, 5, {1, 2, 3, 4, 5}));
    // Only the prefix is compared, as the rest of the message comes from the JPEG decoder.
    EXPECT_EQ(ErrorOf(file).rfind("Invalid JPEG file", 0), 0u) << ErrorOf(file);
}

TEST(AdaFormat, EntryCutInsideAChunkThatClaimsIt) {
    // The chunk length is honest about a data block whose entry header ends early.
    TIffChunk chunk("ION*");
    Bytes version(17, 0);
    version[0] = 1;
    chunk.WriteBytes(version.data(), 17);
    chunk.WriteInt32(1);
    chunk.WriteID("NORI");
    chunk.WriteString("MAIN");
    // Thirty bytes is less than the 66-byte header, so the entry ends inside its own header.
    const Bytes partial(30, 0);
    chunk.WriteBytes(partial.data(), 30);
    std::ostringstream out(std::ios::binary);
    chunk.SaveToStream(out);
    TTempFolder dir;
    const std::string file = dir.File("cut.ada");
    const std::string s = out.str();
    PutFile(file, Bytes(s.begin(), s.end()));
    EXPECT_EQ(ErrorOf(file), "Corrupt ADA image: entry is truncated");
}

TEST(AdaFormat, EveryTruncationOfARealFileFailsCleanly) {
    TTempFolder dir;
    const std::string source = dir.File("whole.ada");
    TPicture picture = Gradient(9, 7, true);
    WriteAda(source, picture, Options(4, 7, 8, true));
    const Bytes whole = FileBytes(source);
    const std::string file = dir.File("cut.ada");
    // dataEnd is 8 plus the big-endian chunk length in bytes 4..7; cuts at or past it lose only
    // the pad byte.
    const std::size_t dataEnd =
        8 + ((std::size_t(whole[4]) << 24) | (whole[5] << 16) | (whole[6] << 8) | whole[7]);
    for (std::size_t n = 0; n < whole.size(); ++n) {
        PutFile(file, Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(n)));
        // Shorter than the root chunk's ID, the bytes are no container (an empty
        // picture); a shorter file is a damaged container. Only the pad byte after
        // odd data may go missing.
        const std::string expected = n < 4         ? "(empty picture)"
                                     : n < dataEnd ? "Corrupt ADA image: file is truncated"
                                                   : "(picture)";
        EXPECT_EQ(ErrorOf(file), expected) << n;
    }
    EXPECT_EQ(whole.size(), dataEnd + 1); // the picture's data is odd: one pad byte
}

TEST(AdaFormat, AlphaOfAnotherSizeIsRefused) {
    TAdaMultiImage ada;
    // The file is built with TAdaMultiImage directly, so it can hold a 3x4 alpha under a 4x4 main
    // image, which WriteAda would not write.
    ada.Header = TAdaHeader::FromBytes(Options(2, 3, 8, false).AdaHeader);
    ada.SetBitmap(Gradient(4, 4, false));
    ada.AddNormalImage("MAIN");
    ada.SetBitmap(Gradient(3, 4, false));
    ada.AddAlphaImage("MAIN");
    TTempFolder dir;
    const std::string file = dir.File("mismatch.ada");
    {
        std::ofstream out(file, std::ios::binary);
        ada.SaveToStream(out);
    }
    EXPECT_EQ(ErrorOf(file), "Corrupt ADA image: the alpha image does not match the image size");
}

TEST(AdaFormat, AlphaEntryOfAnotherNameIsIgnored) {
    TAdaMultiImage ada;
    ada.Header = TAdaHeader::FromBytes(Options(3, 3, 8, false).AdaHeader);
    ada.SetBitmap(Gradient(4, 4, false));
    ada.AddNormalImage("MAIN");
    // The alpha entry reuses the 4x4 bitmap but has another name, so the reader skips it and
    // returns 24-bit colour.
    ada.AddAlphaImage("OTHER");
    TTempFolder dir;
    const std::string file = dir.File("other.ada");
    {
        std::ofstream out(file, std::ios::binary);
        ada.SaveToStream(out);
    }
    TPicture back;
    ReadAda(file, back);
    EXPECT_EQ(back.PixelFormat, TPixelFormat::Bit24);
    EXPECT_EQ(Compare(back, Gradient(4, 4, false)).Max, 0);
}
