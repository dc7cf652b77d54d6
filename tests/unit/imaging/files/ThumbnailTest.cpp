/*
 * Checks the thumbnail path: the box-fitting size rules, the scaled JPEG decoder that picks a
 * libjpeg reduction before any stretching, and MakeThumbnail, which reads a file by its extension
 * and returns a fitted bitmap with its source size and colour profile. Helpers build JPEGs in
 * memory, either with EncodeJpeg or with the libjpeg maker. Some tests then rewrite the frame
 * header so the file claims a size its data cannot back. Error tests expect EImageError with a
 * given message part, and the damage tests use fixed seeds so every run corrupts the same bytes.
 */
#include "imaging/files/Thumbnail.h"

#include "imaging/core/ImageError.h"
#include "imaging/files/FormatDispatcher.h"
#include "imaging/files/JpegFormat.h"
#include "imaging/files/JpegThumbnail.h"
#include "imaging/files/UnsupportedFormatError.h"
#include "support/IccProfiles.h"
#include "support/JpegMaker.h"
#include "unit/imaging/files/RegistryTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace vz {
namespace {

using test::TByteVector;
using test::TTempFolder;
using test::TwoHalves;

TBitmap32 Solid(int w, int h, TColor32 c) {
    return TBitmap32(w, h, c);
}

// Per-channel closeness for lossy decodes. Red, green and blue may each differ by up to tolerance,
// but alpha must match exactly, so a translucent pixel cannot pass as opaque.
bool Near(TColor32 a, TColor32 b, int tolerance) {
    return std::abs(int(RedOf(a)) - int(RedOf(b))) <= tolerance &&
           std::abs(int(GreenOf(a)) - int(GreenOf(b))) <= tolerance &&
           std::abs(int(BlueOf(a)) - int(BlueOf(b))) <= tolerance && AlphaOf(a) == AlphaOf(b);
}

// A greyscale or CMYK JPEG of one colour, written with libjpeg directly (the
// program's writer only writes colour files).
TByteVector OtherSpaceJpeg(test::TJpegColours colours, std::vector<std::uint8_t> pixel) {
    return test::TJpegMaker()
        .Size(64, 48)
        .Colours(colours)
        .Quality(95)
        .Sample(test::SolidSample(std::move(pixel)))
        .Make();
}

// Sets the size in the first frame header (SOF0 or SOF2) of a JPEG.
void ClaimSize(TByteVector& jpeg, int width, int height) {
    // A frame header is FF Cx, a two-byte length, a one-byte precision, then height and width as
    // big-endian 16-bit values, hence offsets 5 to 8. The bound keeps i + 8 inside the buffer.
    // Only the first matching marker is changed.
    for (std::size_t i = 0; i + 8 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
            jpeg[i + 5] = std::uint8_t(height >> 8), jpeg[i + 6] = std::uint8_t(height);
            jpeg[i + 7] = std::uint8_t(width >> 8), jpeg[i + 8] = std::uint8_t(width);
            return;
        }
    // Reached only when no SOF0 or SOF2 marker is found; FAIL() requires this function to return
    // void.
    FAIL() << "no frame header";
}

TEST(ThumbnailSize, LongerSideBecomesTheBoxAndTheOtherRoundsHalfToEven) {
    struct TCase {
        int W, H, BoxW, BoxH, ExpectW, ExpectH;
    };
    // Each case gives the source size, the box and the expected result. A zero side yields 0 x 0
    // rather than the one-pixel minimum.
    const TCase cases[] = {
        {4000, 3000, 130, 130, 130, 98}, // 97.5 rounds up to the even 98
        {3000, 4000, 130, 130, 98, 130},
        {260, 193, 130, 130, 130, 96},  // 96.5 rounds down to the even 96
        {100, 100, 130, 130, 130, 130}, // small pictures are stretched up
        {16, 8, 130, 130, 130, 65},
        {5000, 1, 130, 130, 130, 1}, // never below one pixel
        {1, 5000, 25, 25, 1, 25},
        {400, 400, 200, 100, 100, 100}, // a non-square box: the picture fits inside
        {800, 200, 200, 100, 200, 50},
        {0, 10, 130, 130, 0, 0},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ThumbnailSizeOf(c.W, c.H, c.BoxW, c.BoxH), (TThumbnailSize{c.ExpectW, c.ExpectH}))
            << c.W << "x" << c.H << " in " << c.BoxW << "x" << c.BoxH;
    // FitDownSizeOf never enlarges: 100 x 50 already fits 300 x 300 and stays as it is, while 600
    // x 300 halves to 300 x 150.
    EXPECT_EQ(FitDownSizeOf(100, 50, 300, 300), (TThumbnailSize{100, 50}));
    EXPECT_EQ(FitDownSizeOf(600, 300, 300, 300), (TThumbnailSize{300, 150}));
}

TEST(JpegThumbnail, DecodesAtTheSmallestScaleThatStillCoversTheThumbnail) {
    struct TCase {
        int W, H, Box, Denominator;
    };
    // The expected denominator is the largest of 8, 4, 2 and 1 whose scaled image still reaches
    // the thumbnail size. For 2400 x 1800, 1/8 gives 300 x 225, which is at least the 130 x 98
    // target.
    const TCase cases[] = {
        {2400, 1800, 130, 8}, // 300 x 225 covers 130 x 98
        {1600, 1200, 250, 4}, // 1/8 gives 200 x 150, too small for 250 x 188
        {400, 300, 130, 2},   // 1/4 gives 100 x 75
        {200, 150, 130, 1},   // 1/2 gives 100 x 75
        {100, 80, 130, 1},    // smaller than the box: full size
    };
    for (const TCase& c : cases) {
        const TByteVector jpeg = EncodeJpeg(TwoHalves(c.W, c.H, 0xFFFF0000, 0xFF0000FF), 90, false);
        const TScaledJpeg scaled = DecodeJpegScaled(jpeg, c.Box, c.Box);
        EXPECT_EQ(scaled.ScaleDenominator, c.Denominator) << c.W << "x" << c.H;
        EXPECT_EQ(scaled.SourceWidth, c.W);
        EXPECT_EQ(scaled.SourceHeight, c.H);
        // Scaled sizes are the ceiling of the source side over the denominator, so an odd side
        // gains a pixel rather than losing one.
        EXPECT_EQ(scaled.Bitmap.Width(), (c.W + c.Denominator - 1) / c.Denominator);
        EXPECT_EQ(scaled.Bitmap.Height(), (c.H + c.Denominator - 1) / c.Denominator);
        const int w = scaled.Bitmap.Width(), h = scaled.Bitmap.Height();
        // Samples sit an eighth of the width in from each edge, away from the blurred seam between
        // the red and blue halves.
        EXPECT_TRUE(Near(scaled.Bitmap.Pixel(w / 8, h / 2), 0xFFFF0000, 12)) << c.W;
        EXPECT_TRUE(Near(scaled.Bitmap.Pixel(w - 1 - w / 8, h / 2), 0xFF0000FF, 12)) << c.W;
    }
}

TEST(JpegThumbnail, GreyAndCmykFilesGiveOpaqueColours) {
    const TScaledJpeg g =
        DecodeJpegScaled(OtherSpaceJpeg(test::TJpegColours::Grey, {100}), 130, 130);
    EXPECT_TRUE(Near(g.Bitmap.Pixel(10, 10), Color32(100, 100, 100), 2));
    // libjpeg marks CMYK files as Adobe's, whose ink values are stored inverted:
    // no cyan, full magenta and yellow, no black is red.
    const TScaledJpeg c =
        DecodeJpegScaled(OtherSpaceJpeg(test::TJpegColours::Cmyk, {255, 0, 0, 255}), 130, 130);
    EXPECT_TRUE(Near(c.Bitmap.Pixel(10, 10), Color32(255, 0, 0), 6));
}

TEST(JpegThumbnail, DamagedFilesRaiseClearErrors) {
    const TByteVector good = EncodeJpeg(Solid(320, 240, 0xFF336699), 90, false);
    struct TCase {
        const char* What;
        TByteVector Bytes;
        const char* MessagePart;
    };
    // Half a file keeps its headers but loses entropy data, so libjpeg's own message is expected.
    // The lying copy claims 30000 x 13000 over data sized for 320 x 240.
    TByteVector truncated(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2));
    TByteVector lying = good;
    ClaimSize(lying, 30000, 13000);
    const std::vector<TCase> cases = {
        {"empty", {}, "empty"},
        {"not a JPEG", {'G', 'I', 'F', '8', '9', 'a'}, "start-of-image"},
        {"truncated", truncated, "Invalid JPEG file"},
        {"lying size", lying, "too short"},
    };
    for (const TCase& c : cases) {
        try {
            DecodeJpegScaled(c.Bytes, 130, 130);
            // Reached only when decoding returns normally; any exception other than EImageError
            // escapes and fails the test.
            ADD_FAILURE() << c.What << ": no error";
        } catch (const EImageError& e) {
            EXPECT_NE(std::string(e.what()).find(c.MessagePart), std::string::npos)
                << c.What << ": " << e.what();
        }
    }
}

