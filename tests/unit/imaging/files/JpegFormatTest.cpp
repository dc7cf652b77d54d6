/*
 * Tests the JPEG reader and writer from several sides: EncodeJpeg and DecodeJpeg round trips at
 * chosen qualities, the frame type, alpha removal, greyscale and CMYK decoding with ICC profiles,
 * the option writer's save and preview paths, error texts for bad input and the check that the
 * data can justify the claimed size. It also tests DecodeJpegInto, which fills a 32-bit bitmap
 * directly and can turn it while decoding, against libjpeg's own samples and against the picture
 * path. Helper functions build gradient pictures, scan for markers, patch the frame header's size
 * and rebuild libjpeg's output as a bitmap. Each test makes its own data and temporary folders, so
 * no state passes between tests.
 */
#include "imaging/files/JpegFormat.h"

#include "imaging/core/ImageError.h"
#include "imaging/effects/Orientation.h"
#include "imaging/files/FormatDispatcher.h"
#include "imaging/files/OptionWriters.h"
#include "imaging/files/SaveOptionRules.h"
#include "support/IccProfiles.h"
#include "support/JpegMaker.h"
#include "unit/imaging/files/RegistryTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace vz {
namespace {

using test::TByteVector;

// A smooth picture, which JPEG keeps nearly intact at high quality.
TPicture Gradient(int width, int height) {
    // Red ramps along x and green along y from 0 to 255, with blue fixed at 200; for width 64, x =
    // 32 gives 32 * 255 / 63 = 129. Width and height must each be at least 2, because the ramps
    // divide by width - 1 and height - 1.
    TPicture picture;
    picture.SetSize(TPixelFormat::Bit24, width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = picture.ScanLine(y) + 3 * x;
            p[0] = std::uint8_t(x * 255 / (width - 1));
            p[1] = std::uint8_t(y * 255 / (height - 1));
            p[2] = std::uint8_t(200);
        }
    return picture;
}

// JPEG puts a zero after any 0xFF inside coded data, so a 0xFF byte followed by the given nonzero
// code can only be a real marker.
bool HasMarker(const TByteVector& bytes, std::uint8_t marker) {
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == marker) return true;
    return false;
}

// Quality 100 must stay within 6 levels of the source in every channel, while quality 5 must give
// a smaller file that drifts further than that.
TEST(JpegFormat, EncodesWithQualityAndDecodesBackTo24Bit) {
    const TPicture source = Gradient(64, 48);
    const TByteVector fine = EncodeJpeg(source, 100, false);
    const TByteVector coarse = EncodeJpeg(source, 5, false);
    EXPECT_LT(coarse.size(), fine.size());
    const TPicture decoded = DecodeJpeg(fine);
    EXPECT_EQ(decoded.PixelFormat, TPixelFormat::Bit24);
    EXPECT_LE(test::Compare(decoded, source, test::TChannels::All).Max, 6);
    EXPECT_GT(test::Compare(DecodeJpeg(coarse), source, test::TChannels::All).Max, 6);
}

TEST(JpegFormat, ProgressiveFlagChoosesTheFrameType) {
    const TPicture source = Gradient(32, 32);
    // Under the JPEG standard, 0xC0 starts a baseline frame (SOF0) and 0xC2 starts a progressive
    // one (SOF2). Without the flag, only the baseline marker may appear.
    EXPECT_TRUE(HasMarker(EncodeJpeg(source, 90, false), 0xC0));
    EXPECT_FALSE(HasMarker(EncodeJpeg(source, 90, false), 0xC2));
    const TByteVector progressive = EncodeJpeg(source, 90, true);
    EXPECT_TRUE(HasMarker(progressive, 0xC2));
    // The progressive encode at quality 90 is allowed more drift than the quality-100 file in the
    // first test.
    EXPECT_LE(test::Compare(DecodeJpeg(progressive), source, test::TChannels::All).Max, 12);
}

