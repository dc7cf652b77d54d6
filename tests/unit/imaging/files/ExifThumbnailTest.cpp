/*
 * Tests how thumbnails use the JPEG thumbnail stored in a photo's EXIF block. WithExif builds the
 * test files with Exiv2, giving the picture and its thumbnail different plain colours, so the
 * colour in the middle of MakeThumbnail's result shows which one was used. FindExifThumbnail must
 * report the main picture's size and the thumbnail's bytes. MakeThumbnail must take the thumbnail
 * only when it is large enough and shaped like the picture, turn it by the EXIF orientation and
 * give it the picture's ICC profile. Damaged or cut EXIF data must fall back to the picture and
 * never yield a span outside the buffer.
 */
#include "imaging/files/ExifThumbnail.h"

#include "imaging/core/ImageError.h"
#include "imaging/files/JpegFormat.h"
#include "imaging/files/Thumbnail.h"
#include "support/IccProfiles.h"
#include "support/JpegMaker.h"
#include "unit/imaging/files/RegistryTestSupport.h"

#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace vz {
namespace {

using test::TBytes;
using test::TTempFolder;
using test::TwoHalves;

constexpr TColor32 kRed = 0xFFC02020, kGreen = 0xFF20C020, kBlue = 0xFF2020C0, kYellow = 0xFFC0C020;

// Colours match when red, green and blue each differ by at most 12, which leaves room for JPEG
// loss; alpha is not compared.
bool Near(TColor32 a, TColor32 b) {
    const auto close = [](unsigned x, unsigned y) { return std::abs(int(x) - int(y)) <= 12; };
    return close(RedOf(a), RedOf(b)) && close(GreenOf(a), GreenOf(b)) &&
           close(BlueOf(a), BlueOf(b));
}

// The JPEG with an EXIF block written by the metadata library: the orientation
// (none when 0) and the thumbnail, as a camera writes them.
TBytes WithExif(const TBytes& jpeg, const TBytes& thumbnail, int orientation) {
    // Any EXIF block the JPEG already had is replaced, since setExifData is handed a fresh
    // ExifData.
    auto image = Exiv2::ImageFactory::open(jpeg.data(), long(jpeg.size()));
    image->readMetadata();
    Exiv2::ExifData exif;
    if (orientation != 0) exif["Exif.Image.Orientation"] = std::uint16_t(orientation);
    Exiv2::ExifThumb(exif).setJpegThumbnail(thumbnail.data(), long(thumbnail.size()));
    image->setExifData(exif);
    image->writeMetadata();
    Exiv2::BasicIo& io = image->io();
    // writeMetadata rewrites the in-memory file, and the read takes bytes from the current
    // position, so the seek to the start is needed to get the whole file.
    io.seek(0, Exiv2::BasicIo::beg);
    const Exiv2::DataBuf buffer = io.read(long(io.size()));
    return TBytes(buffer.pData_, buffer.pData_ + buffer.size_);
}

TBytes Jpeg(const TBitmap32& bitmap) {
    return EncodeJpeg(bitmap, 95, false);
}

// The position of the first occurrence of `pattern`, or npos.
std::size_t Find(const TBytes& bytes, const TBytes& pattern) {
    const auto at = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end());
    return at == bytes.end() ? std::string::npos : std::size_t(at - bytes.begin());
}

