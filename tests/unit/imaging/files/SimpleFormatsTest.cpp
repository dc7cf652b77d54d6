/*
 * Tests the small formats chosen by an upper-case extension in EncodeSimpleFormat and
 * DecodeSimpleFormat. The checks cover exact MTV, PAT, PSD, RAW and MIF layouts, round trips
 * through our own readers, agreement with ImageMagick and GraphicsMagick, and files made by other
 * programs. DecodeSimpleFormat returns false and leaves the picture as it was when it does not
 * recognise the header. When the header is recognised but the data is broken, it throws
 * EImageError with a fixed message. WriteSimpleFormat and ReadSimpleFormat add the file layer and
 * refuse an empty picture.
 */
#include "imaging/files/SimpleFormats.h"

#include "imaging/core/ImageError.h"
#include "imaging/files/SgiWriter.h"
#include "unit/imaging/files/FormatTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace vz {
namespace {

using test::OpaquePixelsOf;
using test::PixelsOf;

// Copies the characters only, with no terminating zero, so headers are exactly as written.
TBytes Text(const std::string& s) {
    return TBytes(s.begin(), s.end());
}

// Takes the first part by value so it can append to it and return it without another copy.
TBytes Concat(TBytes a, const TBytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(SimpleFormatsTest, MtvIsWrittenByteForByteAndReadBack) {
    TPicture picture;
    picture.SetSize(TPixelFormat::Bit24, 2, 2);
    // Data holds each pixel's three bytes in the reverse of file order, which is why the body
    // after the header counts up 01 to 0C.
    picture.Data = {3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10};
    const TBytes file = EncodeSimpleFormat(".MTV", picture);
    EXPECT_EQ(test::Hex(file), "32 20 32 0A 00 01 02 03 04 05 06 07 08 09 0A 0B 0C");
    TPicture back;
    ASSERT_TRUE(DecodeSimpleFormat(".MTV", file, back));
    EXPECT_EQ(PixelsOf(back), PixelsOf(picture));
}

TEST(SimpleFormatsTest, EveryWrittenFormatReadsBackWithOurReaders) {
    const TPicture picture = test::MakeTestPicture(7, 5, TPixelFormat::Bit32);
    for (const char* ext : {".PAT", ".MTV", ".MIF"}) {
        SCOPED_TRACE(ext);
        TPicture back;
        ASSERT_TRUE(DecodeSimpleFormat(ext, EncodeSimpleFormat(ext, picture), back));
        // Every written format here is 24-bit, so alpha is dropped and the comparison uses the
        // opaque pixels of the source.
        EXPECT_EQ(back.PixelFormat, TPixelFormat::Bit24);
        EXPECT_EQ(PixelsOf(back), OpaquePixelsOf(picture));
    }
}

TEST(SimpleFormatsTest, HeadersAndSizesAreAsLaidDown) {
    const TPicture picture = test::MakeTestPicture(6, 4);
    const TBytes pat = EncodeSimpleFormat(".PAT", picture);
    // The PAT header is 39 bytes: 24 bytes of fields, then the 15-character name. Three bytes per
    // pixel follow.
    ASSERT_EQ(pat.size(), 39u + 3 * 6 * 4);
    EXPECT_EQ(test::Hex(TBytes(pat.begin(), pat.begin() + 24)),
              "00 00 00 27 00 00 00 01 00 00 00 06 00 00 00 04 00 00 00 03 47 50 41 54");
    EXPECT_EQ(std::string(pat.begin() + 24, pat.begin() + 39), "Vistello Zavo 6");

    const TBytes psd = EncodeSimpleFormat(".PSD", picture);
    // PSD has a 110-byte header followed by whole colour planes. Each plane is 6 * 4 = 24 bytes,
    // so green starts at 110 + 24 and blue at 110 + 48.
    ASSERT_EQ(psd.size(), 110u + 3 * 6 * 4);
    EXPECT_EQ(std::string(psd.begin(), psd.begin() + 4), "8BPS");
    // Planes red, green, blue, each rows top down.
    EXPECT_EQ(psd[110], RedOf(PicturePixel(picture, 0, 0)));
    EXPECT_EQ(psd[110 + 24], GreenOf(PicturePixel(picture, 0, 0)));
    // Pixel (5, 3) is index 3 * 6 + 5 = 23 within its plane.
    EXPECT_EQ(psd[110 + 48 + 23], BlueOf(PicturePixel(picture, 5, 3)));

    const TBytes raw = EncodeSimpleFormat(".RAW", picture);
    ASSERT_EQ(raw.size(), 3u * 6 * 4);
    // RAW has no header and interleaves RGB, so pixel (1, 0) starts at byte 3.
    EXPECT_EQ(raw[3], RedOf(PicturePixel(picture, 1, 0)));

    const TBytes mif = EncodeSimpleFormat(".MIF", picture);
    const std::string header =
        "{\n  Created with Vistello\n}\nid=ImageMagick\nclass=DirectClass\ncolumns=6 rows=4\n\n:\n";
    ASSERT_EQ(mif.size(), header.size() + 3 * 6 * 4);
    EXPECT_EQ(std::string(mif.begin(), mif.begin() + header.size()), header);
}

TEST(SimpleFormatsTest, IndependentReadersSeeOurFiles) {
    // ImageMagick reads our Photoshop, MIFF and SGI files with the same pixels.
    const TPicture picture = test::MakeTestPicture(9, 6, TPixelFormat::Bit32);
    for (const char* ext : {".PSD", ".MIF"}) {
        SCOPED_TRACE(ext);
        // ext + 1 drops the dot, and MIF is passed to the peer under its format name MIFF.
        const TPicture peer = test::PeerRead(EncodeSimpleFormat(ext, picture),
                                             ext + 1 == std::string("MIF") ? "MIFF" : ext + 1);
        EXPECT_EQ(OpaquePixelsOf(peer), OpaquePixelsOf(picture));
    }
    // A 32-bit picture gives a four-channel SGI, so alpha survives and all pixels must match.
    const TPicture rgba = test::PeerRead(EncodeSgi(picture), "SGI");
    EXPECT_EQ(PixelsOf(rgba), PixelsOf(picture));
    TPicture opaque = picture;
    NormalizeTo24Or32(opaque);
    TPicture rgb24;
    // Builds a 24-bit copy from the first three bytes of each 4-byte source pixel, to get a
    // three-channel SGI.
    rgb24.SetSize(TPixelFormat::Bit24, 9, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 9; ++x)
            for (int c = 0; c < 3; ++c)
                rgb24.ScanLine(y)[3 * x + c] = picture.ScanLine(y)[4 * x + c];
    const TBytes sgi3 = EncodeSgi(rgb24);
    // The SGI file is a 512-byte header plus one byte per channel per pixel: 3 channels here, 4
    // for the 32-bit picture below.
    EXPECT_EQ(sgi3.size(), 512u + 3 * 9 * 6);
    EXPECT_EQ(OpaquePixelsOf(test::PeerRead(sgi3, "SGI")), OpaquePixelsOf(picture));
    EXPECT_EQ(EncodeSgi(picture).size(), 512u + 4 * 9 * 6);
}

TEST(SimpleFormatsTest, ReadsPatternsAndRunLengthPicturesOfOtherPrograms) {
    // A one-byte-per-pixel GIMP pattern with a longer name.
    TBytes grey = {0, 0, 0, 28, 0, 0,   0,   1,   0,   0,   0,   2,   0, 0,  0,
                   1, 0, 0, 0,  1, 'G', 'P', 'A', 'T', 'a', 'b', 'c', 0, 50, 150};
    TPicture picture;
    ASSERT_TRUE(DecodeSimpleFormat(".PAT", grey, picture));
    ASSERT_EQ(picture.Width, 2);
    EXPECT_EQ(PixelsOf(picture),
              (std::vector<TColor32>{Color32(50, 50, 50), Color32(150, 150, 150)}));

    // An Alias PIX: GraphicsMagick's reader and ours agree.
    // Packets of one to three pixels, some running across row ends.
    TBytes pix = {0, 16, 0, 8, 0, 0, 0, 0, 0, 24};
    for (int i = 0, done = 0; done < 16 * 8; ++i) {
        // Counts cycle 1, 2, 3, and are clamped to the pixels still left, so the packets cover
        // exactly 16 * 8 pixels and some cross a row end.
        const int count = std::min(1 + i % 3, 16 * 8 - done);
        pix.insert(pix.end(), {std::uint8_t(count), std::uint8_t(i * 7), std::uint8_t(i * 3),
                               std::uint8_t(200 - i)});
        done += count;
    }
    ASSERT_TRUE(DecodeSimpleFormat(".PIX", pix, picture));
    ASSERT_EQ(picture.Width, 16);
    // ImageMagick 6.9 gives no image for such files; GraphicsMagick reads them.
    EXPECT_EQ(PixelsOf(picture),
              OpaquePixelsOf(test::ProgramRead({"gm", "convert", "PIX:-", "PPM:-"}, pix)));
    // Packet 0 has count 1 and blue 0, green 0, red 200. Packet 1 has count 2 and red 199, green
    // 3, blue 7, and fills pixels 1 and 2.
    EXPECT_EQ(PicturePixel(picture, 0, 0), Color32(200, 0, 0));
    EXPECT_EQ(PicturePixel(picture, 1, 0), Color32(199, 3, 7));
    EXPECT_EQ(PicturePixel(picture, 2, 0), Color32(199, 3, 7));
    TPicture img;
    // The IMG extension is read by the same run-length reader, so the same bytes give the same
    // picture.
    ASSERT_TRUE(DecodeSimpleFormat(".IMG", pix, img));
    EXPECT_EQ(PixelsOf(img), PixelsOf(picture));
}

TEST(SimpleFormatsTest, HeadersThatAreNotAcceptedLeaveThePicture) {
    const TPicture before = test::MakeTestPicture(2, 2);
    const struct {
        const char* Ext;
        TBytes File;
    } cases[] = {
        {".MTV", Text("2 2\n\x01\x02\x03")}, // no zero byte after the header line
        {".MTV", {}},                        // zero bytes
        {".PAT", Text("short")},             //
        {".PAT", Concat({0, 0, 0, 24, 0, 0, 0, 2}, TBytes(16, 0))}, // version 2
        {".MIF", Text("columns=2 rows=2\n")},                       // no ":" line
        {".MIF", Text("rows=2\n:\n")},                              // no columns
        {".PIX", {0, 1, 0, 1, 0, 0, 0, 0, 0, 8}},                   // 8 bits per pixel
        {".XYZ", Text("2 2\n")},
    };
    for (const auto& c : cases) {
        TPicture picture = before;
        // Each of these is an unrecognised header, so decoding returns false instead of throwing
        // and must not touch the picture.
        EXPECT_FALSE(DecodeSimpleFormat(c.Ext, c.File, picture)) << c.Ext;
        EXPECT_EQ(PixelsOf(picture), PixelsOf(before));
    }
}

TEST(SimpleFormatsTest, HostileFilesGiveClearErrors) {
    const struct {
        const char* Ext;
        TBytes File;
        const char* Message;
    } cases[] = {
        {".MTV", Concat(Text("2x 2\n"), {0}), "'2x' is not a valid integer value"},
        {".MTV", Concat(Text("99999999999 2\n"), {0}),
         "'99999999999' is not a valid integer value"},
        {".MTV", Concat(Text("0 2\n"), {0}), "Invalid image size"},
        {".MTV", Concat(Text("-3 2\n"), {0}), "Invalid image size"},
        {".MTV", Concat(Text("30000 30000\n"), {0}), "Image too large"},
        {".MTV", Concat(Text("20000 20000\n"), {0, 1, 2, 3}), "Image data: file is truncated"},
        {".MIF", Text("columns=5000 rows=5000\n:\nabc"), "Image data: file is truncated"},
        {".PAT",
         Concat({0, 0, 0, 24, 0, 0, 0, 1, 0, 0, 0x4E, 0x20, 0, 0, 0x4E, 0x20, 0, 0, 0, 3},
                Text("GPAT")),
         "Image data: file is truncated"},
        {".PIX",
         {0x75, 0x30, 0x27, 0x10, 0, 0, 0, 0, 0, 24, 255, 1, 2, 3},
         "Image data: file is truncated"},
        {".PIX", {0xFF, 0xFF, 0, 1, 0, 0, 0, 0, 0, 24}, "Image too large"},
    };
    for (const auto& c : cases) {
        TPicture picture;
        try {
            DecodeSimpleFormat(c.Ext, c.File, picture);
            // Reached only if decoding did not throw; each case must end in the catch with exactly
            // its message.
            ADD_FAILURE() << "no error for " << c.Message;
        } catch (const EImageError& e) {
            EXPECT_EQ(std::string(e.what()), c.Message);
        }
    }
}

TEST(SimpleFormatsTest, SlightlyShortDataLoadsPartly) {
    TBytes file = EncodeSimpleFormat(".MTV", test::MakeTestPicture(4, 4));
    // Fifteen bytes are three bytes for each of five pixels. A shortfall this small still loads,
    // and the missing pixels read as black.
    file.resize(file.size() - 3 * 5); // the last five pixels are missing
    TPicture picture;
    ASSERT_TRUE(DecodeSimpleFormat(".MTV", file, picture));
    EXPECT_EQ(PicturePixel(picture, 3, 3), Color32(0, 0, 0));
    EXPECT_EQ(PicturePixel(picture, 0, 0), PicturePixel(test::MakeTestPicture(4, 4), 0, 0));
}

TEST(SimpleFormatsTest, FilesOnDisk) {
    test::TTempFolder folder;
    const TPicture picture = test::MakeTestPicture(3, 2);
    WriteSimpleFormat(folder / "a.pat", picture);
    TPicture back;
    // The lower-case extension on disk still selects the PAT coder.
    ASSERT_TRUE(ReadSimpleFormat(folder / "a.pat", back));
    EXPECT_EQ(PixelsOf(back), PixelsOf(picture));
    // An empty picture is refused, and nothing is written.
    try {
        WriteSimpleFormat(folder / "empty.mtv", TPicture());
        ADD_FAILURE() << "an empty picture was written";
    } catch (const EImageError& e) {
        EXPECT_STREQ(e.what(), "Cannot write an empty picture");
    }
    // A refused picture leaves no file behind, so reading it fails.
    EXPECT_THROW(test::ReadBytes(folder / "empty.mtv"), std::runtime_error);
    EXPECT_THROW(ReadSimpleFormat(folder / "missing.mtv", back), EImageError);
    // A folder that does not exist turns the write into an EImageError.
    EXPECT_THROW(WriteSimpleFormat("/nonexistent/x.mtv", picture), EImageError);
}

} // namespace
} // namespace vz
