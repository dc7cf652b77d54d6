/*
 * Tests TRawImage, which decodes and encodes headerless pixel data described by width, height,
 * layout, arrangement, bottom-up order and a data offset. Table-driven cases pin down how each
 * layout, run-length packets, planar data and short or misplaced data decode into 24-bit bitmaps.
 * Further tests save and reload every combination through a file, check the exact encoded bytes,
 * check that bytes ahead of the offset survive a save, check which parameters are rejected, and
 * check that run-length expansion is bounded by the image size.
 */
#include "imaging/files/RawImage.h"

#include "imaging/core/ImageError.h"
#include "unit/imaging/files/FormatTestSupport.h"

#include <gtest/gtest.h>

namespace vz {
namespace {

using test::PixelsOf;

// Builds decoder parameters; by default the data is interleaved, top-down and starts at offset 0.
TRawImage Raw(int width, int height, std::uint8_t layout,
              std::uint8_t arrangement = TRawImage::Interleaved, bool bottomUp = false,
              int offset = 0) {
    TRawImage raw;
    raw.Width = width;
    raw.Height = height;
    raw.Layout = layout;
    raw.Arrangement = arrangement;
    raw.BottomUp = bottomUp;
    raw.DataOffset = offset;
    return raw;
}

// One decode case: parameters, raw file bytes and the expected pixels in top-down row order.
struct TDecodeCase {
    const char* Name;
    TRawImage Params;
    TBytes File;
    std::vector<TColor32> Expected;
};

TEST(RawImageTest, DecodesEveryLayoutAndArrangement) {
    // The CMYK rows follow 255 minus ink plus black, clamped at 0: C 10 and K 40 give red 205, and
    // C 200 and K 100 give 0. In run-length data each count is followed by one pixel, so 0x03
    // gives three copies of B 0x10, G 0x20, R 0x30. A count of 0 consumes its pixel and yields
    // nothing. Planar data holds all red bytes, then all green, then all blue. In the short planar
    // case, the second pixel has red and green but no blue byte and stays entirely black.
    const TDecodeCase cases[] = {
        {"rgb",
         Raw(2, 1, TRawImage::LayoutRGB),
         {255, 0, 0, 0, 0, 255},
         {Color32(255, 0, 0), Color32(0, 0, 255)}},
        {"bgr",
         Raw(2, 1, TRawImage::LayoutBGR),
         {255, 0, 0, 0, 0, 255},
         {Color32(0, 0, 255), Color32(255, 0, 0)}},
        {"cmy",
         Raw(2, 1, TRawImage::LayoutCMY),
         {255, 0, 0, 0, 0, 255},
         {Color32(0, 255, 255), Color32(255, 255, 0)}},
        {"cmyk",
         Raw(3, 1, TRawImage::LayoutCMYK),
         {0, 0, 0, 0, 200, 0, 0, 100, 10, 20, 30, 40},
         {Color32(255, 255, 255), Color32(0, 155, 155), Color32(205, 195, 185)}},
        {"gray bottom-up",
         Raw(1, 2, TRawImage::LayoutGray, TRawImage::Interleaved, true),
         {10, 200},
         {Color32(200, 200, 200), Color32(10, 10, 10)}},
        {"rgb bottom-up",
         Raw(1, 2, TRawImage::LayoutRGB, TRawImage::Interleaved, true),
         {1, 2, 3, 4, 5, 6},
         {Color32(4, 5, 6), Color32(1, 2, 3)}},
        {"run-length bgr",
         Raw(2, 2, TRawImage::LayoutBGR, TRawImage::RunLength),
         {0x03, 0x10, 0x20, 0x30, 0x01, 0x40, 0x50, 0x60},
         {Color32(0x30, 0x20, 0x10), Color32(0x30, 0x20, 0x10), Color32(0x30, 0x20, 0x10),
          Color32(0x60, 0x50, 0x40)}},
        {"run-length zero count gives nothing",
         Raw(2, 1, TRawImage::LayoutRGB, TRawImage::RunLength),
         {0, 9, 9, 9, 2, 1, 2, 3},
         {Color32(1, 2, 3), Color32(1, 2, 3)}},
        {"planar rgb",
         Raw(2, 1, TRawImage::LayoutRGB, TRawImage::Planar),
         {1, 2, 3, 4, 5, 6},
         {Color32(1, 3, 5), Color32(2, 4, 6)}},
        {"offset",
         Raw(1, 1, TRawImage::LayoutRGB, TRawImage::Interleaved, false, 2),
         {9, 9, 7, 8, 9},
         {Color32(7, 8, 9)}},
        {"short data leaves black",
         Raw(2, 2, TRawImage::LayoutRGB),
         {1, 2, 3, 4, 5, 6, 7, 8},
         {Color32(1, 2, 3), Color32(4, 5, 6), Color32(0, 0, 0), Color32(0, 0, 0)}},
        {"offset beyond the file",
         Raw(1, 1, TRawImage::LayoutRGB, TRawImage::Interleaved, false, 50),
         {1, 2, 3},
         {Color32(0, 0, 0)}},
        {"short planar data",
         Raw(2, 1, TRawImage::LayoutRGB, TRawImage::Planar),
         {1, 2, 3, 4, 5},
         {Color32(1, 3, 5), Color32(0, 0, 0)}},
    };
    for (const TDecodeCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TRawImage raw = c.Params;
        // Whatever the layout, the decoded bitmap is expected to be 24-bit.
        raw.DecodeRaw(c.File);
        EXPECT_EQ(raw.Bitmap.PixelFormat, TPixelFormat::Bit24);
        EXPECT_EQ(PixelsOf(raw.Bitmap), c.Expected);
    }
}

TEST(RawImageTest, RoundTripsEveryLayoutThroughAFile) {
    test::TTempFolder folder;
    const TPicture picture = test::MakeTestPicture(5, 3);
    // Every layout from grey to CMYK is saved and reloaded in both arrangements and both row
    // orders.
    for (std::uint8_t layout = TRawImage::LayoutGray; layout <= TRawImage::LayoutCMYK; ++layout)
        for (std::uint8_t arrangement : {TRawImage::Interleaved, TRawImage::Planar})
            for (bool bottomUp : {false, true}) {
                SCOPED_TRACE(testing::Message() << "layout " << int(layout) << " arrangement "
                                                << int(arrangement) << " bottomUp " << bottomUp);
                TRawImage writer = Raw(5, 3, layout, arrangement, bottomUp);
                writer.Bitmap = picture;
                writer.SaveRaw(folder / "pixels.raw");
                // The file holds exactly 15 pixels times the layout's bytes per pixel: no header
                // and no row padding.
                EXPECT_EQ(test::ReadBytes(folder / "pixels.raw").size(),
                          15u * writer.BytesPerPixel());
                TRawImage reader = Raw(5, 3, layout, arrangement, bottomUp);
                reader.LoadRaw(folder / "pixels.raw");
                std::vector<TColor32> expected = PixelsOf(picture);
                // Grey stores only the red channel, so red is all that comes back, in all three
                // channels.
                if (layout == TRawImage::LayoutGray)
                    for (TColor32& c : expected)
                        c = Color32(RedOf(c), RedOf(c), RedOf(c));
                EXPECT_EQ(PixelsOf(reader.Bitmap), expected);
            }
}

TEST(RawImageTest, WritesByteLayoutsExactly) {
    TPicture picture;
    picture.SetSize(TPixelFormat::Bit24, 2, 1);
    // Picture data is stored blue, green, red. The expected bytes show that grey takes red, that
    // CMY is 255 minus each channel, and that CMYK pulls the common part out as black: (10,20,30)
    // gives C 245, M 235, Y 225, so K is 225 and the inks become 20, 10, 0.
    picture.Data = {30, 20, 10, 0, 0, 255}; // (10,20,30) then red
    struct {
        std::uint8_t Layout, Arrangement;
        TBytes Expected;
    } cases[] = {
        {TRawImage::LayoutGray, TRawImage::Interleaved, {10, 255}},
        {TRawImage::LayoutRGB, TRawImage::Interleaved, {10, 20, 30, 255, 0, 0}},
        {TRawImage::LayoutBGR, TRawImage::Interleaved, {30, 20, 10, 0, 0, 255}},
        {TRawImage::LayoutCMY, TRawImage::Interleaved, {245, 235, 225, 0, 255, 255}},
        {TRawImage::LayoutCMYK, TRawImage::Interleaved, {20, 10, 0, 225, 0, 255, 255, 0}},
        {TRawImage::LayoutRGB, TRawImage::Planar, {10, 255, 20, 0, 30, 0}},
    };
    for (const auto& c : cases) {
        TRawImage raw = Raw(2, 1, c.Layout, c.Arrangement);
        raw.Bitmap = picture;
        // EncodeRaw is given an empty buffer. Comparing hex strings makes a mismatch readable.
        EXPECT_EQ(test::Hex(raw.EncodeRaw({})), test::Hex(c.Expected)) << int(c.Layout);
    }
}

TEST(RawImageTest, WritingBehindAHeaderKeepsItsBytes) {
    test::TTempFolder folder;
    TBytes header(40);
    for (int i = 0; i < 40; ++i)
        header[i] = std::uint8_t(100 + i);
    test::WriteBytes(folder / "image.bin", header);
    // With offset 39 in a 40-byte file, the pixel overwrites the 40th byte and extends the file to
    // 42 bytes, while the first 39 bytes stay as they were.
    TRawImage raw = Raw(1, 1, TRawImage::LayoutRGB, TRawImage::Interleaved, false, 39);
    raw.Bitmap.SetSize(TPixelFormat::Bit24, 1, 1);
    raw.Bitmap.Data = {3, 2, 1};
    raw.SaveRaw(folder / "image.bin");
    const TBytes file = test::ReadBytes(folder / "image.bin");
    ASSERT_EQ(file.size(), 42u);
    EXPECT_TRUE(std::equal(header.begin(), header.begin() + 39, file.begin()));
    EXPECT_EQ(file[39], 1);
    EXPECT_EQ(file[41], 3);
}

TEST(RawImageTest, BadParametersAndFiles) {
    // A zero width yields an empty bitmap rather than an error.
    TRawImage empty = Raw(0, 5, TRawImage::LayoutRGB);
    empty.DecodeRaw({1, 2, 3});
    EXPECT_TRUE(empty.Bitmap.Empty());

    // Layout 5, arrangement 3, a negative width, a negative offset and a width of 40000 each throw
    // EImageError.
    const TRawImage bad[] = {Raw(1, 1, 5), Raw(1, 1, TRawImage::LayoutRGB, 3),
                             Raw(-1, 1, TRawImage::LayoutRGB),
                             Raw(1, 1, TRawImage::LayoutRGB, TRawImage::Interleaved, false, -4),
                             Raw(40000, 1, TRawImage::LayoutRGB)};
    for (TRawImage raw : bad)
        EXPECT_THROW(raw.DecodeRaw({1, 2, 3}), EImageError);

    TRawImage missing = Raw(1, 1, TRawImage::LayoutRGB);
    // A missing file also surfaces as EImageError.
    EXPECT_THROW(missing.LoadRaw("/nonexistent/folder/file.raw"), EImageError);
}

TEST(RawImageTest, RunLengthExpansionStopsAtTheImageSize) {
    // Millions of packets of 255 pixels would be hundreds of megabytes; only the
    // pixels of a 2 x 1 image may be expanded.
    TBytes packets(4 * 1'000'000, 255);
    // Every 4-byte packet asks for 255 copies of a white pixel. Decoding must stop after the
    // image's two pixels instead of expanding them all.
    TRawImage raw = Raw(2, 1, TRawImage::LayoutBGR, TRawImage::RunLength);
    raw.DecodeRaw(packets);
    EXPECT_EQ(PixelsOf(raw.Bitmap),
              (std::vector<TColor32>{Color32(255, 255, 255), Color32(255, 255, 255)}));
}

} // namespace
} // namespace vz
