// The Paint Shop Pro reader on files written by the test: both block layouts,
// the three compressions, packed and padded rows, layers with opacity, masks and
// clipping, palette images, the composite image, and damaged files.

#include "imaging/files/PspFormat.h"

#include "imaging/core/ImageError.h"
#include "imaging/files/FormatDispatcher.h"
#include "unit/imaging/files/FormatTestSupport.h"
#include "unit/imaging/files/PspTestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace vz {
namespace {

using test::MakePsp;
using test::PixelsOf;
using test::TPspFile;
using test::TPspLayer;

// Varied colours with a constant first row, so run-length data has runs and literals.
std::vector<std::uint32_t> Colours(int width, int height, unsigned seed = 0) {
    // The first row is the constant Color32(40 + seed, 90, 200); later rows vary. For example, x =
    // 1, y = 1, seed 0 gives Color32(48, 75, 3).
    std::vector<std::uint32_t> out;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out.push_back(y == 0 ? Color32(40 + seed, 90, 200)
                                 : Color32((x * 37 + y * 11 + seed) & 255, (x * 5 + y * 70) & 255,
                                           (x * y * 3 + seed * 7) & 255));
    return out;
}

// Pixels are in row order, width * height of them; the other layer fields keep TPspLayer's
// defaults.
TPspLayer Layer(int left, int top, int width, int height, std::vector<std::uint32_t> pixels) {
    TPspLayer layer;
    layer.Left = left;
    layer.Top = top;
    layer.Width = width;
    layer.Height = height;
    layer.Pixels = std::move(pixels);
    return layer;
}

TPspFile Canvas(unsigned major, unsigned compression, int width, int height) {
    TPspFile file;
    file.Major = major;
    file.Compression = compression;
    file.Width = width;
    file.Height = height;
    return file;
}

TEST(PspFormatTest, EveryVersionCompressionAndRowLayout) {
    const int width = 13, height = 6;
    // Each version runs with every compression, both with packed and with padded rows, and the
    // 13-pixel width makes rows need padding.
    for (unsigned major : {3u, 4u, 5u, 7u}) {
        for (unsigned compression : {0u, 1u, 2u}) {
            for (bool padded : {false, true}) {
                SCOPED_TRACE(std::to_string(major) + "/" + std::to_string(compression) + "/" +
                             std::to_string(padded));
                TPspFile file = Canvas(major, compression, width, height);
                file.PaddedRows = padded;
                file.Layers.push_back(Layer(0, 0, width, height, Colours(width, height)));
                // A fully opaque mask still reads as Bit24, as expected below.
                file.Layers.back().Mask.assign(width * height, 255);
                const TPicture picture = DecodePsp(MakePsp(file));
                EXPECT_EQ(picture.PixelFormat, TPixelFormat::Bit24);
                EXPECT_EQ(PixelsOf(picture), Colours(width, height));
            }
        }
    }
}

TEST(PspFormatTest, TransparencyMaskGivesAlpha) {
    const int width = 9, height = 5;
    for (unsigned major : {3u, 5u}) {
        TPspFile file = Canvas(major, 1, width, height);
        file.Layers.push_back(Layer(0, 0, width, height, Colours(width, height)));
        std::vector<std::uint32_t> expected;
        for (int i = 0; i < width * height; ++i) {
            // The mask is i * 29 truncated to a byte. Because 29 is odd, only i = 0 gives 0 among
            // these 45 pixels; i = 9 gives 261, which truncates to 5.
            const std::uint8_t mask = std::uint8_t(i * 29);
            file.Layers.back().Mask.push_back(mask);
            // A fully transparent pixel keeps nothing of its colour.
            expected.push_back(mask ? WithAlpha(Colours(width, height)[i], mask) : 0);
        }
        const TPicture picture = DecodePsp(MakePsp(file));
        EXPECT_EQ(picture.PixelFormat, TPixelFormat::Bit32);
        EXPECT_EQ(PixelsOf(picture), expected);
    }
}

TEST(PspFormatTest, LayersCompositeBottomUpWithOpacityAndClipping) {
    const int width = 8, height = 6;
    TPspFile file = Canvas(5, 2, width, height);
    const std::vector<std::uint32_t> bottom = Colours(width, height);
    // Layers are listed bottom first.
    file.Layers.push_back(Layer(0, 0, width, height, bottom));
    // Half opaque, partly beyond the canvas' right and bottom edges.
    file.Layers.push_back(Layer(6, 4, 4, 3, Colours(4, 3, 99)));
    // Opacity 128 of 255. Each expected channel is round((s * 128 + d * 127) / 255); for s = 200,
    // d = 100 that is 38300 / 255, about 150.2, which rounds to 150.
    file.Layers.back().Opacity = 128;
    // Covers the whole 8 x 6 canvas with green, but Visible = false must leave the result
    // unchanged.
    TPspLayer hidden = Layer(0, 0, width, height, std::vector<std::uint32_t>(48, 0xFF00FF00));
    hidden.Visible = false;
    file.Layers.push_back(hidden);

    std::vector<std::uint32_t> expected = bottom;
    // Only x 6..7 and y 4..5 of the 4 x 3 layer fall inside the canvas; the rest is clipped.
    for (int y = 4; y < height; ++y) {
        for (int x = 6; x < width; ++x) {
            const std::uint32_t s = Colours(4, 3, 99)[(y - 4) * 4 + (x - 6)];
            const std::uint32_t d = bottom[y * width + x];
            auto mix = [](unsigned sc, unsigned dc) {
                return unsigned(std::lround((sc * 128 + dc * 127) / 255.0));
            };
            expected[y * width + x] = Color32(mix(RedOf(s), RedOf(d)), mix(GreenOf(s), GreenOf(d)),
                                              mix(BlueOf(s), BlueOf(d)));
        }
    }
    const TPicture picture = DecodePsp(MakePsp(file));
    EXPECT_EQ(picture.PixelFormat, TPixelFormat::Bit24);
    EXPECT_EQ(PixelsOf(picture), expected);
}

// Files saved by the program give each layer its extent and the saved rectangle
// inside it, and state unpacked channel lengths that are not the channels' own.
TEST(PspFormatTest, SavedRectangleInsideLayerExtentAndUntrustedStatedLength) {
    const int width = 12, height = 9;
    for (unsigned major : {5u, 6u}) {
        for (unsigned compression : {0u, 1u, 2u}) {
            SCOPED_TRACE(std::to_string(major) + "/" + std::to_string(compression));
            TPspFile file = Canvas(major, compression, width, height);
            file.Layers.push_back(Layer(3, 2, 5, 4, Colours(5, 4)));
            file.Layers.back().Margin = 2;
            file.Layers.back().Mask.assign(5 * 4, 255);
            // Three times the padded extent, as the colour channels of such files say.
            file.StatedLength = 3 * 12 * 8;
            // Canvas area outside the layer stays 0, fully transparent, so the picture is Bit32
            // even though the layer's mask is opaque.
            std::vector<std::uint32_t> expected(width * height, 0);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 5; ++x)
                    expected[(y + 2) * width + x + 3] = Colours(5, 4)[y * 5 + x];
            const TPicture picture = DecodePsp(MakePsp(file));
            EXPECT_EQ(picture.PixelFormat, TPixelFormat::Bit32);
            EXPECT_EQ(PixelsOf(picture), expected);
        }
    }
}

