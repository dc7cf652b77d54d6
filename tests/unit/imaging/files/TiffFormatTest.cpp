/*
 * Checks reading and writing TIFF through ReadTiff and WriteTiff. MakeTiff writes reference files
 * with libtiff from a TTiffShape, so layouts the program's writer does not produce can be read
 * back: palettes, separate planes, tiles, fax coding and CMYK. LayoutOf reopens written files to
 * inspect their tags. Read tests expect every layout to come back as upright 32-bit pixels. Write
 * tests check the tags, then read the file back through ReadTiff or libtiff's RGBA reader. Damage
 * and size tests expect EImageError messages that begin with the TIFF error text.
 */
#include "imaging/files/TiffFormat.h"

#include "imaging/core/ImageError.h"
#include "imaging/files/FormatDispatcher.h"
#include "support/IccProfiles.h"
#include "unit/imaging/files/RegistryTestSupport.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstring>

namespace vz {
namespace {

using test::TByteVector;

// A TIFF written with libtiff itself, as other programs write them.
struct TTiffShape {
    // Width and Height default to zero, so every use must set them. The other defaults describe
    // uncompressed, 8-bit, contiguous RGB.
    std::uint32_t Width = 0, Height = 0;
    std::uint16_t Samples = 3, Bits = 8, Photometric = PHOTOMETRIC_RGB;
    std::uint16_t Compression = COMPRESSION_NONE;
    std::uint16_t ExtraSample = 0xFFFF; // none
    std::uint16_t Planar = PLANARCONFIG_CONTIG;
    std::uint32_t Tile = 0;           // tile side, 0 for strips
    TByteVector Data{};               // whole image: rows, planes or tiles in file order
    std::vector<std::uint16_t> Map{}; // colour map: 3 x 2^Bits entries
    std::vector<std::uint8_t> Icc{};  // embedded colour profile
};

// Strips hold the whole image, one strip per plane. With separate planes, Data is split into
// Samples equal parts, written as strips 0, 1, 2 and so on. Tiled data is cut into pieces of
// TIFFTileSize bytes in tile order. ASSERT_NE returns from this void function if the file cannot
// be created.
void MakeTiff(const std::string& fileName, const TTiffShape& s) {
    TIFF* tiff = TIFFOpen(fileName.c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, s.Width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, s.Height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, s.Samples);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, s.Bits);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, s.Photometric);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, s.Compression);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, s.Planar);
    // The 0xFFFF default means no extra-samples tag is written at all.
    if (s.ExtraSample != 0xFFFF) TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &s.ExtraSample);
    if (!s.Icc.empty())
        TIFFSetField(tiff, TIFFTAG_ICCPROFILE, std::uint32_t(s.Icc.size()), s.Icc.data());
    if (!s.Map.empty()) {
        const std::size_t n = s.Map.size() / 3;
        // libtiff takes the colour map as three separate red, green and blue arrays, which here
        // are the thirds of Map.
        TIFFSetField(tiff, TIFFTAG_COLORMAP, s.Map.data(), s.Map.data() + n, s.Map.data() + 2 * n);
    }
    if (s.Tile) {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, s.Tile);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, s.Tile);
        // Each tile consumes exactly TIFFTileSize bytes of Data. Data must therefore hold every
        // tile padded to full size, even past the image edge.
        const tmsize_t tileBytes = TIFFTileSize(tiff);
        for (ttile_t t = 0; t < TIFFNumberOfTiles(tiff); ++t)
            TIFFWriteEncodedTile(tiff, t, const_cast<std::uint8_t*>(s.Data.data()) + t * tileBytes,
                                 tileBytes);
    } else {
        // With one strip per plane, the strip index below equals the plane index.
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, s.Height);
        const int planes = s.Planar == PLANARCONFIG_SEPARATE ? s.Samples : 1;
        const tmsize_t planeBytes = tmsize_t(s.Data.size()) / planes;
        for (int p = 0; p < planes; ++p)
            TIFFWriteEncodedStrip(
                tiff, p, const_cast<std::uint8_t*>(s.Data.data()) + p * planeBytes, planeBytes);
    }
    TIFFClose(tiff);
}