TEST(JpegThumbnail, RandomDamageGivesAnErrorOrAPictureNeverACrash) {
    const TByteVector good = EncodeJpeg(TwoHalves(480, 360, 0xFF204080, 0xFFC08020), 85, false);
    const TByteVector progressive =
        EncodeJpeg(TwoHalves(480, 360, 0xFF204080, 0xFFC08020), 85, true);
    std::uint32_t seed = 11;
    // A fixed 32-bit linear congruential generator, so every run damages the same bytes.
    const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    int errors = 0;
    for (int round = 0; round < 300; ++round) {
        // Odd rounds damage the baseline file and even rounds damage the progressive one.
        TByteVector damaged = round % 2 ? good : progressive;
        // The loop bound draws a new number each time it is tested, so a round changes at most six
        // bytes. Positions start at 2 so the start-of-image marker survives and the decoder gets
        // past its signature check.
        for (int i = 0; i < 1 + int(next() % 6); ++i)
            damaged[2 + next() % (damaged.size() - 2)] = std::uint8_t(next() >> 24);
        try {
            const TScaledJpeg scaled = DecodeJpegScaled(damaged, 130, 130);
            EXPECT_FALSE(scaled.Bitmap.Empty());
        } catch (const EImageError&) {
            ++errors;
        }
    }
    // Across 300 rounds at least one damaged file must be rejected, which shows that the damage
    // actually reaches the decoder.
    EXPECT_GT(errors, 0);
}

