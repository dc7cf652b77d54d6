/*
 * Tests the pixel stream codec: EncodePixelStream turns a 24- or 32-bit or paletted picture into
 * the bytes of one ADA colour model, and DecodePixelStream rebuilds a 24-bit picture from those
 * bytes given the model, width and height. WidenChannels and NarrowChannels convert 8-bit values
 * to 16- or 32-bit channel layouts and back. Pixels24 builds a one-row picture from RGB triples
 * and RgbAt reads one back as RGB, so the cases can be written in red, green, blue order. Bad
 * sizes, unknown models and short data raise EImageError with fixed messages.
 */
#include "imaging/files/AdaPixelStream.h"

#include "imaging/core/ImageError.h"

#include <gtest/gtest.h>

#include <array>

using namespace vz;

namespace {

using Bytes = std::vector<std::uint8_t>;
using Rgb = std::array<int, 3>;

// Each triple is stored in blue, green, red byte order, the reverse of how it is written.
TPicture Pixels24(const std::vector<Rgb>& colours) {
    TPicture p;
    p.SetSize(TPixelFormat::Bit24, int(colours.size()), 1);
    for (std::size_t i = 0; i < colours.size(); ++i) {
        p.Data[3 * i] = std::uint8_t(colours[i][2]);
        p.Data[3 * i + 1] = std::uint8_t(colours[i][1]);
        p.Data[3 * i + 2] = std::uint8_t(colours[i][0]);
    }
    return p;
}

Rgb RgbAt(const TPicture& p, int x) {
    const std::uint8_t* s = p.ScanLine(0) + 3 * x;
    return {s[2], s[1], s[0]};
}

} // namespace