TEST(PspFormatTest, PaletteImagesKeepTheirDepth) {
    const struct {
        unsigned Bits;
        bool WithPalette;
        TPixelFormat Format;
    } cases[] = {
        {1, true, TPixelFormat::Bit1},
        {4, true, TPixelFormat::Bit4},
        {8, true, TPixelFormat::Bit8},
        {8, false, TPixelFormat::Bit8}, // greyscale without a palette block
    };
    const int width = 11, height = 4;
    for (const auto& c : cases) {
        for (unsigned major : {3u, 5u}) {
            SCOPED_TRACE(std::to_string(c.Bits) + " bits, version " + std::to_string(major));
            TPspFile file = Canvas(major, 1, width, height);
            file.BitDepth = c.Bits;
            // Palette sizes are 2, 16 or 256 entries.
            const unsigned colours = 1u << c.Bits;
            std::vector<std::uint32_t> palette;
            for (unsigned i = 0; i < colours; ++i)
                palette.push_back(c.WithPalette ? Color32(i * 3 % 256, 255 - i, i * 7 % 256)
                                                : Color32(i, i, i));
            if (c.WithPalette) file.Palette = palette;
            std::vector<std::uint32_t> indices, expected;
            for (int i = 0; i < width * height; ++i) {
                // Indices spread across the palette and shift by one on each row: with width 11, i
                // = 12 gives (60 + 1) % 16 = 13 at 4 bits.
                indices.push_back((i * 5 + i / width) % colours);
                expected.push_back(palette[indices.back()]);
            }
            file.Layers.push_back(Layer(0, 0, width, height, indices));
            const TPicture picture = DecodePsp(MakePsp(file));
            EXPECT_EQ(picture.PixelFormat, c.Format);
            EXPECT_EQ(PixelsOf(picture), expected);

            // A transparency mask makes it a 32-bit picture.
            file.Layers.back().Mask.assign(width * height, 200);
            for (std::uint32_t& e : expected)
                e = WithAlpha(e, 200);
            const TPicture masked = DecodePsp(MakePsp(file));
            EXPECT_EQ(masked.PixelFormat, TPixelFormat::Bit32);
            EXPECT_EQ(PixelsOf(masked), expected);
        }
    }
}