// The same pixels are built twice, as a 32-bit picture and as a TBitmap32, with an alpha that
// varies from pixel to pixel. Identical encoded bytes show that neither the source type nor the
// alpha affects the output.
TEST(JpegFormat, AlphaIsDroppedWhetherPictureOrBitmap) {
    TPicture rgba;
    rgba.SetSize(TPixelFormat::Bit32, 16, 16);
    TBitmap32 bitmap(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const TColor32 c = Color32(x * 16, y * 16, 99, (x * y) & 0xFF);
            bitmap.SetPixel(x, y, c);
            std::uint8_t* p = rgba.ScanLine(y) + 4 * x;
            // The picture stores each pixel in blue, green, red, alpha byte order, which matches
            // the colour taken from the bitmap.
            p[0] = std::uint8_t(BlueOf(c)), p[1] = std::uint8_t(GreenOf(c)),
            p[2] = std::uint8_t(RedOf(c)), p[3] = std::uint8_t(AlphaOf(c));
        }
    const TByteVector fromPicture = EncodeJpeg(rgba, 90, false);
    EXPECT_EQ(fromPicture, EncodeJpeg(bitmap, 90, false));
    // The reference is the same picture with every alpha byte set to 255, because the decoded JPEG
    // has no alpha to compare.
    TPicture opaque = rgba;
    NormalizeTo24Or32(opaque);
    // Alpha is the fourth byte of each 4-byte pixel, so the loop starts at index 3 and steps by 4.
    for (std::size_t i = 3; i < opaque.Data.size(); i += 4)
        opaque.Data[i] = 255;
    EXPECT_LE(test::Compare(DecodeJpeg(fromPicture), opaque, test::TChannels::All).Max, 20);
}

TEST(JpegFormat, GreyscaleFilesLoadAs8BitPalette) {
    const TByteVector bytes = test::TJpegMaker()
                                  .Size(40, 30)
                                  .Colours(test::TJpegColours::Grey)
                                  .Quality(100)
                                  .Sample([](int x, int, int) { return std::uint8_t(x * 6); })
                                  .Make();
    const TPicture grey = DecodeJpeg(bytes);
    EXPECT_EQ(grey.PixelFormat, TPixelFormat::Bit8);
    ASSERT_EQ(grey.Palette.size(), 256u);
    // The greyscale palette maps index i to opaque grey i, so entry 77 (0x4D) is 0xFF4D4D4D.
    EXPECT_EQ(grey.Palette[77], 0xFF4D4D4Du);
    // The sample is x * 6, so x = 10 was stored as 60; the tolerance of 2 allows for compression.
    EXPECT_NEAR(int(grey.ScanLine(5)[10]), 60, 2);

    test::TTempFolder folder;
    test::WriteBytes(folder / "grey.jfif", bytes);
    TFormatDispatcher images;
    // Through the dispatcher, the depth label still reports the file's 8-bit palette, but the
    // loaded picture has been widened to 24 bit.
    ASSERT_TRUE(images.LoadImage(folder / "grey.jfif"));
    EXPECT_EQ(images.DepthLabel, "8 bit Pal Colors");
    EXPECT_EQ(images.Picture.PixelFormat, TPixelFormat::Bit24);
}

TEST(JpegFormat, AdobeCmykFilesLoadAsColour) {
    // Inverted inks as Adobe writes them: pure red is C=0 M=1 Y=1 K=0, stored as 255-x.
    const TPicture picture = DecodeJpeg(test::TJpegMaker()
                                            .Size(16, 16)
                                            .Colours(test::TJpegColours::Cmyk)
                                            .Quality(100)
                                            .Sample(test::SolidSample({255, 0, 0, 255}))
                                            .Make());
    // Decoding the inverted inks must give near-pure red, with each channel allowed 5 levels of
    // error.
    ASSERT_EQ(picture.PixelFormat, TPixelFormat::Bit24);
    const TColor32 c = PicturePixel(picture, 8, 8);
    EXPECT_GE(RedOf(c), 250u);
    EXPECT_LE(GreenOf(c), 5u);
    EXPECT_LE(BlueOf(c), 5u);
}