// The colour values of the format description, encoded and decoded in each model.
TEST(AdaPixelStream, ColourValuesOfEachModel) {
    struct Case {
        Rgb colour;
        std::uint32_t model;
        Bytes encoded;
        Rgb decoded;
    };
    // RGB writes blue, green, red (red gives 0, 0, 255) and CMY writes 255 minus each of those.
    // CMYK sets K = 255 - max and each channel to max minus R, G, B: for (200, 100, 50) the max is
    // 200, giving 0, 100, 150 and K 55. Grey is the integer mean, (10+20+31)/3 = 20. YUV and YCbCr
    // lose a step or two through rounding (red comes back as 253 and 254).
    const Case cases[] = {
        {{255, 0, 0}, kAdaYUV, {76, 84, 255}, {253, 0, 0}},
        {{255, 0, 0}, kAdaYCbCr, {76, 85, 255}, {254, 0, 0}},
        {{255, 0, 0}, kAdaCMYK, {0, 255, 255, 0}, {255, 0, 0}},
        {{255, 0, 0}, kAdaCMY, {255, 255, 0}, {255, 0, 0}},
        {{255, 0, 0}, kAdaRGB, {0, 0, 255}, {255, 0, 0}},
        {{200, 100, 50}, kAdaYUV, {124, 86, 182}, {199, 99, 50}},
        {{200, 100, 50}, kAdaYCbCr, {124, 86, 182}, {200, 100, 50}},
        {{200, 100, 50}, kAdaCMYK, {0, 100, 150, 55}, {200, 100, 50}},
        {{128, 128, 128}, kAdaYUV, {128, 128, 128}, {128, 128, 128}},
        {{128, 128, 128}, kAdaYCbCr, {128, 128, 128}, {128, 128, 128}},
        {{128, 128, 128}, kAdaCMYK, {0, 0, 0, 127}, {128, 128, 128}},
        {{10, 20, 31}, kAdaGrayScale, {20}, {20, 20, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << c.model << " colour " << c.colour[0] << ","
                                        << c.colour[1] << "," << c.colour[2]);
        const Bytes stream = EncodePixelStream(Pixels24({c.colour}), c.model);
        EXPECT_EQ(stream, c.encoded);
        EXPECT_EQ(RgbAt(DecodePixelStream(stream, c.model, 1, 1), 0), c.decoded);
    }
}

// Takes each model value from kAdaGrayScale to kAdaYUV; the extremes must come back exactly even
// through the models that round.
TEST(AdaPixelStream, WhiteAndBlackSurviveEveryModel) {
    const TPicture picture = Pixels24({{255, 255, 255}, {0, 0, 0}});
    for (std::uint32_t model = kAdaGrayScale; model <= kAdaYUV; ++model) {
        SCOPED_TRACE(model);
        const Bytes stream = EncodePixelStream(picture, model);
        const TPicture back = DecodePixelStream(stream, model, 2, 1);
        EXPECT_EQ(RgbAt(back, 0), (Rgb{255, 255, 255}));
        EXPECT_EQ(RgbAt(back, 1), (Rgb{0, 0, 0}));
    }
}

// Only the first three bytes of a 32-bit pixel are read and the alpha byte 7 is ignored; CMY gives
// 255 - 50, 255 - 100, 255 - 200.
TEST(AdaPixelStream, ThirtyTwoBitSourceReadsItsFirstThreeBytes) {
    TPicture p;
    p.SetSize(TPixelFormat::Bit32, 1, 1);
    p.Data = {50, 100, 200, 7}; // blue, green, red, alpha
    EXPECT_EQ(EncodePixelStream(p, kAdaRGB), (Bytes{50, 100, 200}));
    EXPECT_EQ(EncodePixelStream(p, kAdaCMY), (Bytes{205, 155, 55}));
}

// A paletted stream is 768 bytes of palette (256 entries of blue, green, red, with unused entries
// zero) followed by one index byte per pixel.
TEST(AdaPixelStream, PalettedStreamIsPaletteThenIndices) {
    TPicture indexed;
    indexed.SetSize(TPixelFormat::Bit8, 3, 1);
    indexed.Palette = {Color32(10, 20, 30), Color32(200, 150, 100)};
    indexed.Data = {1, 0, 1};
    const Bytes stream = EncodePixelStream(indexed, kAdaPaletted);
    ASSERT_EQ(stream.size(), 768u + 3u);
    EXPECT_EQ(Bytes(stream.begin(), stream.begin() + 6), (Bytes{30, 20, 10, 100, 150, 200}));
    EXPECT_TRUE(
        std::all_of(stream.begin() + 6, stream.begin() + 768, [](auto v) { return v == 0; }));
    EXPECT_EQ(Bytes(stream.begin() + 768, stream.end()), (Bytes{1, 0, 1}));
    const TPicture back = DecodePixelStream(stream, kAdaPaletted, 3, 1);
    EXPECT_EQ(RgbAt(back, 0), (Rgb{200, 150, 100}));
    EXPECT_EQ(RgbAt(back, 1), (Rgb{10, 20, 30}));
}

// Widening to 16 bits writes each byte as a little-endian value << 8 (3 becomes 0, 3). Widening to
// 32 bits writes value << 16 (0, 0, 3, 0). Width 8 leaves the data as it is. NarrowChannels takes
// the wide data, its bit width and the number of values to return.
TEST(AdaPixelStream, WideChannelLayouts) {
    const TPicture picture = Pixels24({{1, 2, 3}, {250, 251, 252}});
    const Bytes rgb = EncodePixelStream(picture, kAdaRGB);
    EXPECT_EQ(WidenChannels(rgb, 16), (Bytes{0, 3, 0, 2, 0, 1, 0, 252, 0, 251, 0, 250}));
    const Bytes wide32 = WidenChannels(rgb, 32);
    EXPECT_EQ(wide32, (Bytes{0, 0, 3,   0, 0, 0, 2,   0, 0, 0, 1,   0,
                             0, 0, 252, 0, 0, 0, 251, 0, 0, 0, 250, 0}));
    EXPECT_EQ(WidenChannels(rgb, 8), rgb);
    EXPECT_EQ(NarrowChannels(WidenChannels(rgb, 16), 16, 6), rgb);
    EXPECT_EQ(NarrowChannels(wide32, 32, 6), rgb);

    // Narrowing takes bits 8..15 / 16..23 whatever the other bytes hold.
    EXPECT_EQ(NarrowChannels(Bytes{0xAA, 7, 0xBB, 9}, 16, 2), (Bytes{7, 9}));
    EXPECT_EQ(NarrowChannels(Bytes{0xAA, 0xBB, 7, 0xCC}, 32, 1), (Bytes{7}));
}

// Only exactly one missing value is filled in, by repeating the last byte; with two missing, only
// the 4 complete values come back.
TEST(AdaPixelStream, OneMissingWideValueRepeatsTheLastByte) {
    const Bytes oneShort{0, 10, 0, 20, 0, 30, 0, 40, 0, 50}; // 5 of 6 values
    EXPECT_EQ(NarrowChannels(oneShort, 16, 6), (Bytes{10, 20, 30, 40, 50, 50}));
    const Bytes twoShort{0, 10, 0, 20, 0, 30, 0, 40};
    EXPECT_EQ(NarrowChannels(twoShort, 16, 6).size(), 4u);
    EXPECT_TRUE(NarrowChannels(Bytes{}, 16, 1).empty());
}

// RGB 2x1 needs 6 bytes and CMYK 2x1 needs 8, so each case is one byte short. Paletted 2x2 needs
// 768 + 4 bytes, and 100 bytes cannot even hold the palette. Each side may be at most 30000, but
// 30000 x 30000 is still too large. ADD_FAILURE runs only when the decode did not throw.
TEST(AdaPixelStream, ShortOrUnknownStreamsAreRefused) {
    struct Case {
        Bytes stream;
        std::uint32_t model;
        int width;
        int height;
        std::string message;
    };
    const std::string tooShort = "Corrupt ADA image: pixel data too short";
    const Case cases[] = {
        {Bytes(5), kAdaRGB, 2, 1, tooShort},
        {Bytes(7), kAdaCMYK, 2, 1, tooShort},
        {Bytes(768 + 3), kAdaPaletted, 2, 2, tooShort},
        {Bytes(100), kAdaPaletted, 1, 1, tooShort},
        {Bytes(3), 0, 1, 1, "Corrupt ADA image: unknown color model 0"},
        {Bytes(3), 8, 1, 1, "Corrupt ADA image: unknown color model 8"},
        {Bytes(3), kAdaRGB, 0, 1, "Invalid image size"},
        {Bytes(3), kAdaRGB, 30001, 1, "Image too large"},
        {Bytes(3), kAdaRGB, 30000, 30000, "Image too large"},
    };
    for (const Case& c : cases) {
        try {
            DecodePixelStream(c.stream, c.model, c.width, c.height);
            ADD_FAILURE() << c.message;
        } catch (const EImageError& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
    EXPECT_THROW(EncodePixelStream(Pixels24({{1, 2, 3}}), 0), EImageError);
}