TEST(ExifThumbnail, UsedOnlyWhenItCoversTheThumbnailAndHasThePicturesProportions) {
    struct TCase {
        const char* What;
        int PictureWidth, PictureHeight, ThumbWidth, ThumbHeight, Box;
        bool Used;
    };
    // A 400×300 picture in a 130 box needs about 130×97.5, so 80×60 is too small, and 160×120
    // cannot fill a 200 box. A 600×400 picture scaled to 160 wide is 106.67 high, so 106 passes
    // while 104 and 120 are off its proportions.
    const TCase cases[] = {
        {"camera 4:3 at 130", 400, 300, 160, 120, 130, true},
        {"portrait 3:4 at 130", 300, 400, 120, 160, 130, true},
        {"rounded a pixel down", 600, 400, 160, 106, 130, true},
        {"too small for 130", 400, 300, 80, 60, 130, false},
        {"too small for a larger box", 400, 300, 160, 120, 200, false},
        {"letterboxed 3:2 in 4:3", 600, 400, 160, 120, 130, false},
        {"two pixels off", 600, 400, 160, 104, 130, false},
    };
    TTempFolder folder;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        const TBytes file = WithExif(Jpeg(TBitmap32(c.PictureWidth, c.PictureHeight, kRed)),
                                     Jpeg(TBitmap32(c.ThumbWidth, c.ThumbHeight, kBlue)), 0);
        // FindExifThumbnail reports the thumbnail even in the cases where it is rejected; the
        // choice is made by MakeThumbnail.
        const TExifThumbnail found = FindExifThumbnail(file);
        EXPECT_EQ(found.PictureWidth, c.PictureWidth);
        EXPECT_EQ(found.PictureHeight, c.PictureHeight);
        ASSERT_FALSE(found.Jpeg.empty());
        EXPECT_EQ(DecodeJpeg(found.Jpeg).Width, c.ThumbWidth);

        test::WriteBytes(folder / "photo.jpg", file);
        const TThumbnail thumbnail = MakeThumbnail(folder / "photo.jpg", c.Box, c.Box);
        // The expected size comes from the picture's dimensions in every case, whether or not the
        // thumbnail is used.
        const TThumbnailSize size = ThumbnailSizeOf(c.PictureWidth, c.PictureHeight, c.Box, c.Box);
        EXPECT_EQ(thumbnail.Bitmap.Width(), size.Width);
        EXPECT_EQ(thumbnail.Bitmap.Height(), size.Height);
        EXPECT_EQ(thumbnail.SourceWidth, c.PictureWidth);
        EXPECT_EQ(thumbnail.SourceHeight, c.PictureHeight);
        // Blue in the middle means the thumbnail was used, red means the picture itself was
        // decoded.
        const TColor32 middle = thumbnail.Bitmap.Pixel(size.Width / 2, size.Height / 2);
        EXPECT_TRUE(Near(middle, c.Used ? kBlue : kRed)) << std::hex << middle;
    }
}

TEST(ExifThumbnail, IsTurnedUprightLikeThePictureAndCarriesItsColourProfile) {
    // Stored rows: left half, right half. Orientation 6 shows the left half on top,
    // 8 at the bottom.
    const std::vector<std::uint8_t> profile = test::AdobeRgbProfile();
    // The picture is red on its left half and green on its right and carries an Adobe RGB profile.
    // The thumbnail's halves are blue and yellow, so the expected colours prove the thumbnail was
    // used.
    const TBytes picture = test::TJpegMaker()
                               .Size(400, 300)
                               .Colours(test::TJpegColours::Rgb)
                               .Quality(95)
                               .Sample([](int x, int, int component) {
                                   const TColor32 c = x < 200 ? kRed : kGreen;
                                   return std::uint8_t(component == 0   ? RedOf(c)
                                                       : component == 1 ? GreenOf(c)
                                                                        : BlueOf(c));
                               })
                               .IccProfile(profile)
                               .Make();
    const TBytes thumb = Jpeg(TwoHalves(160, 120, kBlue, kYellow));
    TTempFolder folder;
    // Orientation 6 puts the stored left half on top and 8 puts it at the bottom, so blue is on
    // top for 6 and yellow for 8.
    for (const auto& [orientation, top, bottom] :
         {std::tuple{6, kBlue, kYellow}, std::tuple{8, kYellow, kBlue}}) {
        SCOPED_TRACE(orientation);
        test::WriteBytes(folder / "turned.jpg", WithExif(picture, thumb, orientation));
        const TThumbnail made = MakeThumbnail(folder / "turned.jpg", 130, 130);
        // Upright, the picture is 300×400; in a 130 box that is 97.5×130, which comes out as
        // 98×130.
        ASSERT_EQ(made.Bitmap.Width(), 98);
        ASSERT_EQ(made.Bitmap.Height(), 130);
        EXPECT_EQ(made.SourceWidth, 300);
        EXPECT_EQ(made.SourceHeight, 400);
        // Rows 20 and 110 lie well inside the top and bottom halves of the 130 rows.
        EXPECT_TRUE(Near(made.Bitmap.Pixel(49, 20), top)) << std::hex << made.Bitmap.Pixel(49, 20);
        EXPECT_TRUE(Near(made.Bitmap.Pixel(49, 110), bottom));
        // The profile here is the main picture's, since only the picture was made with one.
        EXPECT_EQ(made.IccProfile, profile);
    }
}

