/*
 * Tests the BMP codec: DecodeBmp into a TPicture, DecodeBmpInto straight into a TBitmap32,
 * WriteBmp from a picture or a bitmap, and ReadBmp on a path. Input files are assembled byte by
 * byte by MakeBmp from a TBmpShape. This lets each header size, bit depth, compression, mask
 * layout and palette be set apart from the rest. Decoded pixels are compared as ARGB words, top
 * row first, through PixelsOf. Further tests check that bad files raise EImageError with a message
 * naming the problem, the same message on both decode paths, and that huge declared sizes are
 * refused within a memory limit.
 */
#include "imaging/files/BmpFormat.h"

#include "imaging/core/ImageError.h"
#include "unit/imaging/files/RegistryTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

namespace vz {
namespace {

using test::PixelsOf;
using test::TByteVector;

// Appends the low byte first, as BMP stores its fields; Le32 writes the low half then the high
// half, so 0x12345678 becomes 78 56 34 12.
void Le16(TByteVector& b, std::uint32_t v) {
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}
void Le32(TByteVector& b, std::uint32_t v) {
    Le16(b, v & 0xFFFF);
    Le16(b, v >> 16);
}

// A BMP file assembled field by field, as other programs write them.
struct TBmpShape {
    // 12 selects the old core header with 16-bit size fields and 3-byte palette entries. Any other
    // value writes the 40-byte field set, then the masks, then zeros up to this size.
    std::uint32_t InfoSize = 40;
    std::int32_t Width = 0;
    std::int32_t Height = 0; // negative: top-down
    std::uint16_t Bits = 24;
    std::uint32_t Compression = 0;
    std::uint32_t ColorsUsed = 0;
    // Written straight after the 40 fixed bytes. With a 40-byte header they extend it, because the
    // resize below never shrinks; with InfoSize 108 or 124 they fill the mask slots inside the
    // header.
    std::vector<std::uint32_t> Masks{};   // red, green, blue[, alpha]
    // Each entry is written blue, green, red, plus a zero byte outside the core header.
    std::vector<std::uint32_t> Palette{}; // 0x00RRGGBB
    TByteVector Pixels{};
};

// Lays out the 14-byte file header, then the info header, then the palette and the pixel bytes
// exactly as given. Callers supply any row padding and the bottom-up or top-down order themselves.
TByteVector MakeBmp(const TBmpShape& s) {
    TByteVector info;
    if (s.InfoSize == 12) {
        Le32(info, 12);
        Le16(info, std::uint32_t(s.Width));
        Le16(info, std::uint32_t(s.Height));
        Le16(info, 1);
        Le16(info, s.Bits);
    } else {
        Le32(info, s.InfoSize);
        Le32(info, std::uint32_t(s.Width));
        Le32(info, std::uint32_t(s.Height));
        Le16(info, 1);
        Le16(info, s.Bits);
        Le32(info, s.Compression);
        // The image size field is the length of the given pixel bytes, which may disagree with the
        // declared dimensions on purpose.
        Le32(info, std::uint32_t(s.Pixels.size()));
        // 2835 pixels per metre on both axes.
        Le32(info, 2835);
        Le32(info, 2835);
        Le32(info, s.ColorsUsed);
        Le32(info, 0);
        for (std::uint32_t m : s.Masks)
            Le32(info, m); // behind a 40-byte header, or inside V4/V5
        // Pads a V4 or V5 header up to its full size after the masks; a 40-byte header followed by
        // masks is left longer than 40.
        info.resize(std::max<std::size_t>(info.size(), s.InfoSize), 0);
    }
    for (std::uint32_t c : s.Palette) {
        info.push_back(std::uint8_t(c));
        info.push_back(std::uint8_t(c >> 8));
        info.push_back(std::uint8_t(c >> 16));
        if (s.InfoSize != 12) info.push_back(0);
    }
    TByteVector file = {'B', 'M'};
    // Total file size: the 14-byte file header plus info header, palette and pixels.
    Le32(file, std::uint32_t(14 + info.size() + s.Pixels.size()));
    Le32(file, 0);
    // The pixel offset points just past the palette, because the palette was appended to info.
    Le32(file, std::uint32_t(14 + info.size()));
    file.insert(file.end(), info.begin(), info.end());
    file.insert(file.end(), s.Pixels.begin(), s.Pixels.end());
    return file;
}

struct TDecodeCase {
    const char* Name;
    TBmpShape Shape;
    TPixelFormat Format;
    // Expected colours as 0xAARRGGBB words, so the constants below are opaque red, green, blue,
    // black and white.
    std::vector<std::uint32_t> Argb; // row by row, top row first
};

constexpr std::uint32_t R = 0xFFFF0000, G = 0xFF00FF00, B = 0xFF0000FF, K = 0xFF000000,
                        W = 0xFFFFFFFF;

// Each case states its layout and the pixels a correct decoder yields. In the 1-bit case, 10
// pixels take 2 bytes padded to 4, and the first stored row is the bottom one: its bytes
// 0b10000000 0b01000000 give W, then eight K, then W.
std::vector<TDecodeCase> DecodeCases() {
    return {
        {"1 bit bottom-up, rows padded to 4 bytes",
         {.Width = 10,
          .Height = 2,
          .Bits = 1,
          .Palette = {0x000000, 0xFFFFFF},
          .Pixels = {0b10000000, 0b01000000, 0, 0, /* top row: */ 0b00000000, 0b11000000, 0, 0}},
         TPixelFormat::Bit1,
         {K, K, K, K, K, K, K, K, W, W, W, K, K, K, K, K, K, K, K, W}},
        {"4 bit top-down with a short palette",
         {.Width = 3,
          .Height = -2,
          .Bits = 4,
          .ColorsUsed = 3,
          .Palette = {0xFF0000, 0x00FF00, 0x0000FF},
          .Pixels = {0x01, 0x20, 0, 0, 0x21, 0x00, 0, 0}},
         TPixelFormat::Bit4,
         {R, G, B, B, G, R}},
        {"8 bit, core header with 3-byte palette entries",
         {.InfoSize = 12,
          .Width = 2,
          .Height = 1,
          .Bits = 8,
          .Palette =
              [] {
                  // A full 256-entry palette with only two entries set, so a wrong index shows up
                  // as black.
                  std::vector<std::uint32_t> p(256, 0);
                  p[7] = 0x123456;
                  p[200] = 0xABCDEF;
                  return p;
              }(),
          .Pixels = {7, 200, 0, 0}},
         TPixelFormat::Bit8,
         {0xFF123456, 0xFFABCDEF}},
        {"16 bit without masks is 5-5-5",
         {.Width = 2, .Height = 1, .Bits = 16, .Pixels = {0x00, 0x7C, 0x1F, 0x00}},
         TPixelFormat::Bit15,
         {R, B}},
        {"16 bit fields 5-6-5",
         {.Width = 2,
          .Height = 1,
          .Bits = 16,
          .Compression = 3,
          .Masks = {0xF800, 0x07E0, 0x001F},
          .Pixels = {0xE0, 0x07, 0x00, 0xF8}},
         TPixelFormat::Bit16,
         {G, R}},
        {"16 bit fields 4-4-4-4 in a V5 header keep alpha",
         {.InfoSize = 124,
          .Width = 2,
          .Height = 1,
          .Bits = 16,
          .Compression = 3,
          .Masks = {0x0F00, 0x00F0, 0x000F, 0xF000},
          .Pixels = {0x00, 0x8F, 0x0F, 0xF0}},
         TPixelFormat::Custom,
         {0x88FF0000, 0xFF0000FF}},
        {"24 bit bottom-up with row padding",
         {.Width = 1, .Height = 2, .Bits = 24, .Pixels = {0xFF, 0, 0, 0, 0, 0, 0xFF, 0}},
         TPixelFormat::Bit24,
         {R, B}},
        {"32 bit keeps its fourth byte as alpha, even zero",
         {.Width = 2, .Height = 1, .Bits = 32, .Pixels = {1, 2, 3, 0, 4, 5, 6, 0x80}},
         TPixelFormat::Bit32,
         {0x00030201, 0x80060504}},
        {"32 bit fields in a V4 header",
         {.InfoSize = 108,
          .Width = 1,
          .Height = 1,
          .Bits = 32,
          .Compression = 3,
          .Masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000},
          .Pixels = {9, 8, 7, 0x40}},
         TPixelFormat::Bit32,
         {0x40070809}},
        {"32 bit fields in another order are decoded",
         {.Width = 1,
          .Height = 1,
          .Bits = 32,
          .Compression = 3,
          .Masks = {0x000000FF, 0x0000FF00, 0x00FF0000},
          .Pixels = {0x11, 0x22, 0x33, 0x44}},
         TPixelFormat::Custom,
         {0xFF112233}},
        {"RLE8: run, absolute run, end of line, delta and end of bitmap",
         {.Width = 4,
          .Height = 3,
          .Bits = 8,
          .Compression = 1,
          .ColorsUsed = 3,
          .Palette = {0x000000, 0xFF0000, 0x00FF00},
          .Pixels = {2, 1, 0, 3, 2, 1, 2, 0, /* end of line */ 0, 0,
                     /* delta right 1, up 1 */ 0, 2, 1, 1, 1, 2, 0, 1}},
         TPixelFormat::Bit8,
         {K, G, K, K, K, K, K, K, R, R, G, R}},
        {"RLE4: alternating run and absolute nibbles",
         {.Width = 5,
          .Height = 1,
          .Bits = 4,
          .Compression = 2,
          .ColorsUsed = 3,
          .Palette = {0x000000, 0xFF0000, 0x0000FF},
          .Pixels = {3, 0x12, 0, 3, 0x21, 0x20, 0, 1}},
         TPixelFormat::Bit4,
         {R, B, R, B, R}},
    };
}

// Every layout must yield both the expected pixel format and the expected ARGB pixels.
TEST(BmpFormat, DecodesTheLayoutsOtherProgramsWrite) {
    for (const TDecodeCase& c : DecodeCases()) {
        SCOPED_TRACE(c.Name);
        const TPicture picture = DecodeBmp(MakeBmp(c.Shape));
        EXPECT_EQ(picture.PixelFormat, c.Format);
        EXPECT_EQ(PixelsOf(picture), c.Argb);
    }
}

// Each depth is written and read back, and must return with the same format and the same ARGB
// pixels.
TEST(BmpFormat, WritesEveryDepthSoThatItReadsBackUnchanged) {
    test::TTempFolder folder;
    for (TPixelFormat format :
         {TPixelFormat::Bit1, TPixelFormat::Bit4, TPixelFormat::Bit8, TPixelFormat::Bit15,
          TPixelFormat::Bit16, TPixelFormat::Bit24, TPixelFormat::Bit32}) {
        SCOPED_TRACE(DepthLabelOf(format));
        TPicture picture;
        if (format == TPixelFormat::Bit24 || format == TPixelFormat::Bit32) {
            // The 24- and 32-bit cases use the shared pattern; the others get raw bytes i * 37 +
            // 11 and a full palette.
            picture = test::PatternPicture(7, 5, format);
        } else {
            picture.SetSize(format, 7, 5);
            for (std::size_t i = 0; i < picture.Data.size(); ++i)
                picture.Data[i] = std::uint8_t(i * 37 + 11);
            // 2 to the power of the bit depth for palette formats (2, 16 or 256), and none for 15
            // and 16 bits.
            const unsigned colours = BitsPerPixel(format) <= 8 ? 1u << BitsPerPixel(format) : 0;
            for (unsigned i = 0; i < colours; ++i)
                picture.Palette.push_back(Color32(i, 255 - i, i * 3));
        }
        // Clears the top bit of each little-endian 16-bit pixel, which a 5-5-5 layout leaves
        // unused.
        if (format == TPixelFormat::Bit15)
            for (std::size_t i = 1; i < picture.Data.size(); i += 2)
                picture.Data[i] &= 0x7F;
        WriteBmp(folder / "x.bmp", picture);
        const TPicture back = DecodeBmp(test::ReadBytes(folder / "x.bmp"));
        EXPECT_EQ(back.PixelFormat, format);
        EXPECT_EQ(PixelsOf(back), PixelsOf(picture));
    }
}

// Each bad input must raise EImageError whose message contains the expected phrase.
TEST(BmpFormat, BadFilesRaiseErrorsNamingTheProblem) {
    TByteVector good = MakeBmp({.Width = 4, .Height = 4, .Bits = 24, .Pixels = TByteVector(48, 7)});
    TByteVector cut = good;
    cut.resize(good.size() - 5);
    // A PNG's signature and the start of its header: a real image of another type, not random
    // bytes.
    TByteVector png = {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                       0,    0,   0,   1,   0,  0,  0,  1,  8, 2, 0, 0,  0,   0,   0,   0};
    TByteVector badHeader = good;
    // Byte 14 is the low byte of the info header size, right after the 14-byte file header.
    badHeader[14] = 7;
    TByteVector palette8 = MakeBmp({.Width = 2, .Height = 2, .Bits = 8, .ColorsUsed = 256});
    // 14 + 40 header bytes leave 16 bytes of the 1024 a 256-colour palette needs.
    palette8.resize(70);
    const struct {
        const char* Name;
        TByteVector Bytes;
        const char* Message;
    } cases[] = {
        {"zero bytes", {}, "the file is empty"},
        {"header cut short", {'B', 'M', 1, 2, 3}, "the file is truncated"},
        {"pixel data cut short", cut, "the pixel data is truncated"},
        {"a PNG named .bmp", png, "missing \"BM\" signature"},
        {"unknown header size", badHeader, "unknown header size 7"},
        {"zero width", MakeBmp({.Width = 0, .Height = 4}), "invalid image size"},
        {"side above the limit", MakeBmp({.Width = 40000, .Height = 1}), "Image too large"},
        {"bit count 7", MakeBmp({.Width = 1, .Height = 1, .Bits = 7}), "unsupported bit count 7"},
        {"embedded JPEG", MakeBmp({.Width = 1, .Height = 1, .Compression = 4}),
         "unsupported compression 4"},
        {"palette cut short", palette8, "the palette is truncated"},
        {"run-length data without an end",
         MakeBmp({.Width = 4,
                  .Height = 2,
                  .Bits = 8,
                  .Compression = 1,
                  .ColorsUsed = 2,
                  .Palette = {0, 0xFFFFFF},
                  .Pixels = {4, 1, 0, 0}}),
         "the run-length data is truncated"},
        {"run-length with 24 bits",
         MakeBmp({.Width = 4, .Height = 2, .Bits = 24, .Compression = 1, .Pixels = {0, 1}}),
         "run-length compression with 24 bits per pixel"},
        {"RLE4 absolute run whose padding byte lies past the end",
         MakeBmp({.Width = 4,
                  .Height = 2,
                  .Bits = 4,
                  .Compression = 2,
                  .ColorsUsed = 2,
                  .Palette = {0, 0xFFFFFF},
                  .Pixels = {0, 2, 0x12}}),
         "the run-length data is truncated"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            DecodeBmp(c.Bytes);
            ADD_FAILURE() << "no error";
        } catch (const EImageError& e) {
            EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
        }
    }
}

// Both files declare 20000 x 20000 but carry few data bytes. The decoder must compare the data it
// has with the size it needs and fail before allocating the image.
TEST(BmpFormat, AbsurdSizesAreRefusedBeforeAllocating) {
    // 20000 x 20000 would take 1.2 GB (24 bit) or 400 MB (run-length, 8 bit).
    const TByteVector plain =
        MakeBmp({.Width = 20000, .Height = 20000, .Bits = 24, .Pixels = TByteVector(1000, 1)});
    const TByteVector rle = MakeBmp({.Width = 20000,
                                     .Height = 20000,
                                     .Bits = 8,
                                     .Compression = 1,
                                     .Pixels = {255, 1, 0, 0, 0, 1}});
    // The 1000 bytes given are far short of the rows 20000 x 20000 at 24 bits need, so the error
    // is a truncation.
    EXPECT_EQ(test::RejectionWithinMemory([&] { DecodeBmp(plain); }),
              "Invalid BMP file: the pixel data is truncated");
    // A single 255-pixel run, an end of line and an end of bitmap cannot plausibly describe 20000
    // rows, so the file is refused for being too short.
    EXPECT_EQ(test::RejectionWithinMemory([&] { DecodeBmp(rle); }),
              "Invalid BMP file: the run-length data is too short for the image size");
}

TEST(BmpFormat, MissingFileNamesTheFile) {
    TPicture picture;
    try {
        // The path must appear in the error, so a reader can tell which file failed.
        ReadBmp("/nonexistent/folder/x.bmp", picture);
        FAIL();
    } catch (const EImageError& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/folder/x.bmp"), std::string::npos);
    }
}

// Reads Width * Height colours from Bits as one contiguous block and compares them with the
// expected list, top row first.
std::vector<std::uint32_t> PixelsOfBitmap(const TBitmap32& bitmap) {
    const TColor32* bits = bitmap.Bits();
    return {bits, bits + std::size_t(bitmap.Width()) * bitmap.Height()};
}

// DecodeBmpInto puts the pixels into the bitmap and returns a picture describing format, size and
// palette with no pixel data. Both parts must match what DecodeBmp gives.
TEST(BmpFormat, DecodingIntoTheBitmapGivesThePicturesPixels) {
    std::vector<TDecodeCase> cases = DecodeCases();
    // Wider rows with padding, both row orders, for the rows copied straight.
    TBmpShape wide{.Width = 5, .Height = -3, .Bits = 24};
    std::vector<std::uint32_t> argb;
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            const std::uint8_t b = std::uint8_t(10 * x + y), g = std::uint8_t(40 + x), r = 200;
            wide.Pixels.insert(wide.Pixels.end(), {b, g, r});
            argb.push_back(Color32(r, g, b));
        }
        wide.Pixels.push_back(0); // 15 bytes padded to 16
    }
    cases.push_back({"24 bit top-down", wide, TPixelFormat::Bit24, argb});
    TBmpShape bottomUp = wide;
    bottomUp.Height = 3;
    std::vector<std::uint32_t> flipped;
    // The same bytes with a positive height store the bottom row first, so the expected rows are
    // reversed.
    for (int y = 2; y >= 0; --y)
        flipped.insert(flipped.end(), argb.begin() + 5 * y, argb.begin() + 5 * y + 5);
    cases.push_back({"24 bit bottom-up", bottomUp, TPixelFormat::Bit24, flipped});
    cases.push_back({"32 bit top-down",
                     {.Width = 2,
                      .Height = -2,
                      .Bits = 32,
                      .Pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0, 0, 0, 255}},
                     TPixelFormat::Bit32,
                     {0x04030201, 0x08070605, 0x0C0B0A09, 0xFF000000}});
    for (const TDecodeCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The 2 x 2 filled bitmap must be replaced in both size and content.
        TBitmap32 bitmap(2, 2, 0x11223344); // replaced whole
        const TPicture described = DecodeBmpInto(MakeBmp(c.Shape), bitmap);
        EXPECT_EQ(PixelsOfBitmap(bitmap), c.Argb);
        const TPicture picture = DecodeBmp(MakeBmp(c.Shape));
        EXPECT_EQ(described.PixelFormat, c.Format);
        EXPECT_EQ(described.Width, picture.Width);
        EXPECT_EQ(described.Height, picture.Height);
        EXPECT_EQ(described.Palette, picture.Palette);
        EXPECT_TRUE(described.Data.empty());
    }
}