TPicture Read(const std::string& fileName) {
    TPicture picture;
    ReadTiff(fileName, picture);
    return picture;
}

TEST(TiffFormat, ReadsLayoutsAsUpright32BitWithAlpha) {
    // Palette entries are 16-bit. Entry 5 is full red, and entry 6 has green 0x8000, which reads
    // back as 0x80.
    std::vector<std::uint16_t> map(3 * 256, 0);
    map[5] = 0xFFFF;       // red of entry 5
    map[256 + 6] = 0x8000; // green of entry 6
    // Two 16 x 16 RGB tiles of 768 bytes each cover the 20 x 1 image; the rest of each tile is
    // padding.
    TByteVector tiles(2 * 16 * 16 * 3, 0);
    tiles[0] = 10;                       // tile 0, pixel (0,0): red 10
    // Offset 768 + 2 is the blue of tile 1's first pixel, which is image column 16.
    tiles[16 * 16 * 3 + 3 * 0 + 2] = 99; // tile 1, pixel (16,0): blue 99
    // Each case writes one layout and lists the ARGB pixels expected first. For separate planes,
    // bytes 1 to 6 become a red plane 1, 2, a green plane 3, 4 and a blue plane 5, 6, so pixel 0
    // is 0xFF010305. Associated alpha reads back with its colours as stored, and unassociated
    // alpha with straight colours.
    const struct {
        const char* Name;
        TTiffShape Shape;
        std::vector<std::uint32_t> Argb; // the first pixels, row by row
    } cases[] = {
        {"RGB comes back opaque",
         {2,
          1,
          3,
          8,
          PHOTOMETRIC_RGB,
          COMPRESSION_NONE,
          0xFFFF,
          PLANARCONFIG_CONTIG,
          0,
          {1, 2, 3, 4, 5, 6}},
         {0xFF010203, 0xFF040506}},
        {"rows stay in order",
         {1,
          2,
          3,
          8,
          PHOTOMETRIC_RGB,
          COMPRESSION_LZW,
          0xFFFF,
          PLANARCONFIG_CONTIG,
          0,
          {255, 0, 0, 0, 0, 255}},
         {0xFFFF0000, 0xFF0000FF}},
        {"grey",
         {2,
          1,
          1,
          8,
          PHOTOMETRIC_MINISBLACK,
          COMPRESSION_ADOBE_DEFLATE,
          0xFFFF,
          PLANARCONFIG_CONTIG,
          0,
          {0x10, 0xF0}},
         {0xFF101010, 0xFFF0F0F0}},
        {"palette",
         {2,
          1,
          1,
          8,
          PHOTOMETRIC_PALETTE,
          COMPRESSION_PACKBITS,
          0xFFFF,
          PLANARCONFIG_CONTIG,
          0,
          {5, 6},
          map},
         {0xFFFF0000, 0xFF008000}},
        {"16 bit samples",
         {1,
          1,
          3,
          16,
          PHOTOMETRIC_RGB,
          COMPRESSION_NONE,
          0xFFFF,
          PLANARCONFIG_CONTIG,
          0,
          {0x00, 0x12, 0x00, 0x34, 0xFF, 0x56}},
         {0xFF123457}},
        {"associated alpha is kept as stored",
         {1,
          1,
          4,
          8,
          PHOTOMETRIC_RGB,
          COMPRESSION_NONE,
          EXTRASAMPLE_ASSOCALPHA,
          PLANARCONFIG_CONTIG,
          0,
          {100, 50, 25, 128}},
         {0x80643219}},
        {"unassociated alpha comes back straight",
         {2,
          1,
          4,
          8,
          PHOTOMETRIC_RGB,
          COMPRESSION_NONE,
          EXTRASAMPLE_UNASSALPHA,
          PLANARCONFIG_CONTIG,
          0,
          {200, 100, 0, 128, 30, 60, 90, 0}},
         {0x80C86400, 0x001E3C5A}},
        {"unassociated alpha in separate planes comes back straight",
         {2,
          1,
          4,
          8,
          PHOTOMETRIC_RGB,
          COMPRESSION_LZW,
          EXTRASAMPLE_UNASSALPHA,
          PLANARCONFIG_SEPARATE,
          0,
          {200, 30, 100, 60, 0, 90, 128, 1}},
         {0x80C86400, 0x011E3C5A}},
        {"unassociated 16 bit alpha comes back straight",
         {1,
          1,
          4,
          16,
          PHOTOMETRIC_RGB,
          COMPRESSION_NONE,
          EXTRASAMPLE_UNASSALPHA,
          PLANARCONFIG_CONTIG,
          0,
          {0xC8, 0xC8, 0x64, 0x64, 0x00, 0x00, 0x80, 0x80}},
         {0x80C86400}},
        {"separate planes",
         {2,
          1,
          3,
          8,
          PHOTOMETRIC_RGB,
          COMPRESSION_NONE,
          0xFFFF,
          PLANARCONFIG_SEPARATE,
          0,
          {1, 2, 3, 4, 5, 6}},
         {0xFF010305, 0xFF020406}},
        {"tiles",
         {20, 1, 3, 8, PHOTOMETRIC_RGB, COMPRESSION_NONE, 0xFFFF, PLANARCONFIG_CONTIG, 16, tiles},
         {0xFF0A0000, 0xFF000000}},
    };
    test::TTempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        MakeTiff(folder / "x.tif", c.Shape);
        const TPicture picture = Read(folder / "x.tif");
        EXPECT_EQ(picture.PixelFormat, TPixelFormat::Bit32);
        std::vector<std::uint32_t> argb = test::PixelsOf(picture);
        // Only the listed leading pixels are compared; the tiled image, for one, has 20.
        argb.resize(c.Argb.size());
        EXPECT_EQ(argb, c.Argb);
    }
    // x.tif still holds the tiles case, the last one written. Column 16 gets its blue 99 (0x63)
    // from the second tile.
    EXPECT_EQ(PicturePixel(Read(folder / "x.tif"), 16, 0), 0xFF000063u); // second tile
}

