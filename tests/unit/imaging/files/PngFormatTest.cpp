/*
 * Tests the PNG reader and writer against libpng itself. MakePng builds reference files in memory
 * through libpng's writer, and ReadPng's output is compared with expected ARGB pixels for each
 * colour type, bit depth, transparency and interlacing. Loads through TFormatDispatcher check the
 * depth labels and that alpha survives. PeerDecode reads what WritePng produced with libpng's
 * simplified API, and large synthetic pictures check that writing is lossless and that file size
 * stays near libpng's. Damaged or oversized files must throw EImageError with the expected message
 * prefix.
 */
#include "imaging/files/PngFormat.h"

#include "imaging/core/ImageError.h"
#include "imaging/files/FormatDispatcher.h"
#include "unit/imaging/files/RegistryTestSupport.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace vz {
namespace {

using test::TByteVector;

// A PNG written with libpng itself from packed rows, as other programs write them.
struct TPngShape {
    // Fields are in aggregate order, so the brace lists below fill Width, Height, ColorType,
    // BitDepth, Rows, Palette, Transparency and Interlaced in that order.
    int Width = 0;
    int Height = 0;
    int ColorType = PNG_COLOR_TYPE_RGB;
    int BitDepth = 8;
    // MakePng reads Height rows of rowBytes each from this buffer without checking its size, so a
    // short buffer reads past its end.
    TByteVector Rows{}; // rows of png_get_rowbytes bytes each, top row first
    std::vector<png_color> Palette{};
    // For non-palette types only the first three bytes are used, and grey takes its key level from
    // the first byte alone.
    TByteVector Transparency{}; // palette alphas, or a grey/RGB 16-bit sample triple
    bool Interlaced = false;
};

// libpng's write callback: the io pointer is the output vector registered in MakePng, and each
// block libpng emits is appended to it.
void AppendToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<TByteVector*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

TByteVector MakePng(const TPngShape& s) {
    TByteVector out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, AppendToVector, nullptr);
    png_set_IHDR(png, info, png_uint_32(s.Width), png_uint_32(s.Height), s.BitDepth, s.ColorType,
                 s.Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Palette colour types need PLTE before the image data, so it is set only when a palette is
    // given.
    if (!s.Palette.empty()) png_set_PLTE(png, info, s.Palette.data(), int(s.Palette.size()));
    if (!s.Transparency.empty()) {
        if (s.ColorType == PNG_COLOR_TYPE_PALETTE) {
            // One alpha per palette entry in index order; by the PNG standard, entries beyond the
            // tRNS list stay fully opaque, which is why the "palette with transparency" case keeps
            // index 1 at alpha 0xFF.
            png_set_tRNS(png, info, s.Transparency.data(), int(s.Transparency.size()), nullptr);
        } else {
            // Non-palette files get a single colour key: pixels equal to it become transparent.
            // For grey, {1, 0, 0} marks level 1, which a 2-bit image shows as 0x55.
            png_color_16 colour{};
            colour.red = s.Transparency[0], colour.green = s.Transparency[1];
            colour.blue = s.Transparency[2], colour.gray = s.Transparency[0];
            png_set_tRNS(png, info, nullptr, 0, &colour);
        }
    }
    png_write_info(png, info);
    // Row size follows from width, depth and colour type in IHDR: 9 one-bit pixels give 2 bytes,
    // so packed rows carry their padding bits.
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    std::vector<png_bytep> rows;
    for (int y = 0; y < s.Height; ++y)
        rows.push_back(const_cast<png_bytep>(s.Rows.data() + rowBytes * std::size_t(y)));
    // For an interlaced file, png_write_image takes the same full rows and writes every Adam7 pass
    // from them.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// One reader case: the file to write, the pixel format ReadPng must choose, and the expected ARGB
// pixels in row order.
struct TReadCase {
    const char* Name;
    TPngShape Shape;
    TPixelFormat Format;
    std::vector<std::uint32_t> Argb;
};

// Opaque black and opaque white in ARGB, as test::PixelsOf returns them.
constexpr std::uint32_t K = 0xFF000000, W = 0xFFFFFFFF;

std::vector<TReadCase> ReadCases() {
    // Four entries, so every 2-bit index has a colour; entry 3 is a colour no other entry shares.
    const std::vector<png_color> palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 8, 7}};
    // Worked examples: 16-bit RGB bytes 12 00 34 FF 56 01 keep their high bytes, giving
    // 0xFF123456; 2-bit grey 0b00011011 holds levels 0, 1, 2, 3, scaled to 0x00, 0x55, 0xAA, 0xFF;
    // 2-bit palette 0b11100100 reads indices 3, 2, 1, and its fourth pair is padding. A tRNS chunk
    // switches the format to Bit32, depths 2 and 4 read as Bit4, and 16-bit grey reads as Bit8.
    return {
        {"RGB",
         {2, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 250, 251, 252}},
         TPixelFormat::Bit24,
         {0xFF010203, 0xFFFAFBFC}},
        {"RGB 16 bit keeps the high bytes",
         {1, 1, PNG_COLOR_TYPE_RGB, 16, {0x12, 0x00, 0x34, 0xFF, 0x56, 0x01}},
         TPixelFormat::Bit24,
         {0xFF123456}},
        {"RGB with alpha",
         {2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {1, 2, 3, 0, 4, 5, 6, 128}},
         TPixelFormat::Bit32,
         {0x00010203, 0x80040506}},
        {"RGB with a transparent colour",
         {2, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6}, {}, {4, 5, 6}},
         TPixelFormat::Bit32,
         {0xFF010203, 0x00040506}},
        {"grey with alpha keeps the alpha",
         {2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {0x40, 0, 0xC0, 0x80}},
         TPixelFormat::Bit32,
         {0x00404040, 0x80C0C0C0}},
        {"grey with alpha 16 bit keeps the high bytes",
         {1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 16, {0x41, 0xFF, 0x7F, 0x00}},
         TPixelFormat::Bit32,
         {0x7F414141}},
        {"grey 2 bit with a transparent level",
         {4, 1, PNG_COLOR_TYPE_GRAY, 2, {0b00011011}, {}, {1, 0, 0}},
         TPixelFormat::Bit32,
         {K, 0x00555555, 0xFFAAAAAA, W}},
        {"grey 1 bit",
         {9, 1, PNG_COLOR_TYPE_GRAY, 1, {0b10100000, 0b10000000}},
         TPixelFormat::Bit1,
         {W, K, W, K, K, K, K, K, W}},
        {"grey 2 bit",
         {4, 1, PNG_COLOR_TYPE_GRAY, 2, {0b00011011}},
         TPixelFormat::Bit4,
         {K, 0xFF555555, 0xFFAAAAAA, W}},
        {"grey 4 bit", {2, 1, PNG_COLOR_TYPE_GRAY, 4, {0x1F}}, TPixelFormat::Bit4, {0xFF111111, W}},
        {"grey 16 bit",
         {1, 1, PNG_COLOR_TYPE_GRAY, 16, {0x7F, 0xFF}},
         TPixelFormat::Bit8,
         {0xFF7F7F7F}},
        {"palette 8 bit",
         {3, 1, PNG_COLOR_TYPE_PALETTE, 8, {2, 0, 3}, palette},
         TPixelFormat::Bit8,
         {0xFF0000FF, 0xFFFF0000, 0xFF090807}},
        {"palette 2 bit",
         {3, 1, PNG_COLOR_TYPE_PALETTE, 2, {0b11100100}, palette},
         TPixelFormat::Bit4,
         {0xFF090807, 0xFF0000FF, 0xFF00FF00}},
        {"palette 1 bit",
         {2, 1, PNG_COLOR_TYPE_PALETTE, 1, {0b01000000}, {palette[0], palette[1]}},
         TPixelFormat::Bit1,
         {0xFFFF0000, 0xFF00FF00}},
        {"palette with transparency keeps it",
         {2, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1}, palette, {0x20}},
         TPixelFormat::Bit32,
         {0x20FF0000, 0xFF00FF00}},
        {"interlaced",
         {3, 3, PNG_COLOR_TYPE_GRAY, 8, {0, 1, 2, 3, 4, 5, 6, 7, 8}, {}, {}, true},
         TPixelFormat::Bit8,
         {0xFF000000, 0xFF010101, 0xFF020202, 0xFF030303, 0xFF040404, 0xFF050505, 0xFF060606,
          0xFF070707, 0xFF080808}},
    };
}

