/*
 * Tests the GIF reader on files that giflib itself writes in memory with MakeGif. Covered are
 * first-frame reading, interlacing, background fill, local palettes, transparency, error messages
 * and oversized screens. ReadBytes writes the bytes to a temporary file and calls ReadGif
 * directly, so those tests see the raw 8-bit palette picture. The other tests load through
 * TFormatDispatcher and check the depth label, plus the promotion to 32 bits when a transparent
 * index exists and to 24 bits otherwise. Expected pixels are ARGB words formed from the palette
 * kColours.
 */
#include "imaging/files/GifFormat.h"

#include "imaging/core/ImageError.h"
#include "imaging/files/FormatDispatcher.h"
#include "unit/imaging/files/RegistryTestSupport.h"

#include <gtest/gtest.h>

#include <gif_lib.h>

namespace vz {
namespace {

using test::TByteVector;

// giflib output callback. UserData is the vector handed to EGifOpen, and returning the full length
// reports success.
int AppendToVector(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<TByteVector*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

// The field order matters because test cases fill frames by aggregate initialisation. Indices
// holds Width*Height palette indices, row by row. Transparent -1 means no graphics control block
// is written.
struct TGifFrame {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    TByteVector Indices{}; // top row first
    bool Interlaced = false;
    int Transparent = -1;
    std::vector<GifColorType> LocalColours{};
};

// A GIF written with giflib itself.
TByteVector MakeGif(int width, int height, int background, std::vector<GifColorType> colours,
                    const std::vector<TGifFrame>& frames) {
    TByteVector out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, AppendToVector, &error);
    // Selects GIF89a, which the graphics control extension needs.
    EGifSetGifVersion(gif, true);
    ColorMapObject* global = GifMakeMapObject(int(colours.size()), colours.data());
    // Colour resolution 8; `background` is the palette index for screen areas no image covers.
    EGifPutScreenDesc(gif, width, height, 8, background, global);
    for (const TGifFrame& f : frames) {
        if (f.Transparent >= 0) {
            // Only TransparentColor is set; the delay and disposal stay zero.
            GraphicsControlBlock control{};
            control.TransparentColor = f.Transparent;
            GifByteType block[4];
            EGifGCBToExtension(&control, block);
            EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, block);
        }
        ColorMapObject* local =
            f.LocalColours.empty()
                ? nullptr
                : GifMakeMapObject(int(f.LocalColours.size()), f.LocalColours.data());
        // The descriptor only flags interlacing; rows must still be fed in pass order, which the
        // loop below builds.
        EGifPutImageDesc(gif, f.Left, f.Top, f.Width, f.Height, f.Interlaced, local);
        std::vector<int> order;
        if (f.Interlaced) {
            // The four GIF passes start at rows 0, 4, 2, 1 with steps 8, 8, 4, 2. For height 9 the
            // order is 0, 8, 4, 2, 6, 1, 3, 5, 7.
            for (int pass = 0, starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2}; pass < 4; ++pass)
                for (int y = starts[pass]; y < f.Height; y += steps[pass])
                    order.push_back(y);
        } else {
            for (int y = 0; y < f.Height; ++y)
                order.push_back(y);
        }
        for (int y : order)
            EGifPutLine(gif, const_cast<GifPixelType*>(f.Indices.data() + y * f.Width), f.Width);
        if (local) GifFreeMapObject(local);
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(global);
    return out;
}

// Four entries: red, green, blue and a dark colour.
const std::vector<GifColorType> kColours = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {10, 20, 30}};
// The opaque ARGB forms of the kColours entries; D is (10,20,30) in hex.
constexpr std::uint32_t R = 0xFFFF0000, G = 0xFF00FF00, B = 0xFF0000FF, D = 0xFF0A141E,
                        W = 0xFFFFFFFF;

// Bypasses the dispatcher, so the picture keeps the reader's own 8-bit palette format.
TPicture ReadBytes(const TByteVector& bytes) {
    test::TTempFolder folder;
    test::WriteBytes(folder / "x.gif", bytes);
    TPicture picture;
    ReadGif(folder / "x.gif", picture);
    return picture;
}