// For each bad input, both decode paths must throw, and with the same message.
TEST(BmpFormat, DecodingIntoTheBitmapRefusesBadFilesLikeThePicturePath) {
    TByteVector cut24 =
        MakeBmp({.Width = 4, .Height = 4, .Bits = 24, .Pixels = TByteVector(48, 7)});
    cut24.resize(cut24.size() - 5);
    TByteVector cut32 =
        MakeBmp({.Width = 3, .Height = -2, .Bits = 32, .Pixels = TByteVector(24, 7)});
    cut32.resize(cut32.size() - 1);
    const TByteVector offsetPastEnd = [] {
        TByteVector b = MakeBmp({.Width = 1, .Height = 1, .Bits = 24, .Pixels = {1, 2, 3, 0}});
        // Byte 10 is the low byte of the pixel-data offset in the file header.
        b[10] = 0xF0; // pixel offset beyond the file
        return b;
    }();
    const TByteVector fields24 =
        MakeBmp({.Width = 1, .Height = 1, .Bits = 24, .Compression = 3, .Masks = {1, 2, 4}});
    for (const TByteVector& bytes : {cut24, cut32, offsetPastEnd, fields24, TByteVector{}}) {
        SCOPED_TRACE(bytes.size());
        std::string viaPicture, viaBitmap;
        try {
            DecodeBmp(bytes);
        } catch (const EImageError& e) {
            viaPicture = e.what();
        }
        TBitmap32 bitmap;
        try {
            DecodeBmpInto(bytes, bitmap);
        } catch (const EImageError& e) {
            viaBitmap = e.what();
        }
        // Without this, an input that neither path rejected would pass as two equal empty
        // messages.
        EXPECT_FALSE(viaBitmap.empty());
        EXPECT_EQ(viaBitmap, viaPicture);
    }
    const TByteVector plain =
        MakeBmp({.Width = 20000, .Height = 20000, .Bits = 24, .Pixels = TByteVector(1000, 1)});
    EXPECT_EQ(test::RejectionWithinMemory([&] {
                  TBitmap32 bitmap;
                  DecodeBmpInto(plain, bitmap);
              }),
              "Invalid BMP file: the pixel data is truncated");
}