// A CMYK file's profile decides its colours; the pixels then are sRGB and the picture
// keeps no profile. A profile that is not a CMYK one leaves the plain ink formula.
TEST(JpegFormat, CmykFilesAreReadThroughTheirProfile) {
    // Slow ramps, so that the file's own compression changes little.
    const auto ramps = [](int x, int y, int component) {
        // Cyan ramps along x, magenta along y, yellow along x + y, and black stays at 40. The
        // return inverts them as Adobe files store them; at x = 3, y = 2 the stored samples are
        // 207, 223, 215 and 215.
        const int levels[] = {x * 16, y * 16, (x + y) * 8, 40 + component * 0};
        return std::uint8_t(255 - levels[component]);
    };
    const test::TJpegMaker plain = test::TJpegMaker()
                                       .Size(16, 16)
                                       .Colours(test::TJpegColours::Cmyk)
                                       .Quality(100)
                                       .Sample(ramps);
    // The decode of the untagged file is the plain-ink-formula reference that every profile case
    // is compared with.
    TBitmap32 formula;
    DecodeJpegInto(plain.Make(), formula);
    // Each case supplies a profile, whether the decoded picture should keep that profile, and
    // whether red and blue come out swapped relative to the formula.
    for (const test::TCmykProfileCase& c : test::CmykProfileCases()) {
        SCOPED_TRACE(c.Name);
        // The copy gives every case a maker without a profile, so tags never accumulate from
        // earlier cases.
        test::TJpegMaker tagged = plain;
        const TByteVector bytes = tagged.IccProfile(c.Profile).Make();
        TBitmap32 bitmap;
        const TPicture described = DecodeJpegInto(bytes, bitmap);
        const TPicture picture = DecodeJpeg(bytes);
        EXPECT_EQ(described.IccProfile.empty(), !c.KeepsProfile);
        EXPECT_EQ(picture.IccProfile.empty(), !c.KeepsProfile);
        // Both the bitmap path and the picture path are checked against the formula decode, using
        // the case's swap flag.
        test::ExpectInkColours(bitmap, formula, c.SwapsRedAndBlue);
        test::ExpectInkColours(PictureToBitmap32(picture), formula, c.SwapsRedAndBlue);
    }
}

TEST(JpegFormat, OptionWriterWritesTheFileOrPreviewsInPlace) {
    test::TTempFolder folder;
    TSaveOptions options = DefaultSaveOptions();
    options.JpegQuality = 40;
    options.JpegProgressive = true;
    TPicture picture = Gradient(24, 24);
    const TPicture original = picture;
    // The written file must equal a direct EncodeJpeg with the same quality and progressive
    // setting.
    WriteJpegWithOptions(folder / "a.jpg", picture, options);
    EXPECT_EQ(test::PixelsOf(picture), test::PixelsOf(original)); // writing leaves it alone
    const TByteVector written = test::ReadBytes(folder / "a.jpg");
    EXPECT_EQ(written, EncodeJpeg(original, 40, true));

    // In preview mode no file appears. Instead, the picture itself is replaced by the decode of
    // what would have been written, which with unchanged options equals the file a.jpg.
    options.Preview = true;
    WriteJpegWithOptions(folder / "b.jpg", picture, options);
    EXPECT_FALSE(std::filesystem::exists(folder / "b.jpg"));
    EXPECT_EQ(test::PixelsOf(picture), test::PixelsOf(DecodeJpeg(written)));
}

// A valid JPEG whose frame header claims another size.
TByteVector WithFrameSize(TByteVector bytes, unsigned width, unsigned height) {
    // In a baseline frame header, two length bytes and one precision byte follow the marker, then
    // height and width as big-endian 16-bit values at offsets 5 to 8. The loop bound keeps offset
    // 8 inside the buffer. For example, 20000 is written as 0x4E, 0x20.
    for (std::size_t i = 0; i + 9 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
            bytes[i + 5] = std::uint8_t(height >> 8), bytes[i + 6] = std::uint8_t(height);
            bytes[i + 7] = std::uint8_t(width >> 8), bytes[i + 8] = std::uint8_t(width);
            return bytes;
        }
    // Only the first baseline frame header is patched; a file without one fails the calling test.
    ADD_FAILURE() << "no frame header";
    return bytes;
}