TEST(ExifThumbnail, DamagedBlocksAreIgnoredAndThePictureIsDecoded) {
    const TBytes good =
        WithExif(Jpeg(TBitmap32(400, 300, kRed)), Jpeg(TBitmap32(160, 120, kBlue)), 1);
    // The metadata library writes little-endian entries: JPEGInterchangeFormatLength
    // (0x0202), type LONG, one value.
    const std::size_t lengthEntry = Find(good, {0x02, 0x02, 0x04, 0x00, 0x01, 0x00, 0x00, 0x00});
    const std::size_t offsetEntry = Find(good, {0x01, 0x02, 0x04, 0x00, 0x01, 0x00, 0x00, 0x00});
    ASSERT_NE(lengthEntry, std::string::npos);
    ASSERT_NE(offsetEntry, std::string::npos);
    const auto patched = [&](std::size_t at, std::uint32_t value) {
        TBytes bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes[at + 8 + std::size_t(i)] = std::uint8_t(value >> (8 * i));
        return bytes;
    };
    const TBytes thumbnail = Jpeg(TBitmap32(160, 120, kBlue));
    TBytes brokenThumbnail = good;
    const std::size_t thumbAt = Find(good, thumbnail);
    ASSERT_NE(thumbAt, std::string::npos);
    // 200 bytes of 0xFF, starting a third of the way into the thumbnail, break its coded data.
    std::fill_n(brokenThumbnail.begin() + std::ptrdiff_t(thumbAt + thumbnail.size() / 3), 200,
                0xFF);
    // A length or offset past the segment, an offset of 8 that points at TIFF data instead of a
    // JPEG, and a thumbnail that fails to decode must all give the picture's own red.
    const struct {
        const char* What;
        TBytes File;
    } cases[] = {
        {"length beyond the segment", patched(lengthEntry, 0x7FFFFFF0)},
        {"offset beyond the segment", patched(offsetEntry, 0xFFFFFFF0)},
        {"offset not at a JPEG", patched(offsetEntry, 8)},
        {"thumbnail's data damaged", brokenThumbnail},
    };
    TTempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        test::WriteBytes(folder / "damaged.jpg", c.File);
        const TThumbnail made = MakeThumbnail(folder / "damaged.jpg", 130, 130);
        // (65, 49) is the middle of the 130-wide thumbnail of a 400×300 picture.
        EXPECT_TRUE(Near(made.Bitmap.Pixel(65, 49), kRed)) << std::hex << made.Bitmap.Pixel(65, 49);
    }

    // Any cut or any damaged byte of the header segments: a span inside the file or
    // none, never a read beyond it.
    const std::size_t headerEnd = Find(good, {0xFF, 0xDA});
    ASSERT_NE(headerEnd, std::string::npos);
    // Every prefix from empty up to the first FF DA pair is tried, and any span found must lie
    // within that prefix's own bytes.
    for (std::size_t size = 0; size <= headerEnd; ++size) {
        const TBytes cut(good.begin(), good.begin() + std::ptrdiff_t(size));
        const TExifThumbnail found = FindExifThumbnail(cut);
        if (!found.Jpeg.empty()) {
            EXPECT_GE(found.Jpeg.data(), cut.data());
            EXPECT_LE(found.Jpeg.data() + found.Jpeg.size(), cut.data() + cut.size());
        }
    }
    // A linear congruential generator with a fixed seed makes the 3000 damaged files the same on
    // every run.
    std::uint32_t seed = 7;
    for (int round = 0; round < 3000; ++round) {
        TBytes bytes = good;
        for (int flips = 0; flips < 3; ++flips) {
            seed = seed * 1664525u + 1013904223u;
            // Positions run from 2 to just before headerEnd, so the file's two opening bytes stay
            // intact and only bytes before the scan data change.
            bytes[2 + (seed >> 8) % (headerEnd - 2)] = std::uint8_t(seed >> 3);
        }
        const TExifThumbnail found = FindExifThumbnail(bytes);
        if (found.Jpeg.empty()) continue;
        EXPECT_GE(found.Jpeg.data(), bytes.data());
        EXPECT_LE(found.Jpeg.data() + found.Jpeg.size(), bytes.data() + bytes.size());
    }
}

} // namespace
} // namespace vz