// Writing a bitmap directly must produce byte-for-byte the same file as converting it to a picture
// of the chosen depth and writing that.
TEST(BmpFormat, WritingABitmapGivesTheFileOfItsPicture) {
    test::TTempFolder folder;
    // 700 x 500 at 32 bits crosses the size of the pieces the file is written in.
    for (const auto& [width, height] : {std::pair{1, 1}, {3, 2}, {7, 5}, {700, 500}}) {
        const TPicture pattern = test::PatternPicture(width, height, TPixelFormat::Bit32);
        const TBitmap32 bitmap = PictureToBitmap32(pattern);
        for (TPixelFormat format : {TPixelFormat::Bit24, TPixelFormat::Bit32}) {
            SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) + ", " +
                         DepthLabelOf(format));
            WriteBmp(folder / "from-bitmap.bmp", bitmap, format);
            WriteBmp(folder / "from-picture.bmp", BitmapToPicture(bitmap, format));
            const TByteVector written = test::ReadBytes(folder / "from-bitmap.bmp");
            EXPECT_EQ(written, test::ReadBytes(folder / "from-picture.bmp"));
            const TPicture back = DecodeBmp(written);
            EXPECT_EQ(back.PixelFormat, format);
            // 24-bit files carry no alpha, so that case compares through OpaquePixelsOf; the
            // 32-bit case compares alpha too.
            EXPECT_EQ(format == TPixelFormat::Bit32 ? PixelsOf(back) : test::OpaquePixelsOf(back),
                      format == TPixelFormat::Bit32 ? PixelsOf(pattern)
                                                    : test::OpaquePixelsOf(pattern));
        }
    }
    // An empty bitmap must raise EImageError and must leave no file behind.
    EXPECT_THROW(WriteBmp(folder / "empty.bmp", TBitmap32(), TPixelFormat::Bit32), EImageError);
    EXPECT_FALSE(std::filesystem::exists(folder / "empty.bmp"));
}

} // namespace
} // namespace vz