TEST(JpegFormat, BadFilesRaiseErrorsNamingTheProblem) {
    const TByteVector good = EncodeJpeg(Gradient(64, 64), 90, false);
    // The first half of the file keeps its headers but loses the rest of its coded data.
    TByteVector truncated(good.begin(), good.begin() + long(good.size() / 2));
    TByteVector corrupt = good;
    // This overwrites bytes 2 to 39, which follow the start-of-image marker, so the segments after
    // that marker are destroyed.
    std::fill(corrupt.begin() + 2, corrupt.begin() + 40, 0x00);
    const TByteVector png = {0x89, 'P', 'N', 'G', 13, 10, 26, 10};
    const struct {
        const char* Name;
        TByteVector Bytes;
        const char* Message;
    } cases[] = {
        {"zero bytes", {}, "Invalid JPEG file: the file is empty"},
        {"a PNG named .jpg", png, "Invalid JPEG file: missing start-of-image marker"},
        {"cut in half", truncated, "Invalid JPEG file: Premature end of JPEG file"},
        {"header overwritten", corrupt, "Invalid JPEG file: "},
        {"only the start marker", {0xFF, 0xD8}, "Invalid JPEG file: "},
        {"side above the limit", WithFrameSize(good, 40000, 10), "Image too large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            DecodeJpeg(c.Bytes);
            ADD_FAILURE() << "no error";
        } catch (const EImageError& e) {
            // rfind with start position 0 can only match at the beginning, so each message is a
            // required prefix. A bare "Invalid JPEG file: " therefore accepts any detail after it.
            EXPECT_EQ(std::string(e.what()).rfind(c.Message, 0), 0u) << e.what();
        }
    }
}

TEST(JpegFormat, AbsurdSizesAreRefusedBeforeAllocating) {
    // 20000 x 20000 would need 1.2 GB of pixels (and more for progressive data).
    const TByteVector small = EncodeJpeg(Gradient(16, 16), 90, false);
    // The 16 x 16 file's few bytes cannot justify 20000 x 20000 pixels, so the data-size check
    // must refuse the file by name.
    const TByteVector claimsHuge = WithFrameSize(small, 20000, 20000);
    EXPECT_EQ(test::RejectionWithinMemory([&] { DecodeJpeg(claimsHuge); }),
              "Invalid JPEG file: the data is too short for a 20000 x 20000 image");
}

// One check serves the reader and the thumbnail maker: a byte of Huffman-coded data
// stands for at most 512 pixels, of arithmetic-coded data for 32768.
TEST(JpegFormat, TheFileSizeMustJustifyThePictureSize) {
    // At 512 pixels per Huffman byte, 2 bytes justify at most 1024 pixels: 512 x 2 passes and 513
    // x 2 fails. At 32768 per arithmetic byte, 2 bytes cover 65536 pixels: 16384 x 4 passes and
    // 16385 x 4 fails. A 30001-pixel side is refused as too large even with ample data, and a zero
    // side is refused as an invalid size.
    const struct {
        std::uint32_t Width, Height;
        bool Arithmetic;
        std::size_t Bytes;
        std::string Error; // empty: accepted
    } cases[] = {
        {512, 2, false, 2, ""},
        {513, 2, false, 2, "Invalid JPEG file: the data is too short for a 513 x 2 image"},
        {16384, 4, true, 2, ""},
        {16385, 4, true, 2, "Invalid JPEG file: the data is too short for a 16385 x 4 image"},
        {30001, 1, false, 1u << 20, "Image too large"},
        {0, 10, false, 100, "Invalid image size"},
    };
    for (const auto& c : cases) {
        try {
            CheckJpegJustified(c.Width, c.Height, c.Arithmetic, c.Bytes);
            // Reaching this line means the check accepted the size, so only cases whose expected
            // error is empty may get here.
            EXPECT_EQ(c.Error, "") << c.Width << " x " << c.Height;
        } catch (const EImageError& e) {
            // Here the whole message must match exactly, unlike the prefix test for decoding
            // errors.
            EXPECT_EQ(std::string(e.what()), c.Error) << c.Width << " x " << c.Height;
        }
    }
}