TEST(PspFormatTest, CompositeImageStandsInForLayersItCannotRender) {
    const int width = 7, height = 5;
    const std::vector<std::uint32_t> layerColours = Colours(width, height);
    const std::vector<std::uint32_t> compositeColours = Colours(width, height, 50);
    const struct {
        const char* Name;
        bool WithLayer;
        std::uint8_t Blend, Type;
        // A reference into the two vectors above, which outlive the array.
        const std::vector<std::uint32_t>& Expected;
    } cases[] = {
        {"normal raster layer", true, 0, 1, layerColours},
        {"multiply blending", true, 1, 1, compositeColours},
        {"vector layer", true, 0, 3, compositeColours},
        {"no layer bank", false, 0, 1, compositeColours},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TPspFile file = Canvas(6, 2, width, height);
        if (c.WithLayer) {
            file.Layers.push_back(Layer(0, 0, width, height, layerColours));
            file.Layers.back().Blend = c.Blend;
            file.Layers.back().Type = c.Type;
        }
        file.Composite = Layer(0, 0, width, height, compositeColours);
        // Only the normal raster layer is rendered itself. Multiply blending, a layer of type 3
        // and a file with no layers all yield the composite's pixels instead.
        EXPECT_EQ(PixelsOf(DecodePsp(MakePsp(file))), c.Expected);
    }
}

TEST(PspFormatTest, DamagedFilesRaiseClearErrors) {
    // A valid 4 x 3 file, version 5, uncompressed by default, that each damaged case starts from.
    auto good = [](unsigned major = 5, unsigned compression = 0) {
        TPspFile file = Canvas(major, compression, 4, 3);
        file.Layers.push_back(Layer(0, 0, 4, 3, Colours(4, 3)));
        return file;
    };
    // bytes is taken by value, so each case patches its own copy of valid.
    auto patched = [](TBytes bytes, std::size_t at, std::vector<std::uint8_t> with) {
        std::copy(with.begin(), with.end(), bytes.begin() + at);
        return bytes;
    };
    const TBytes valid = MakePsp(good());
    // Offsets: version at 32, first block at 36 (id at 40, length at 42, chunk from 46).
    TPspFile huge = good();
    huge.Width = huge.Height = 20000;
    TPspFile wide = good();
    wide.Layers.back().RectExtra = 1;
    TPspFile inverted = good();
    inverted.Layers.back().RectExtra = -9;
    TPspFile noBlue = good();
    noBlue.Layers.back().WithBlue = false;
    TPspFile overflow = good(5, 1);
    overflow.ReplacePacked = {0x8D, 7};
    TPspFile shortRun = good(3, 1);
    shortRun.ReplacePacked = {12, 1, 2, 3};
    TPspFile badZlib = good(5, 2);
    // A standard zlib header followed by data the inflater refuses; the case accepts any message.
    badZlib.ReplacePacked = {0x78, 0x9C, 0xFF, 0xFF, 0xFF, 0xFF};
    TPspFile bigPalette = good();
    // 300 entries is more than any depth here has indices for.
    bigPalette.Palette.assign(300, 0);
    TPspFile empty = good();
    empty.Layers.clear();

    // Offsets are little-endian, as the version patch {2, 0} shows. Image fields start at 50 with
    // width, then height at 54. The width patch 90 5F 01 00 states 90000, and the chunk-length
    // patch FF 00 00 00 states 255, matching its message.
    const struct {
        const char* Name;
        TBytes File;
        const char* Message; // null: any message
    } cases[] = {
        {"signature", patched(valid, 0, {'p'}), "Not a Paint Shop Pro image"},
        {"header only", TBytes(valid.begin(), valid.begin() + 20), "Not a Paint Shop Pro image"},
        {"version 2", patched(valid, 32, {2, 0}), "Unsupported Paint Shop Pro file version 2"},
        {"version 8", patched(valid, 32, {8, 0}), "Unsupported Paint Shop Pro file version 8"},
        {"marker", patched(valid, 37, {'X'}), "Paint Shop Pro block marker is missing"},
        {"first block", patched(valid, 40, {2}), "Paint Shop Pro image attributes are missing"},
        {"block length", patched(valid, 42, {0xF0, 0xFF, 0xFF, 0x7F}),
         "Paint Shop Pro block 0: file is truncated"},
        {"chunk length", patched(valid, 46, {0xFF, 0, 0, 0}),
         "Paint Shop Pro chunk length 255 does not fit its block"},
        {"compression", patched(valid, 50 + 8 + 8 + 1, {3, 0}),
         "Unsupported Paint Shop Pro compression 3"},
        {"bit depth", patched(valid, 50 + 8 + 8 + 1 + 2, {48, 0}),
         "Unsupported Paint Shop Pro bit depth 48"},
        {"width", patched(valid, 50, {0x90, 0x5F, 0x01, 0}), "Image too large"},
        {"zero height", patched(valid, 54, {0, 0, 0, 0}), "Invalid image size"},
        {"huge canvas", MakePsp(huge), "Paint Shop Pro image: file is truncated"},
        {"rectangle wider than channel", MakePsp(wide),
         "Paint Shop Pro channel of 12 bytes does not fit its 5 x 3 rectangle"},
        {"inverted rectangle", MakePsp(inverted), "Paint Shop Pro layer rectangle is inverted"},
        {"missing blue", MakePsp(noBlue),
         "Paint Shop Pro layer lacks channels of its 24-bit image"},
        {"run past channel", MakePsp(overflow),
         "Paint Shop Pro run-length channel overflows its size"},
        {"literal past data", MakePsp(shortRun),
         "Paint Shop Pro run-length channel: file is truncated"},
        {"corrupt LZ77", MakePsp(badZlib), nullptr},
        {"palette", MakePsp(bigPalette), "Paint Shop Pro palette of 300 colours"},
        {"no image", MakePsp(empty), "Paint Shop Pro file holds no raster image"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            DecodePsp(c.File);
            ADD_FAILURE() << "accepted";
        } catch (const EImageError& e) {
            // A null Message accepts any EImageError; other exception types escape the catch and
            // fail the test.
            if (c.Message) {
                EXPECT_STREQ(e.what(), c.Message);
            }
        }
    }
}