TEST(PngFormat, ReadsEveryColourTypeWithTheDepthRules) {
    test::TTempFolder folder;
    // Every case overwrites the same x.png, so each read sees only that case's file.
    for (const TReadCase& c : ReadCases()) {
        SCOPED_TRACE(c.Name);
        test::WriteBytes(folder / "x.png", MakePng(c.Shape));
        TPicture picture;
        // ReadPng throws EImageError on failure, so a refused case ends the test with that
        // exception.
        ReadPng(folder / "x.png", picture);
        EXPECT_EQ(picture.PixelFormat, c.Format);
        EXPECT_EQ(test::PixelsOf(picture), c.Argb);
    }
}

TEST(PngFormat, RegistryLabelsAndKeepsAlpha) {
    test::TTempFolder folder;
    test::WriteBytes(folder / "rgb.png", MakePng({1, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3}}));
    test::WriteBytes(folder / "rgba.png",
                     MakePng({1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {1, 2, 3, 77}}));
    TFormatDispatcher images;
    ASSERT_TRUE(images.LoadImage(folder / "rgb.png"));
    EXPECT_EQ(images.DepthLabel, "24 bit True Colors");
    ASSERT_TRUE(images.LoadImage(folder / "rgba.png"));
    EXPECT_EQ(images.DepthLabel, "32 bit True Colors");
    // The RGBA pixel's alpha of 77 is 0x4D, so it leads the ARGB value ahead of the colour 01 02
    // 03.
    EXPECT_EQ(test::PixelsOf(images.Picture), std::vector<std::uint32_t>{0x4D010203});
}