// What the document's bitmap is when the picture path reads the file.
TBitmap32 BitmapThroughPicture(const TByteVector& bytes) {
    TPicture picture = DecodeJpeg(bytes);
    NormalizeTo24Or32(picture);
    return PictureToBitmap32(picture);
}

// A sample that differs in every component from pixel to pixel.
std::uint8_t Colourful(int x, int y, int component) {
    // The 85-step offset separates the three components, and the casts wrap values mod 256. For
    // example, x = 1, y = 2, component 0 gives 7 + 26 + 0 + 2 = 35.
    return std::uint8_t(x * 7 + y * 13 + component * 85 + (x * y) % 5);
}

// libjpeg's own decode of the file as 0xAARRGGBB: RGB samples as they are, grey
// samples in all three channels, Adobe CMYK (inverted inks) times black.
TBitmap32 LibjpegBitmap(const TByteVector& bytes, int width, int height, int components) {
    // The samples are interleaved row by row, with components values per pixel.
    const TByteVector samples = test::DecodeJpegSamples(bytes);
    EXPECT_EQ(samples.size(), std::size_t(width) * height * components);
    TBitmap32 bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* s = samples.data() + (std::size_t(y) * width + x) * components;
            if (components == 1) {
                bitmap.SetPixel(x, y, Color32(s[0], s[0], s[0]));
            } else if (components == 3) {
                bitmap.SetPixel(x, y, Color32(s[0], s[1], s[2]));
            } else {
                // Adobe CMYK stores inverted inks, so each stored value times black over 255 gives
                // the channel, rounded to nearest. For example, s = 200 and k = 128 give (25600 +
                // 127) / 255 = 100.
                const unsigned k = s[3];
                bitmap.SetPixel(x, y,
                                Color32((s[0] * k + 127) / 255, (s[1] * k + 127) / 255,
                                        (s[2] * k + 127) / 255));
            }
        }
    return bitmap;
}

TEST(JpegFormat, DecodingIntoTheBitmapGivesLibjpegsPixelsOpaque) {
    const struct {
        test::TJpegColours Colours;
        int Width, Height;
        TPixelFormat Format;
    } cases[] = {
        {test::TJpegColours::Rgb, 37, 21, TPixelFormat::Bit24},
        {test::TJpegColours::Rgb, 1, 1, TPixelFormat::Bit24},
        {test::TJpegColours::Rgb, 300, 40, TPixelFormat::Bit24}, // rows in several batches
        {test::TJpegColours::Grey, 37, 21, TPixelFormat::Bit8},
        {test::TJpegColours::Cmyk, 37, 21, TPixelFormat::Bit24},
    };
    for (const auto& c : cases) {
        // The colour kind's enum value is used as the component count.
        const int components = int(c.Colours);
        SCOPED_TRACE(std::to_string(components) + " components, " + std::to_string(c.Width) +
                     " x " + std::to_string(c.Height));
        const TByteVector bytes = test::TJpegMaker()
                                      .Size(c.Width, c.Height)
                                      .Colours(c.Colours)
                                      .Quality(90)
                                      .Sample(Colourful)
                                      .IccProfile(test::AdobeRgbProfile())
                                      .Make();
        // The 3 x 3 fill would show through if any old size or pixel survived the decode.
        TBitmap32 bitmap(3, 3, 0x12345678); // replaced whole
        const TPicture described = DecodeJpegInto(bytes, bitmap);
        ASSERT_EQ(bitmap.Width(), c.Width);
        ASSERT_EQ(bitmap.Height(), c.Height);
        // The bitmap must equal libjpeg's raw samples even though the file carries an Adobe RGB
        // profile. It must also match the bitmap that the picture path produces.
        EXPECT_EQ(bitmap, LibjpegBitmap(bytes, c.Width, c.Height, components));
        EXPECT_EQ(bitmap, BitmapThroughPicture(bytes));

        // The returned description must carry the format, size, palette and profile of a full
        // decode, but no pixel data.
        const TPicture full = DecodeJpeg(bytes);
        EXPECT_EQ(described.PixelFormat, c.Format);
        EXPECT_EQ(described.Width, c.Width);
        EXPECT_EQ(described.Height, c.Height);
        EXPECT_EQ(described.Palette, full.Palette);
        EXPECT_FALSE(described.IccProfile.empty());
        EXPECT_EQ(described.IccProfile, full.IccProfile);
        EXPECT_TRUE(described.Data.empty());
    }
}