TEST(Thumbnail, JpegAndRegistryFilesGiveThumbnailsOfTheRightSizeAndColours) {
    TTempFolder folder;
    test::WriteBytes(folder / "wide.jpg",
                     EncodeJpeg(TwoHalves(1200, 900, 0xFFFF0000, 0xFF0000FF), 92, false));
    test::WriteBytes(folder / "tall.JPEG",
                     EncodeJpeg(TwoHalves(300, 600, 0xFF00FF00, 0xFFFFFF00), 92, false));
    // A translucent PNG written through the dispatcher covers the registry path beside the two
    // JPEGs. The upper-case .JPEG extension must still be read as JPEG.
    TFormatDispatcher png;
    TBitmap32 translucent = TwoHalves(50, 20, 0x80FF0000, 0x00000000);
    png.SetBitmap(translucent);
    ASSERT_TRUE(png.SaveImage(folder / "alpha.png"));

    // 1200 x 900 in 130 x 130 gives 130 x 97.5, which rounds to 98; row 49 is the middle.
    const TThumbnail wide = MakeThumbnail(folder / "wide.jpg", 130, 130);
    EXPECT_EQ(wide.Bitmap.Width(), 130);
    EXPECT_EQ(wide.Bitmap.Height(), 98);
    EXPECT_EQ(wide.SourceWidth, 1200);
    EXPECT_EQ(wide.SourceHeight, 900);
    EXPECT_TRUE(Near(wide.Bitmap.Pixel(10, 49), 0xFFFF0000, 12));
    EXPECT_TRUE(Near(wide.Bitmap.Pixel(119, 49), 0xFF0000FF, 12));

    // 300 x 600 in 100 x 100 puts the longer height at 100 and the width at 50.
    const TThumbnail tall = MakeThumbnail(folder / "tall.JPEG", 100, 100);
    EXPECT_EQ(tall.Bitmap.Width(), 50);
    EXPECT_EQ(tall.Bitmap.Height(), 100);

    // 50 x 20 is enlarged to 130 x 52. Alpha 0x80 in the left half must survive scaling, and the
    // right half must stay fully transparent.
    const TThumbnail alpha = MakeThumbnail(folder / "alpha.png", 130, 130);
    EXPECT_EQ(alpha.Bitmap.Width(), 130);
    EXPECT_EQ(alpha.Bitmap.Height(), 52);
    EXPECT_EQ(alpha.SourceWidth, 50);
    EXPECT_TRUE(Near(alpha.Bitmap.Pixel(20, 26), 0x80FF0000, 3));
    EXPECT_EQ(AlphaOf(alpha.Bitmap.Pixel(110, 26)), 0u);
}