// A CMYK file's own profile decides its colours (the pixels then are sRGB and the
// picture keeps no profile); without a usable CMYK profile the library's ink formula.
TEST(TiffFormat, CmykFilesAreReadThroughTheirProfile) {
    test::TTempFolder folder;
    // A 16 x 16 CMYK image with black ink 40 everywhere. Cyan and magenta ramp across and down, so
    // colour errors show by position.
    TTiffShape shape{16, 16, 4, 8, PHOTOMETRIC_SEPARATED, COMPRESSION_LZW};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            shape.Data.insert(shape.Data.end(), {std::uint8_t(x * 16), std::uint8_t(y * 16),
                                                 std::uint8_t((x + y) * 8), 40});
    MakeTiff(folder / "plain.tif", shape);
    // Read without a profile, this file gives the library's ink-formula colours, which are passed
    // to each comparison below.
    const TPicture formula = Read(folder / "plain.tif");
    for (const test::TCmykProfileCase& c : test::CmykProfileCases()) {
        SCOPED_TRACE(c.Name);
        TTiffShape tagged = shape;
        tagged.Icc = c.Profile;
        MakeTiff(folder / "tagged.tif", tagged);
        const TPicture picture = Read(folder / "tagged.tif");
        // Whether the profile stays with the picture depends on the case.
        EXPECT_EQ(picture.IccProfile.empty(), !c.KeepsProfile);
        test::ExpectInkColours(PictureToBitmap32(picture), PictureToBitmap32(formula),
                               c.SwapsRedAndBlue);
    }
    // A damaged strip fails the load rather than showing a part (the strip follows the
    // 8-byte header; the directory at the end stays whole).
    TTiffShape tagged = shape;
    tagged.Icc = test::InkFormulaCmykProfile(false);
    MakeTiff(folder / "damaged.tif", tagged);
    TByteVector bytes = test::ReadBytes(folder / "damaged.tif");
    // Bytes 8 to 59 lie in the strip data. Overwriting them leaves the directory readable, so the
    // failure comes from decoding.
    std::fill(bytes.begin() + 8, bytes.begin() + 60, 0xFF);
    test::WriteBytes(folder / "damaged.tif", bytes);
    try {
        Read(folder / "damaged.tif");
        ADD_FAILURE() << "a damaged strip was read";
    } catch (const EImageError& e) {
        EXPECT_NE(std::string(e.what()).find("Invalid TIFF file"), std::string::npos) << e.what();
    }
}