TEST(PspFormatTest, EveryTruncationIsRefused) {
    // The layer bank comes last, so no cut leaves a complete file.
    for (unsigned major : {3u, 5u}) {
        for (unsigned compression : {0u, 1u, 2u}) {
            TPspFile file = Canvas(major, compression, 6, 4);
            file.Layers.push_back(Layer(0, 0, 6, 4, Colours(6, 4)));
            file.Layers.back().Mask.assign(24, 128);
            file.Layers.push_back(Layer(1, 1, 3, 2, Colours(3, 2, 9)));
            const TBytes bytes = MakePsp(file);
            // The uncut file must decode, so every refusal below comes from the cut alone.
            ASSERT_NO_THROW(DecodePsp(bytes));
            // Every prefix from 0 bytes up to one byte short must throw EImageError.
            for (std::size_t size = 0; size < bytes.size(); ++size) {
                SCOPED_TRACE(size);
                EXPECT_THROW(DecodePsp(TBytes(bytes.begin(), bytes.begin() + size)), EImageError);
            }
        }
    }
}

TEST(PspFormatTest, OpensThroughTheRegistry) {
    test::TTempFolder folder;
    TPspFile file = Canvas(5, 1, 10, 7);
    file.Layers.push_back(Layer(0, 0, 10, 7, Colours(10, 7)));
    // A version 3 uncompressed 8-bit file whose pixels all use index 1, so all 70 of them read as
    // Color32(200, 100, 50).
    TPspFile palette = Canvas(3, 0, 10, 7);
    palette.BitDepth = 8;
    palette.Palette = {Color32(1, 2, 3), Color32(200, 100, 50)};
    palette.Layers.push_back(Layer(0, 0, 10, 7, std::vector<std::uint32_t>(70, 1)));
    const struct {
        const char* Name;
        TBytes Bytes;
        const char* Label;
        std::vector<std::uint32_t> Pixels;
    } cases[] = {
        {"colour.psp", MakePsp(file), "24 bit True Colors", Colours(10, 7)},
        {"PALETTE.PSP", MakePsp(palette), "8 bit Pal Colors",
         std::vector<std::uint32_t>(70, Color32(200, 100, 50))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        test::WriteBytes(folder / c.Name, c.Bytes);
        TFormatDispatcher images;
        // The upper-case PALETTE.PSP must also be routed to the picture registry.
        EXPECT_EQ(images.ReadKindOf(folder / c.Name), TReadKind::PictureRegistry);
        ASSERT_TRUE(images.LoadImage(folder / c.Name));
        EXPECT_EQ(images.DepthLabel, c.Label);
        // Both files arrive in the dispatcher as Bit24 pictures, while DepthLabel still names the
        // palette file's 8-bit depth.
        EXPECT_EQ(images.Picture.PixelFormat, TPixelFormat::Bit24);
        EXPECT_EQ(PixelsOf(images.Picture), c.Pixels);
    }
}

} // namespace
} // namespace vz