TEST(Thumbnail, CarriesTheFilesColourProfileWithTheFilesColours) {
    TTempFolder folder;
    const std::vector<std::uint8_t> profile = test::ProPhotoProfile();
    test::WriteBytes(folder / "tagged.jpg", test::TJpegMaker()
                                                .Size(400, 300)
                                                .Colours(test::TJpegColours::Rgb)
                                                .Quality(100)
                                                .Sample(test::SolidSample({160, 60, 60}))
                                                .IccProfile(profile)
                                                .Make());
    TFormatDispatcher png;
    png.SetBitmap(TBitmap32(40, 30, 0xFFA03C3C));
    ASSERT_TRUE(png.SaveImage(folder / "untagged.png"));

    // The profile bytes come back unchanged, and the bitmap holds the file's stored 160, 60, 60
    // rather than colours converted through the ProPhoto profile.
    const TThumbnail tagged = MakeThumbnail(folder / "tagged.jpg", 100, 100);
    EXPECT_EQ(tagged.IccProfile, profile);
    EXPECT_TRUE(Near(tagged.Bitmap.Pixel(50, 37), 0xFFA03C3C, 3))
        << "converted only for the screen";
    EXPECT_TRUE(MakeThumbnail(folder / "untagged.png", 100, 100).IccProfile.empty());
}

TEST(Thumbnail, LargePicturesAreReducedByAveragingWithoutLosingColour) {
    // A fine checker of black and white must average to grey, not alias to one colour.
    TBitmap32 checker(2000, 1000);
    for (int y = 0; y < 1000; ++y)
        for (int x = 0; x < 2000; ++x)
            checker.SetPixel(x, y, (x + y) % 2 ? 0xFFFFFFFF : 0xFF000000);
    // Each output pixel covers a 20 x 20 block of 200 white and 200 black pixels. Their mean,
    // 127.5, must come within 3 of grey 128.
    const TBitmap32 small = StretchBitmap(checker, 100, 50);
    ASSERT_EQ(small.Width(), 100);
    ASSERT_EQ(small.Height(), 50);
    for (const auto& [x, y] : {std::pair{0, 0}, {50, 25}, {99, 49}})
        EXPECT_TRUE(Near(small.Pixel(x, y), Color32(128, 128, 128), 3)) << x << "," << y;
}

TEST(Thumbnail, FailuresRaiseWithTheReason) {
    TTempFolder folder;
    test::WriteBytes(folder / "broken.png", TByteVector{'n', 'o', 't', ' ', 'p', 'n', 'g'});
    const TByteVector good = EncodeJpeg(Solid(640, 480, 0xFF808080), 90, false);
    test::WriteBytes(folder / "cut.jpg",
                     TByteVector(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 3)));
    test::WriteBytes(folder / "notes.xyz", TByteVector{'x'});

    // An unknown extension is refused by its type. The other names exercise bad PNG content, a cut
    // JPEG and files that do not exist, and each must raise EImageError.
    EXPECT_THROW(MakeThumbnail(folder / "notes.xyz", 130, 130), EUnsupportedFormatError);
    for (const char* name : {"broken.png", "cut.jpg", "missing.jpg", "missing.png"})
        EXPECT_THROW(MakeThumbnail(folder / name, 130, 130), EImageError) << name;
}

TEST(Thumbnail, HugeClaimedJpegIsRefusedWithinBoundedMemory) {
    // A progressive file big enough to justify a 20000 x 20000 picture by its size:
    // the scaled decoder must refuse the whole-image coefficient array it would need
    // instead of allocating it.
    TBitmap32 noise(1600, 1600);
    std::uint32_t seed = 12345;
    for (int y = 0; y < noise.Height(); ++y)
        for (int x = 0; x < noise.Width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            noise.SetPixel(x, y, 0xFF000000 | (seed >> 8));
        }
    TByteVector jpeg = EncodeJpeg(noise, 95, true);
    // The file must hold at least one byte per 512 claimed pixels, which is 781250 bytes for 20000
    // x 20000. This means the refusal cannot come from the data being too short for the claimed
    // size.
    ASSERT_GT(jpeg.size() * 512, 20000ull * 20000ull);
    ClaimSize(jpeg, 20000, 20000);
    const std::string outcome =
        test::RejectionWithinMemory([&] { DecodeJpegScaled(jpeg, 130, 130); });
    // The whole message is compared here, unlike the substring checks in the other tests.
    EXPECT_EQ(outcome, "Image too large");
}

} // namespace
} // namespace vz