TEST(TiffFormat, FaxCodedBilevelImagesRead) {
    test::TTempFolder folder;
    // 32 x 4, white except the first pixel of each row.
    MakeTiff(folder / "fax.tif", {32, 4, 1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4,
                                  0xFFFF, PLANARCONFIG_CONTIG, 0, [&] {
                                      // One bit per pixel gives 4 bytes per 32-pixel row. 0x80
                                      // sets each row's first pixel, which MINISWHITE reads as
                                      // black.
                                      TByteVector data(16, 0);
                                      for (int y = 0; y < 4; ++y)
                                          data[std::size_t(y) * 4] = 0x80;
                                      return data;
                                  }()});
    const TPicture picture = Read(folder / "fax.tif");
    // The last row is checked: its first pixel is black and the next one white.
    EXPECT_EQ(PicturePixel(picture, 0, 3), 0xFF000000u);
    EXPECT_EQ(PicturePixel(picture, 1, 3), 0xFFFFFFFFu);
}

struct TWrittenLayout {
    std::uint16_t Samples = 0, Bits = 0, Photometric = 0, Planar = 0, Compression = 0;
    std::uint32_t RowsPerStrip = 0, Strips = 0;
    std::vector<std::uint16_t> Extra;
    bool HasResolution = false, HasOrientation = false;
};

// Returns an all-zero layout if the file cannot be opened. Tags missing from the file leave their
// fields at zero.
TWrittenLayout LayoutOf(const std::string& fileName) {
    TWrittenLayout l;
    TIFF* tiff = TIFFOpen(fileName.c_str(), "r");
    if (!tiff) return l;
    TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &l.Samples);
    TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &l.Bits);
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &l.Photometric);
    TIFFGetField(tiff, TIFFTAG_PLANARCONFIG, &l.Planar);
    TIFFGetField(tiff, TIFFTAG_COMPRESSION, &l.Compression);
    TIFFGetField(tiff, TIFFTAG_ROWSPERSTRIP, &l.RowsPerStrip);
    l.Strips = TIFFNumberOfStrips(tiff);
    std::uint16_t count = 0;
    std::uint16_t* extra = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &count, &extra))
        l.Extra.assign(extra, extra + count);
    float resolution = 0;
    std::uint16_t orientation = 0;
    // Only the presence of resolution and orientation matters; their values go into throwaway
    // locals.
    l.HasResolution = TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &resolution) != 0;
    l.HasOrientation = TIFFGetField(tiff, TIFFTAG_ORIENTATION, &orientation) != 0;
    TIFFClose(tiff);
    return l;
}

TEST(TiffFormat, WritesEveryCompressionWithAlphaThatReadsBackExactly) {
    test::TTempFolder folder;
    const TPicture picture = test::PatternPicture(13, 9, TPixelFormat::Bit32);
    // The codes are libtiff's none, LZW, PackBits, old-style Deflate and Adobe Deflate, and each
    // must be recorded in the file as given.
    for (std::uint32_t compression : {1u, 5u, 32773u, 32946u, 8u}) {
        SCOPED_TRACE(compression);
        WriteTiff(folder / "x.tif", picture, TTiffAlphaMode::KeepDepth, compression);
        const TWrittenLayout l = LayoutOf(folder / "x.tif");
        EXPECT_EQ(l.Samples, 4);
        EXPECT_EQ(l.Extra, std::vector<std::uint16_t>{EXTRASAMPLE_UNASSALPHA});
        EXPECT_EQ(l.Bits, 8);
        EXPECT_EQ(l.Photometric, PHOTOMETRIC_RGB);
        EXPECT_EQ(l.Planar, PLANARCONFIG_CONTIG);
        EXPECT_EQ(l.Compression, compression);
        // The writer puts one row in each strip, so the 9-row picture gives 9 strips.
        EXPECT_EQ(l.RowsPerStrip, 1u);
        EXPECT_EQ(l.Strips, 9u);
        EXPECT_FALSE(l.HasResolution);
        EXPECT_FALSE(l.HasOrientation);
        // The read-back must equal the pattern exactly, alpha included, for every codec.
        EXPECT_EQ(test::PixelsOf(Read(folder / "x.tif")), test::PixelsOf(picture));
    }
}