// Transparent grey keeps the label of its grey depth while its pixels carry alpha: the 1-bit file
// with level 0 transparent is still labelled black and white, and its black pixel reads as
// 0x00000000.
TEST(PngFormat, TransparentGreyKeepsItsAlphaAndItsGreyLabel) {
    test::TTempFolder folder;
    const struct {
        const char* Name;
        TPngShape Shape;
        const char* Label;
        std::vector<std::uint32_t> Argb;
    } cases[] = {
        {"grey with alpha",
         {2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {0x40, 0x00, 0xC0, 0x80}},
         "8 bit Pal Colors",
         {0x00404040, 0x80C0C0C0}},
        {"grey 1 bit with a transparent level",
         {2, 1, PNG_COLOR_TYPE_GRAY, 1, {0b01000000}, {}, {0, 0, 0}},
         "1 bit Black && White",
         {0x00000000, W}},
        {"grey without transparency",
         {1, 1, PNG_COLOR_TYPE_GRAY, 8, {0x40}},
         "8 bit Pal Colors",
         {0xFF404040}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        test::WriteBytes(folder / "x.png", MakePng(c.Shape));
        TFormatDispatcher images;
        ASSERT_TRUE(images.LoadImage(folder / "x.png"));
        EXPECT_EQ(images.DepthLabel, c.Label);
        EXPECT_EQ(test::PixelsOf(images.Picture), c.Argb);
    }
}

// Decodes with libpng's simplified interface, independently of our reader.
std::vector<std::uint32_t> PeerDecode(const std::string& fileName, bool& hasAlpha) {
    png_image image{};
    // The simplified API needs the version set before begin_read.
    image.version = PNG_IMAGE_VERSION;
    EXPECT_TRUE(png_image_begin_read_from_file(&image, fileName.c_str()));
    // Read from the file's own format before it is replaced by the decode format on the next line.
    hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    // BGRA bytes in a little-endian std::uint32_t read as 0xAARRGGBB, the same layout
    // test::PixelsOf uses.
    image.format = PNG_FORMAT_BGRA;
    std::vector<std::uint32_t> pixels(std::size_t(image.width) * image.height);
    // Stride 0 lets libpng use packed rows of width pixels, which matches the vector's size.
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    return pixels;
}

TEST(PngFormat, WritesRgbOrRgbaDependingOnThePicture) {
    test::TTempFolder folder;
    bool hasAlpha = false;
    const TPicture rgb = test::PatternPicture(9, 7, TPixelFormat::Bit24);
    WritePng(folder / "rgb.png", rgb);
    EXPECT_EQ(PeerDecode(folder / "rgb.png", hasAlpha), test::PixelsOf(rgb));
    EXPECT_FALSE(hasAlpha);

    const TPicture rgba = test::PatternPicture(9, 7, TPixelFormat::Bit32);
    WritePng(folder / "rgba.png", rgba);
    EXPECT_EQ(PeerDecode(folder / "rgba.png", hasAlpha), test::PixelsOf(rgba));
    EXPECT_TRUE(hasAlpha);

    TPicture indexed;
    indexed.SetSize(TPixelFormat::Bit4, 3, 1);
    indexed.Palette = {0xFF112233, 0xFF445566};
    // Bit4 packs two pixels per byte, high nibble first: 0x01 gives indices 0 and 1, and 0x10
    // gives index 1 for the third pixel, with the low nibble as padding.
    indexed.Data = {0x01, 0x10};
    WritePng(folder / "indexed.png", indexed);
    EXPECT_EQ(PeerDecode(folder / "indexed.png", hasAlpha),
              (std::vector<std::uint32_t>{0xFF112233, 0xFF445566, 0xFF445566}));
    EXPECT_FALSE(hasAlpha);
}

// A 32-bit document saved through the dispatcher is written with alpha even when every pixel is
// opaque.
TEST(PngFormat, OpaqueDocumentStillGetsAnAlphaChannel) {
    test::TTempFolder folder;
    TFormatDispatcher images;
    images.SetBitmap(TBitmap32(4, 4, 0xFF336699));
    ASSERT_TRUE(images.SaveImage(folder / "doc.png"));
    bool hasAlpha = false;
    const std::vector<std::uint32_t> pixels = PeerDecode(folder / "doc.png", hasAlpha);
    EXPECT_TRUE(hasAlpha);
    EXPECT_EQ(pixels, std::vector<std::uint32_t>(16, 0xFF336699));
}

// Samples of large pictures of the kinds the writer packs differently: a grainy
// photograph, smooth gradients, drawn text on a plain background, an ordered dither.
using TSampleOf = std::uint8_t (*)(int x, int y, int channel, std::uint32_t noise);

// Integer hash of position and channel. It has no state, so every run builds the same pictures,
// and the unsigned products wrap modulo 2^32.
std::uint32_t Noise(int x, int y, int channel) {
    std::uint32_t h = std::uint32_t(x) * 73856093u ^ std::uint32_t(y) * 19349663u ^
                      std::uint32_t(channel) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return h ^ (h >> 15);
}

std::uint8_t GrainyPhoto(int x, int y, int channel, std::uint32_t noise) {
    const double base = 120 + 80 * std::sin(x * 0.011 + channel) * std::cos(y * 0.007);
    // noise % 13 - 6 adds grain from -6 to +6, and the clamp keeps the result within 0..255.
    return std::uint8_t(std::clamp(int(base) + int(noise % 13) - 6, 0, 255));
}

std::uint8_t Gradient(int x, int y, int channel, std::uint32_t) {
    // Values above 255 wrap on the uint8 cast, so steep channels restart their ramp. For example,
    // x = 639, y = 479, channel 2 gives 2875 / 5 = 575, which becomes 63.
    return std::uint8_t((x * (channel + 1) + y * 2) / 5);
}

// Rows of 6 x 9 glyphs from a small font of random shapes, in varied order.
std::uint8_t Text(int x, int y, int, std::uint32_t) {
    // Each text cell is 7 x 12 pixels. Only its top-left 6 x 9 dots can be ink; the rest is
    // background 250, and cells whose column + row is a multiple of 9 are left blank.
    const int row = y / 12, line = y % 12, column = x / 7, dot = x % 7;
    if (line >= 9 || dot >= 6 || (column + row) % 9 == 0) return 250;
    // One of 40 glyphs is picked per cell. The dot pattern depends only on the glyph, line and
    // dot, so a glyph looks the same wherever it appears.
    const std::uint32_t glyph = Noise(column, row, 0) % 40;
    return Noise(int(glyph), line, dot) % 3 == 0 ? 20 : 250;
}

std::uint8_t Dither(int x, int y, int channel, std::uint32_t) {
    static constexpr int kBayer[4][4] = {
        {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // Level runs 0..255 along diagonals whose slope differs per channel. For x = 10, y = 3,
    // channel 0: 13 / 4 = 3, and since 3 % 16 = 3 is not above kBayer[3][2] = 13, the sample is 3
    // / 16 * 16 = 0.
    const int level = (x + y * (channel + 1)) % 1024 / 4;
    return level % 16 > kBayer[y % 4][x % 4] ? 255 : std::uint8_t(level / 16 * 16);
}

// The same pixels as a picture (B, G, R[, A]) and as libpng rows (R, G, B[, A]).
struct TLargePicture {
    TPicture Picture;
    TPngShape Shape;
};

// Both forms are built from the same samples in one pass, so the libpng file and the picture hold
// identical pixels.
TLargePicture MakeLargePicture(TSampleOf sample, int width, int height, bool alpha) {
    TLargePicture large;
    const int channels = alpha ? 4 : 3;
    large.Picture.SetSize(alpha ? TPixelFormat::Bit32 : TPixelFormat::Bit24, width, height);
    large.Shape = {width, height, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, 8};
    large.Shape.Rows.reserve(std::size_t(width) * height * channels);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* out = large.Picture.ScanLine(y);
        for (int x = 0; x < width; ++x, out += channels) {
            std::uint8_t rgba[4];
            for (int c = 0; c < 3; ++c)
                rgba[c] = sample(x, y, c, Noise(x, y, c));
            // Alpha falls from 255 to 56 and repeats every 200 columns; it is used only when alpha
            // is set.
            rgba[3] = std::uint8_t(255 - x % 200);
            // The picture stores B, G, R while rgba holds R, G, B, hence the reversed copy.
            out[0] = rgba[2], out[1] = rgba[1], out[2] = rgba[0];
            if (alpha) out[3] = rgba[3];
            // Only the first channels bytes are appended, so RGB rows leave out rgba[3].
            large.Shape.Rows.insert(large.Shape.Rows.end(), rgba, rgba + channels);
        }
    }
    return large;
}

// Lossless whatever the packing chosen, and never more than 5 % above what libpng
// makes of the same pixels with its own settings.
TEST(PngFormat, LargePicturesKeepTheirPixelsAndStayCloseToLibpngsSize) {
    const struct {
        const char* Name;
        TSampleOf Sample;
        bool Alpha;
    } cases[] = {
        {"grainy photo", GrainyPhoto, false}, {"grainy photo with alpha", GrainyPhoto, true},
        {"gradients", Gradient, false},       {"text", Text, false},
        {"text with alpha", Text, true},      {"ordered dither", Dither, false},
    };
    test::TTempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TLargePicture large = MakeLargePicture(c.Sample, 640, 480, c.Alpha);
        const std::string file = folder / "large.png";
        WritePng(file, large.Picture);
        TPicture back;
        ReadPng(file, back);
        ASSERT_EQ(back.PixelFormat, large.Picture.PixelFormat);
        EXPECT_EQ(test::PixelsOf(back), test::PixelsOf(large.Picture));
        // libpng's size comes from MakePng with its default compression and filter settings on the
        // same pixels.
        const double libpngSize = double(MakePng(large.Shape).size());
        EXPECT_LE(double(std::filesystem::file_size(file)), 1.05 * libpngSize);
    }
}

TEST(PngFormat, BadFilesRaiseErrorsNamingTheProblem) {
    // An 8 x 8 RGB image is 192 sample bytes, here all set to 9.
    const TByteVector good = MakePng({8, 8, PNG_COLOR_TYPE_RGB, 8, TByteVector(192, 9)});
    // Dropping the last 30 bytes removes the 12-byte IEND chunk and the end of the chunk before
    // it.
    TByteVector cut(good.begin(), good.end() - 30);
    TByteVector badCrc = good;
    badCrc[40] ^= 0xFF; // inside the image data
    TByteVector huge = MakePng({1, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3}});
    // After the 8-byte signature, IHDR's length sits at 8, its type at 12, width at 16 and height
    // at 20, both big-endian. The CRC covers type and data, 17 bytes from offset 12, and is stored
    // at 29. Recomputing it leaves the size check as the only thing that can reject the file.
    // bytes is taken by value, so each call patches its own copy.
    const auto setSize = [](TByteVector bytes, std::uint32_t w, std::uint32_t h) {
        for (int i = 0; i < 4; ++i) {
            bytes[16 + i] = std::uint8_t(w >> (24 - 8 * i));
            bytes[20 + i] = std::uint8_t(h >> (24 - 8 * i));
        }
        const std::uint32_t crc = std::uint32_t(crc32(0, bytes.data() + 12, 17));
        for (int i = 0; i < 4; ++i)
            bytes[29 + i] = std::uint8_t(crc >> (24 - 8 * i));
        return bytes;
    };
    const struct {
        const char* Name;
        TByteVector Bytes;
        const char* Message;
    } cases[] = {
        {"zero bytes", {}, "Invalid PNG file: the file is empty"},
        {"a JPEG named .png",
         {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0},
         "Invalid PNG file: missing PNG signature"},
        {"cut short", cut, "Invalid PNG file: "},
        {"damaged data", badCrc, "Invalid PNG file: "},
        {"side above the limit", setSize(huge, 40000, 1), "Image too large"},
    };
    test::TTempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        test::WriteBytes(folder / "x.png", c.Bytes);
        TPicture picture;
        try {
            ReadPng(folder / "x.png", picture);
            ADD_FAILURE() << "no error";
        } catch (const EImageError& e) {
            // rfind at position 0 returns 0 only when what() starts with Message, so "Invalid PNG
            // file: " accepts any detail after it.
            EXPECT_EQ(std::string(e.what()).rfind(c.Message, 0), 0u) << e.what();
        }
    }
    // 20000 per side passes the side check that 40000 fails, so the refusal must come from the
    // one-pixel data being too short, with the exact message below.
    const TByteVector claimsHuge = setSize(huge, 20000, 20000);
    test::WriteBytes(folder / "huge.png", claimsHuge);
    EXPECT_EQ(test::RejectionWithinMemory([&] {
                  TPicture picture;
                  ReadPng(folder / "huge.png", picture);
              }),
              "Invalid PNG file: the data is too short for a 20000 x 20000 image");
}

} // namespace
} // namespace vz