// In the background case the 3x2 screen uses index 2 (blue) and a 1x1 red image sits at (1,1),
// giving B B B / B R B. In the local-colour case index 1 maps to (7,7,7) rather than global green.
// In the last case the second, green image is ignored.
TEST(GifFormat, ReadsTheFirstImageAs8BitPalette) {
    const struct {
        const char* Name;
        TByteVector Bytes;
        std::vector<std::uint32_t> Argb;
    } cases[] = {
        {"plain",
         MakeGif(3, 2, 0, kColours, {{0, 0, 3, 2, {0, 1, 2, 3, 2, 1}}}),
         {R, G, B, D, B, G}},
        {"interlaced rows come back in order",
         MakeGif(1, 9, 0, kColours,
                 {{0, 0, 1, 9, {0, 1, 2, 3, 0, 1, 2, 3, 0}, /*Interlaced=*/true}}),
         {R, G, B, D, R, G, B, D, R}},
        {"screen outside a small image shows the background",
         MakeGif(3, 2, 2, kColours, {{1, 1, 1, 1, {0}}}),
         {B, B, B, B, R, B}},
        {"local colours win over global ones",
         MakeGif(1, 1, 0, kColours, {{0, 0, 1, 1, {1}, false, -1, {{1, 1, 1}, {7, 7, 7}}}}),
         {0xFF070707}},
        {"only the first of two images",
         MakeGif(2, 1, 0, kColours, {{0, 0, 2, 1, {0, 0}}, {0, 0, 2, 1, {1, 1}}}),
         {R, R}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TPicture picture = ReadBytes(c.Bytes);
        EXPECT_EQ(picture.PixelFormat, TPixelFormat::Bit8);
        EXPECT_EQ(test::PixelsOf(picture), c.Argb);
    }
}

// A transparent pixel keeps its palette RGB with alpha 0, e.g. index 3 gives 0x000A141E. In the
// second case the background index is 1 (green), yet uncovered pixels come out as index 0 with
// alpha 0. So with a transparent index, the screen is filled with that index, not the background.
TEST(GifFormat, TransparentColourBecomesAlphaZeroUnderThePaletteLabel) {
    const struct {
        const char* Name;
        TByteVector Bytes;
        std::vector<std::uint32_t> Argb;
    } cases[] = {
        {"transparent index in the image",
         MakeGif(2, 1, 0, kColours, {{0, 0, 2, 1, {3, 1}, false, /*Transparent=*/3}}),
         {0x000A141E, G}},
        {"screen outside the image is transparent too",
         MakeGif(3, 1, 1, kColours, {{1, 0, 1, 1, {2}, false, /*Transparent=*/0}}),
         {0x00FF0000, B, 0x00FF0000}},
        {"interlaced with the transparent index first",
         MakeGif(1, 3, 0, kColours, {{0, 0, 1, 3, {0, 1, 0}, true, /*Transparent=*/0}}),
         {0x00FF0000, G, 0x00FF0000}},
    };
    // One folder serves all cases; x.gif is overwritten and each case gets a fresh dispatcher.
    test::TTempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        test::WriteBytes(folder / "x.gif", c.Bytes);
        TFormatDispatcher images;
        ASSERT_TRUE(images.LoadImage(folder / "x.gif"));
        EXPECT_EQ(images.DepthLabel, "8 bit Pal Colors");
        // The label stays 8-bit, but the picture becomes 32-bit to carry the alpha.
        EXPECT_EQ(images.Picture.PixelFormat, TPixelFormat::Bit32);
        EXPECT_EQ(test::PixelsOf(images.Picture), c.Argb);
    }
}

// Without a transparent index the dispatcher converts the palette picture to 24 bits.
TEST(GifFormat, RegistryLabels8BitAndGives24Bit) {
    test::TTempFolder folder;
    test::WriteBytes(folder / "x.gif", MakeGif(2, 2, 0, kColours, {{0, 0, 2, 2, {0, 1, 2, 3}}}));
    TFormatDispatcher images;
    ASSERT_TRUE(images.LoadImage(folder / "x.gif"));
    EXPECT_EQ(images.DepthLabel, "8 bit Pal Colors");
    EXPECT_EQ(images.Picture.PixelFormat, TPixelFormat::Bit24);
    EXPECT_EQ(test::PixelsOf(images.Picture), (std::vector<std::uint32_t>{R, G, B, D}));
}

TEST(GifFormat, BadFilesRaiseErrorsNamingTheProblem) {
    // A 64x64 image with varied indices makes the compressed data long enough that halving the
    // file cuts inside it.
    TByteVector indices(64 * 64);
    for (std::size_t i = 0; i < indices.size(); ++i)
        indices[i] = std::uint8_t(i * 7 % 4);
    const TByteVector good = MakeGif(64, 64, 0, kColours, {{0, 0, 64, 64, indices}});
    const TByteVector cut(good.begin(), good.begin() + long(good.size() / 2));
    TByteVector badRecord = MakeGif(1, 1, 0, kColours, {{0, 0, 1, 1, {0}}});
    // 13 bytes of signature and screen descriptor plus a 4-entry table of 3 bytes. Offset 25 is
    // where the image separator would start.
    badRecord[13 + 3 * 4] = 'Z'; // the first record after the colour table
    // No frames: the screen descriptor and table go straight to the trailer.
    const TByteVector noImage = MakeGif(4, 4, 0, kColours, {});
    const struct {
        const char* Name;
        TByteVector Bytes;
        const char* Message;
    } cases[] = {
        {"zero bytes", {}, "Invalid GIF file: the file is empty"},
        {"a PNG named .gif",
         {0x89, 'P', 'N', 'G', 13, 10, 26, 10},
         "Invalid GIF file: missing GIF signature"},
        {"cut in the image data", cut, "Invalid GIF file: "},
        {"unknown record", badRecord, "Invalid GIF file: "},
        {"no image", noImage, "Invalid GIF file: the file holds no image"},
        {"header only", {'G', 'I', 'F', '8', '9', 'a', 1}, "Invalid GIF file: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            ReadBytes(c.Bytes);
            ADD_FAILURE() << "no error";
        } catch (const EImageError& e) {
            // rfind at 0 tests for a prefix. Cases that give only "Invalid GIF file: " leave the
            // detail open.
            EXPECT_EQ(std::string(e.what()).rfind(c.Message, 0), 0u) << e.what();
        }
    }
}

TEST(GifFormat, AbsurdScreenSizesAreRefusedBeforeAllocating) {
    // The screen claims 20000 x 20000 but holds a 1x1 image, so the reader must refuse from the
    // data length. RejectionWithinMemory returns the message the lambda raised.
    const TByteVector claimsHuge = MakeGif(20000, 20000, 0, kColours, {{0, 0, 1, 1, {0}}});
    EXPECT_EQ(test::RejectionWithinMemory([&] { ReadBytes(claimsHuge); }),
              "Invalid GIF file: the data is too short for a 20000 x 20000 image");
    const TByteVector tooWide = MakeGif(40000, 1, 0, kColours, {{0, 0, 1, 1, {0}}});
    // A 40000-wide screen also has too little data, yet the message is "Image too large", so the
    // size limit is checked before the data length.
    EXPECT_EQ(test::RejectionWithinMemory([&] { ReadBytes(tooWide); }), "Image too large");
}

} // namespace
} // namespace vz