TEST(TiffFormat, WrittenAlphaIsStraightForOtherReadersToo) {
    test::TTempFolder folder;
    TPicture picture;
    picture.SetSize(TPixelFormat::Bit32, 2, 1);
    // The words are copied as they are. The first pixel is red 200 and green 100 at alpha 128; the
    // second is fully transparent white.
    const std::uint32_t argb[] = {0x80C86400, 0x00FFFFFF};
    std::memcpy(picture.Data.data(), argb, sizeof argb);
    WriteTiff(folder / "x.tif", picture, TTiffAlphaMode::KeepDepth, COMPRESSION_LZW);
    EXPECT_EQ(test::PixelsOf(Read(folder / "x.tif")), test::PixelsOf(picture));
    // libtiff's own RGBA reader multiplies straight colours by their alpha, as a
    // program compositing our file does.
    TIFF* tiff = TIFFOpen((folder / "x.tif").c_str(), "r");
    ASSERT_NE(tiff, nullptr);
    std::uint32_t raster[2] = {};
    ASSERT_TRUE(TIFFReadRGBAImageOriented(tiff, 2, 1, raster, ORIENTATION_TOPLEFT, 0));
    TIFFClose(tiff);
    // 200 x 128 / 255 and 100 x 128 / 255 round to 100 and 50, showing the file holds straight
    // colours that libtiff premultiplies. For the same reason, the transparent white comes back
    // with red 0.
    EXPECT_EQ(TIFFGetR(raster[0]), 100u);
    EXPECT_EQ(TIFFGetG(raster[0]), 50u);
    EXPECT_EQ(TIFFGetA(raster[0]), 128u);
    EXPECT_EQ(TIFFGetR(raster[1]), 0u);
}

