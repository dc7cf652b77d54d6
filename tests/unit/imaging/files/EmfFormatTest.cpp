/*
 * Checks the enhanced-metafile reader and writer. A picture written as EMF reads back with the
 * same pixels, and its header holds the file size and the signature value at fixed offsets. A WMF
 * written from the same picture renders to those pixels in ImageMagick's convert. Emf and
 * StretchDib build metafiles by hand: a header of fixed fields, one bitmap record and a closing
 * record. These files drive DecodeEmf through stretching and through each error message it gives
 * for bad input, and both encoders must refuse an empty picture.
 */
#include "imaging/files/EmfFormat.h"

#include "imaging/core/ImageError.h"
#include "imaging/files/WmfWriter.h"
#include "unit/imaging/files/FormatTestSupport.h"

#include <gtest/gtest.h>

namespace vz {
namespace {

using test::OpaquePixelsOf;
using test::PixelsOf;

TEST(EmfFormatTest, WrittenMetafilesCarryThePictureExactly) {
    test::TTempFolder folder;
    const TPicture picture = test::MakeTestPicture(21, 13, TPixelFormat::Bit32);
    WriteEmf(folder / "a.emf", picture);
    const TBytes emf = test::ReadBytes(folder / "a.emf");
    EXPECT_EQ(GetLE32(emf.data() + 48), emf.size()); // the header's file size
    // Offset 40 holds the same signature value that the hand-built header below puts in its
    // eleventh field.
    EXPECT_EQ(GetLE32(emf.data() + 40), 0x464D4520u);
    TPicture back;
    ReadEmf(folder / "a.emf", back);
    // The 32-bit picture comes back as 24-bit, so the pixels are compared with the written
    // picture's alpha forced opaque.
    EXPECT_EQ(back.PixelFormat, TPixelFormat::Bit24);
    EXPECT_EQ(PixelsOf(back), OpaquePixelsOf(picture));

    // The Windows metafile is rendered by ImageMagick's metafile renderer.
    WriteWmf(folder / "a.wmf", picture);
    int exitCode = 0;
    test::RunProgram({"/usr/bin/convert", "-density", "96", "WMF:" + folder / "a.wmf",
                      "PPM:" + folder / "a.ppm"},
                     {}, exitCode);
    // ASSERT stops the test here if convert failed, since there would be no PPM to read.
    ASSERT_EQ(exitCode, 0);
    EXPECT_EQ(OpaquePixelsOf(test::PeerRead(test::ReadBytes(folder / "a.ppm"), "PNM")),
              OpaquePixelsOf(picture));
}

// A metafile with the header's bounds and one record as given.
TBytes Emf(std::int32_t right, std::int32_t bottom, const TBytes& record) {
    // Twenty-seven 32-bit fields fill the 108 bytes the second field declares, so the given record
    // starts at offset 108. Fields 2 to 5 are the bounds, and only right and bottom vary. Offset
    // 48, the file size checked in written files above, is left 0 here.
    TBytes out;
    for (std::uint32_t v : {1u,
                            108u,
                            0u,
                            0u,
                            std::uint32_t(right),
                            std::uint32_t(bottom),
                            0u,
                            0u,
                            100u,
                            100u,
                            0x464D4520u,
                            0x10000u,
                            0u,
                            3u,
                            1u,
                            0u,
                            0u,
                            0u,
                            1024u,
                            1024u,
                            271u,
                            271u,
                            0u,
                            0u,
                            0u,
                            271000u,
                            271000u})
        PutLE32(out, v);
    out.resize(108);
    out.insert(out.end(), record.begin(), record.end());
    // A closing record of 20 bytes follows the given record; with an empty record the file holds
    // only the header and this closing record.
    for (std::uint32_t v : {14u, 20u, 0u, 16u, 20u})
        PutLE32(out, v);
    return out;
}

// An EMF bitmap record of 80 fixed bytes, then a 40-byte bitmap header for a 1×1 picture at 24
// bits, then its one pixel. The record draws that pixel at (x, y), stretched to w by h. infoOffset
// changes only the record's pointer to the bitmap header.
TBytes StretchDib(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                  std::uint32_t infoOffset = 80) {
    TBytes info;
    for (std::uint32_t v : {40u, 1u, 1u})
        PutLE32(info, v);
    PutLE16(info, 1), PutLE16(info, 24);
    info.resize(40, 0);
    // One pixel stored blue, green, red and padded to four bytes, so it reads as Color32(30, 20,
    // 10).
    const TBytes bits = {10, 20, 30, 0};
    TBytes r;
    // The record's size is 80 + 40 + 4 = 124. Offsets 80 and 120, counted from the record's start,
    // point at the bitmap header and at the pixel.
    for (std::uint32_t v : {81u,
                            std::uint32_t(80 + info.size() + bits.size()),
                            0u,
                            0u,
                            0u,
                            0u,
                            std::uint32_t(x),
                            std::uint32_t(y),
                            0u,
                            0u,
                            1u,
                            1u,
                            infoOffset,
                            40u,
                            120u,
                            4u,
                            0u,
                            0xCC0020u,
                            std::uint32_t(w),
                            std::uint32_t(h)})
        PutLE32(r, v);
    r.insert(r.end(), info.begin(), info.end());
    r.insert(r.end(), bits.begin(), bits.end());
    return r;
}

TEST(EmfFormatTest, BitmapsAreStretchedIntoTheBounds) {
    // Bounds right 3 and bottom 1 are inclusive, giving a 4×2 picture. The 1×1 bitmap stretched to
    // 2×2 at x = 1 covers columns 1 and 2 of both rows, and every other pixel stays white.
    const TPicture picture = DecodeEmf(Emf(3, 1, StretchDib(1, 0, 2, 2)));
    ASSERT_EQ(picture.Width, 4);
    const TColor32 white = Color32(255, 255, 255), dot = Color32(30, 20, 10);
    EXPECT_EQ(PixelsOf(picture),
              (std::vector<TColor32>{white, dot, dot, white, white, dot, dot, white}));
}

TEST(EmfFormatTest, BadMetafilesGiveErrors) {
    // Each bad file with its exact message: no signature (empty or all zero bytes), no bitmap
    // record, bounds too large for the file to fill, a width over the limit, and a width of zero
    // from right = -1. Two more cases hold a bitmap header offset beyond the record, and record
    // sizes of 0xFFFF or 3 that the file cannot hold.
    const struct {
        TBytes File;
        const char* Message;
    } cases[] = {
        {{}, "Not an enhanced metafile"},
        {TBytes(200, 0), "Not an enhanced metafile"},
        {Emf(3, 1, {}), "EMF file without a bitmap: vector drawings are not supported"},
        {Emf(19999, 19999, StretchDib(0, 0, 1, 1)),
         "EMF bounds: the file is too small for a picture of this size"},
        {Emf(40000, 1, StretchDib(0, 0, 1, 1)), "Image too large"},
        {Emf(-1, 1, StretchDib(0, 0, 1, 1)), "Invalid image size"},
        {Emf(3, 1, StretchDib(0, 0, 1, 1, 5000)), "EMF bitmap record: damaged"},
        {Emf(3, 1, {81, 0, 0, 0, 0xFF, 0xFF, 0, 0}), "EMF record: file is truncated"},
        {Emf(3, 1, {81, 0, 0, 0, 3, 0, 0, 0}), "EMF record: file is truncated"},
    };
    for (const auto& c : cases) {
        try {
            DecodeEmf(c.File);
            // Reaching this line means nothing was thrown, and the failure names the expected
            // message.
            ADD_FAILURE() << c.Message;
        } catch (const EImageError& e) {
            EXPECT_STREQ(e.what(), c.Message);
        }
    }
    // A damaged embedded bitmap is reported by the bitmap reader.
    TBytes broken = Emf(3, 1, StretchDib(0, 0, 1, 1));
    // The bitmap header starts at 108 + 80 in the file, and byte 14 of it is the low byte of its
    // bit count.
    broken[108 + 80 + 14] = 77; // bits per pixel
    EXPECT_THROW(DecodeEmf(broken), EImageError);
    // Empty pictures are refused by both metafile encoders.
    EXPECT_THROW(EncodeWmf(TPicture()), EImageError);
    EXPECT_THROW(EncodeEmf(TPicture()), EImageError);
}

} // namespace
} // namespace vz