// Turning while decoding must give exactly what decoding and then turning gives, for
// every orientation, with bands cut short at the bottom and every colour kind.
TEST(JpegFormat, DecodingUprightGivesTheTurnedPixels) {
    const struct {
        test::TJpegColours Colours;
        int Width, Height;
    } cases[] = {
        {test::TJpegColours::Rgb, 37, 21},  {test::TJpegColours::Rgb, 300, 40},
        {test::TJpegColours::Rgb, 303, 48}, // whole bands, columns left over by fours
        {test::TJpegColours::Rgb, 1, 1},    {test::TJpegColours::Grey, 19, 35},
        {test::TJpegColours::Cmyk, 37, 21},
    };
    for (const auto& c : cases) {
        const TByteVector bytes = test::TJpegMaker()
                                      .Size(c.Width, c.Height)
                                      .Colours(c.Colours)
                                      .Quality(90)
                                      .Sample(Colourful)
                                      .Make();
        // The upright-free decode is the source for every orientation's expected result.
        TBitmap32 stored;
        DecodeJpegInto(bytes, stored);
        // Orientations 1 to 8 are each compared against decoding first and turning afterwards with
        // OrientBitmap.
        for (int orientation = 1; orientation <= 8; ++orientation) {
            SCOPED_TRACE(std::to_string(int(c.Colours)) + " components, " +
                         std::to_string(c.Width) + " x " + std::to_string(c.Height) +
                         ", orientation " + std::to_string(orientation));
            TBitmap32 expected = stored;
            OrientBitmap(expected, orientation);
            // A 2 x 2 prefilled bitmap checks that the turned decode replaces the old size and
            // pixels.
            TBitmap32 turned(2, 2, 0x12345678);
            const TPicture described = DecodeJpegInto(bytes, turned, orientation);
            EXPECT_EQ(turned, expected);
            // Even when the bitmap is turned, the description keeps the stored width.
            EXPECT_EQ(described.Width, c.Width); // the stored rows
        }
    }
    const TByteVector good = EncodeJpeg(Gradient(64, 64), 90, false);
    const TByteVector truncated(good.begin(), good.begin() + long(good.size() / 2));
    TBitmap32 bitmap;
    // A truncated file must still raise when it is turned while decoding.
    EXPECT_THROW(DecodeJpegInto(truncated, bitmap, 6), EImageError);
}

TEST(JpegFormat, DecodingIntoTheBitmapRefusesBadFilesLikeThePicturePath) {
    const TByteVector good = EncodeJpeg(Gradient(64, 64), 90, false);
    const TByteVector truncated(good.begin(), good.begin() + long(good.size() / 2));
    // The inputs are an empty file, a half file and a side above the limit. Both paths must raise,
    // and with the same text.
    for (const TByteVector& bytes : {TByteVector{}, truncated, WithFrameSize(good, 40000, 10)}) {
        SCOPED_TRACE(bytes.size());
        std::string viaPicture, viaBitmap;
        try {
            DecodeJpeg(bytes);
        } catch (const EImageError& e) {
            viaPicture = e.what();
        }
        TBitmap32 bitmap;
        try {
            DecodeJpegInto(bytes, bitmap);
        } catch (const EImageError& e) {
            viaBitmap = e.what();
        }
        EXPECT_FALSE(viaBitmap.empty());
        EXPECT_EQ(viaBitmap, viaPicture);
    }
    const TByteVector small = EncodeJpeg(Gradient(16, 16), 90, false);
    const TByteVector claimsHuge = WithFrameSize(small, 20000, 20000);
    // The bitmap path must refuse the oversized claim with the same data-size message as the
    // picture path.
    EXPECT_EQ(test::RejectionWithinMemory([&] {
                  TBitmap32 bitmap;
                  DecodeJpegInto(claimsHuge, bitmap);
              }),
              "Invalid JPEG file: the data is too short for a 20000 x 20000 image");
}

} // namespace
} // namespace vz