TEST(TiffFormat, AlphaModesChooseThreeOrFourSamples) {
    test::TTempFolder folder;
    const TPicture rgba = test::PatternPicture(5, 4, TPixelFormat::Bit32);
    const TPicture rgb = test::PatternPicture(5, 4, TPixelFormat::Bit24);
    // The cases pair each source depth with a mode: KeepDepth follows the picture, Rgb drops alpha
    // and Rgba adds it.
    const struct {
        const char* Name;
        const TPicture& Picture;
        TTiffAlphaMode Mode;
        int Samples;
    } cases[] = {
        {"32-bit, keep depth", rgba, TTiffAlphaMode::KeepDepth, 4},
        {"32-bit, RGB", rgba, TTiffAlphaMode::Rgb, 3},
        {"24-bit, keep depth", rgb, TTiffAlphaMode::KeepDepth, 3},
        {"24-bit, forced RGBA", rgb, TTiffAlphaMode::Rgba, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteTiff(folder / "x.tif", c.Picture, c.Mode, 5);
        EXPECT_EQ(LayoutOf(folder / "x.tif").Samples, c.Samples);
        std::vector<std::uint32_t> expected = test::PixelsOf(c.Picture);
        // Three-sample files carry no alpha, so reading them back yields opaque pixels whatever
        // alpha the source had.
        if (c.Samples == 3)
            for (std::uint32_t& p : expected)
                p |= 0xFF000000u;
        EXPECT_EQ(test::PixelsOf(Read(folder / "x.tif")), expected);
    }
}

TEST(TiffFormat, UnknownCompressionCodeWritesUncompressed) {
    test::TTempFolder folder;
    // Code 0 names no compression scheme, and the writer falls back to none rather than failing.
    WriteTiff(folder / "x.tif", test::PatternPicture(3, 3, TPixelFormat::Bit24),
              TTiffAlphaMode::KeepDepth, 0);
    EXPECT_EQ(LayoutOf(folder / "x.tif").Compression, COMPRESSION_NONE);
}

TEST(TiffFormat, RegistryLabels32BitWhateverTheFileHeld) {
    test::TTempFolder folder;
    MakeTiff(folder / "x.tiff", {2,
                                 1,
                                 3,
                                 8,
                                 PHOTOMETRIC_RGB,
                                 COMPRESSION_NONE,
                                 0xFFFF,
                                 PLANARCONFIG_CONTIG,
                                 0,
                                 {1, 2, 3, 4, 5, 6}});
    TFormatDispatcher images;
    ASSERT_TRUE(images.LoadImage(folder / "x.tiff"));
    // The label reflects the decoded 32-bit picture, not the three samples stored in the file.
    EXPECT_EQ(images.DepthLabel, "32 bit True Colors");
    EXPECT_EQ(test::PixelsOf(images.Picture), (std::vector<std::uint32_t>{0xFF010203, 0xFF040506}));
}

TEST(TiffFormat, BadFilesRaiseErrorsNamingTheProblem) {
    test::TTempFolder folder;
    TByteVector pixels(64 * 64 * 3);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = std::uint8_t(i * 31 / 7);
    MakeTiff(folder / "good.tif", {64, 64, 3, 8, PHOTOMETRIC_RGB, COMPRESSION_LZW, 0xFFFF,
                                   PLANARCONFIG_CONTIG, 0, pixels});
    const TByteVector good = test::ReadBytes(folder / "good.tif");
    TByteVector damaged = good;
    std::fill(damaged.begin() + 8, damaged.begin() + 400, 0xFF); // the strip follows the header
    const struct {
        const char* Name;
        TByteVector Bytes;
        const char* Message;
    } cases[] = {
        {"zero bytes", {}, "Invalid TIFF file: the file is empty"},
        {"a PNG named .tif",
         {0x89, 'P', 'N', 'G', 13, 10, 26, 10},
         "Invalid TIFF file: Not a TIFF"},
        {"cut short", TByteVector(good.begin(), good.begin() + long(good.size() / 2)),
         "Invalid TIFF file: "},
        {"damaged strip", damaged, "Invalid TIFF file: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        test::WriteBytes(folder / "bad.tif", c.Bytes);
        try {
            Read(folder / "bad.tif");
            ADD_FAILURE() << "no error";
        } catch (const EImageError& e) {
            // The expected messages are prefixes: rfind from position 0 returns 0 only when
            // e.what() begins with the expected text.
            EXPECT_EQ(std::string(e.what()).rfind(c.Message, 0), 0u) << e.what();
        }
    }
}

TEST(TiffFormat, AbsurdSizesAreRefusedBeforeAllocating) {
    test::TTempFolder folder;
    // 300 bytes cannot hold the LZW data for 20000 x 20000 RGB, so the read must stop on the data
    // check before the picture is allocated.
    MakeTiff(folder / "huge.tif", {20000, 20000, 3, 8, PHOTOMETRIC_RGB, COMPRESSION_LZW, 0xFFFF,
                                   PLANARCONFIG_CONTIG, 0, TByteVector(300, 0)});
    EXPECT_EQ(test::RejectionWithinMemory([&] { Read(folder / "huge.tif"); }),
              "Invalid TIFF file: the data is too short for a 20000 x 20000 image");
    // Here the 120000 bytes are exactly 40000 x 3, enough data, so only the dimension limit can
    // refuse the file.
    MakeTiff(folder / "wide.tif", {40000, 1, 3, 8, PHOTOMETRIC_RGB, COMPRESSION_NONE, 0xFFFF,
                                   PLANARCONFIG_CONTIG, 0, TByteVector(120000, 0)});
    EXPECT_EQ(test::RejectionWithinMemory([&] { Read(folder / "wide.tif"); }), "Image too large");
}

} // namespace
} // namespace vz
