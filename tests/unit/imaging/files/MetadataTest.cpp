#include "imaging/effects/RgbProfile.h"
#include "imaging/effects/Rotate.h"
#include "imaging/files/BatchConverter.h"
#include "imaging/files/FormatDispatcher.h"
#include "imaging/files/MetadataOrientation.h"
#include "imaging/files/MetadataSnapshot.h"
#include "imaging/files/SaveOptionRules.h"
#include "imaging/files/Thumbnail.h"
#include "support/BitmapCompare.h"
#include "support/Bytes.h"
#include "support/IccProfiles.h"
#include "support/JpegMaker.h"
#include "support/TempFolder.h"
#include "support/UprightReference.h"

#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vz {
namespace {

using test::TTempFolder;

// Four quarters of clearly different colours, so any turn or mirror shows.
TBitmap32 Quarters(int width, int height) {
    TBitmap32 bitmap(width, height);
    const TColor32 colours[] = {0xFFE02020, 0xFF20C020, 0xFF2020E0, 0xFFF0F040};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.SetPixel(x, y, colours[(y >= height / 2) * 2 + (x >= width / 2)]);
    return bitmap;
}

void Save(const TBitmap32& bitmap, const std::string& fileName) {
    TFormatDispatcher images;
    images.AskSaveOptions = false;
    images.SetBitmap(bitmap);
    ASSERT_TRUE(images.SaveImage(fileName));
}

struct TLoaded {
    TBitmap32 Bitmap;
    TMetadataOrigin Origin;
};

TLoaded Load(const std::string& fileName, bool upright = true) {
    TFormatDispatcher images;
    images.ApplyOrientation = upright;
    TLoaded loaded;
    EXPECT_TRUE(LoadBitmap32(images, fileName, loaded.Bitmap));
    loaded.Origin = images.MetadataOrigin;
    return loaded;
}

// Changes the metadata of a file with the metadata library, as other programs would.
void Edit(const std::string& fileName, const std::function<void(Exiv2::Image&)>& change) {
    auto image = Exiv2::ImageFactory::open(fileName);
    image->readMetadata();
    change(*image);
    image->writeMetadata();
}

void SetOrientation(const std::string& fileName, int orientation) {
    Edit(fileName, [&](Exiv2::Image& image) {
        Exiv2::ExifData exif = image.exifData();
        exif["Exif.Image.Orientation"] = std::uint16_t(orientation);
        image.setExifData(exif);
    });
}

std::unique_ptr<Exiv2::Image> Metadata(const std::string& fileName) {
    auto image = Exiv2::ImageFactory::open(fileName);
    image->readMetadata();
    return std::unique_ptr<Exiv2::Image>(image.release());
}

// Text of an entry, "" when missing.
template <typename TData, typename TKey> std::string Entry(TData& data, const char* key) {
    const auto entry = data.findKey(TKey(key));
    return entry == data.end() ? std::string() : entry->toString();
}
std::string ExifEntry(Exiv2::Image& image, const char* key) {
    return Entry<Exiv2::ExifData, Exiv2::ExifKey>(image.exifData(), key);
}
std::string XmpEntry(Exiv2::Image& image, const char* key) {
    return Entry<Exiv2::XmpData, Exiv2::XmpKey>(image.xmpData(), key);
}
std::string IptcCaption(Exiv2::Image& image) {
    const auto entry = image.iptcData().findKey(Exiv2::IptcKey("Iptc.Application2.Caption"));
    return entry == image.iptcData().end() ? std::string() : entry->toString();
}
bool HasThumbnail(Exiv2::Image& image) {
    for (const Exiv2::Exifdatum& datum : image.exifData())
        if (datum.groupName() == "Thumbnail") return true;
    return false;
}

// A real colour profile, as a camera or an editor embeds one; made once, since its
// header holds the time it was made.
const std::vector<std::uint8_t>& ColourProfile() {
    static const std::vector<std::uint8_t> bytes = [] {
        cmsHPROFILE profile = cmsCreate_sRGBProfile();
        cmsUInt32Number size = 0;
        cmsSaveProfileToMem(profile, nullptr, &size);
        std::vector<std::uint8_t> made(size);
        cmsSaveProfileToMem(profile, made.data(), &size);
        cmsCloseProfile(profile);
        return made;
    }();
    return bytes;
}

std::vector<std::uint8_t> IccOf(Exiv2::Image& image) {
    if (!image.iccProfileDefined()) return {};
    const Exiv2::DataBuf* icc = image.iccProfile();
    return std::vector<std::uint8_t>(icc->pData_, icc->pData_ + icc->size_);
}

// A phone-style photo: 48 x 32 stored, shown 32 x 48 (Orientation 6), with a camera,
// a date taken, pixel dimensions, an EXIF thumbnail, IPTC, XMP, a profile and a
// comment.
void MakePhoneJpeg(const std::string& fileName) {
    Save(Quarters(48, 32), fileName);
    const test::TBytes thumbnail = test::TJpegMaker().Size(8, 8).Make();
    Edit(fileName, [&](Exiv2::Image& image) {
        Exiv2::ExifData exif;
        exif["Exif.Image.Make"] = "Vistello Test Camera";
        exif["Exif.Image.Model"] = "Model 7";
        exif["Exif.Image.Orientation"] = std::uint16_t(6);
        exif["Exif.Photo.DateTimeOriginal"] = "2024:05:06 07:08:09";
        exif["Exif.Photo.PixelXDimension"] = std::uint32_t(48);
        exif["Exif.Photo.PixelYDimension"] = std::uint32_t(32);
        Exiv2::ExifThumb(exif).setJpegThumbnail(thumbnail.data(), long(thumbnail.size()));
        image.setExifData(exif);
        Exiv2::IptcData iptc;
        iptc["Iptc.Application2.Caption"] = "A caption";
        image.setIptcData(iptc);
        Exiv2::XmpData xmp;
        xmp["Xmp.dc.title"] = "lang=x-default A title";
        xmp["Xmp.tiff.Orientation"] = "6";
        image.setXmpData(xmp);
        std::vector<std::uint8_t> icc = ColourProfile();
        Exiv2::DataBuf profile(icc.data(), long(icc.size()));
        image.setIccProfile(profile);
        image.setComment("A comment");
    });
}

TEST(OrientationOnLoad, EveryOrientationInEveryFormatComesUpright) {
    TTempFolder folder;
    const TBitmap32 stored = Quarters(48, 32);
    for (const std::string extension : {".jpg", ".png", ".tif"}) {
        for (int orientation = 1; orientation <= 8; ++orientation) {
            SCOPED_TRACE(extension + " orientation " + std::to_string(orientation));
            std::string name = std::to_string(orientation);
            name += extension; // (a literal + string + string trips a false GCC warning)
            const std::string file = folder / name;
            Save(stored, file);
            SetOrientation(file, orientation);
            ASSERT_EQ(ReadOrientation(file), orientation);
            // JPEG blurs the edges between the quarters a little; the others are exact.
            const double tolerance = extension == ".jpg" ? 4.0 : 0.0;

            const TLoaded upright = Load(file);
            const TBitmap32 expected = test::UprightByTurns(stored, orientation);
            ASSERT_EQ(upright.Bitmap.Width(), expected.Width());
            ASSERT_EQ(upright.Bitmap.Height(), expected.Height());
            EXPECT_LE(test::Compare(upright.Bitmap, expected).Mean, tolerance);
            EXPECT_EQ(upright.Origin.FileName, file);
            EXPECT_EQ(upright.Origin.TurnedUpright, orientation != 1);

            const TLoaded raw = Load(file, false);
            ASSERT_EQ(raw.Bitmap.Width(), 48);
            EXPECT_LE(test::Compare(raw.Bitmap, stored).Mean, tolerance);
            EXPECT_FALSE(raw.Origin.TurnedUpright);
        }
    }
}

TEST(OrientationOnLoad, LyingOrBrokenTagsAreIgnored) {
    TTempFolder folder;
    const TBitmap32 stored = Quarters(48, 32);
    for (int orientation : {0, 9, 255, 65535}) {
        SCOPED_TRACE(orientation);
        const std::string file = folder / "lying.jpg";
        Save(stored, file);
        SetOrientation(file, orientation);
        EXPECT_EQ(ReadOrientation(file), 1);
        const TLoaded loaded = Load(file);
        EXPECT_EQ(loaded.Bitmap.Width(), 48);
        EXPECT_FALSE(loaded.Origin.TurnedUpright);
    }
    // An EXIF segment whose directory points past its end, and one of pure noise.
    const std::string lyingDirectory = std::string("Exif\0\0MM\0\x2a\x7f\xff\xff\xf0", 14);
    std::string noise = std::string("Exif\0\0", 6);
    for (int i = 0; i < 300; ++i)
        noise += char((i * 37 + 11) & 0xFF);
    for (const std::string& payload : {lyingDirectory, noise}) {
        const std::string file = folder / "broken.jpg";
        test::WriteBytes(file, test::TJpegMaker().Size(24, 16).Marker(0xE1, payload).Make());
        EXPECT_EQ(ReadOrientation(file), 1);
        const TLoaded loaded = Load(file);
        EXPECT_EQ(loaded.Bitmap.Width(), 24);
        // Saving it never writes a block the library cannot read back.
        TFormatDispatcher images;
        images.AskSaveOptions = false;
        ASSERT_TRUE(images.LoadImage(file));
        ASSERT_TRUE(images.SaveImage(folder / "broken-copy.jpg"));
        EXPECT_NO_THROW(Metadata(folder / "broken-copy.jpg"));
        EXPECT_EQ(Load(folder / "broken-copy.jpg").Bitmap.Width(), 24);
    }
}

TEST(OrientationOnLoad, AlbumThumbnailsAreUpright) {
    TTempFolder folder;
    const TBitmap32 stored = Quarters(48, 32);
    for (const std::string extension : {".jpg", ".png"}) {
        SCOPED_TRACE(extension);
        const std::string file = folder / ("thumb" + extension);
        Save(stored, file);
        SetOrientation(file, 6);
        const TThumbnail thumbnail = MakeThumbnail(file, 24, 24);
        EXPECT_EQ(thumbnail.SourceWidth, 32);
        EXPECT_EQ(thumbnail.SourceHeight, 48);
        ASSERT_EQ(thumbnail.Bitmap.Width(), 16);
        ASSERT_EQ(thumbnail.Bitmap.Height(), 24);
        // A quarter turn clockwise brings the stored bottom left (blue) to the top left.
        const TColor32 corner = thumbnail.Bitmap.Pixel(2, 2);
        EXPECT_GT(BlueOf(corner), 150u) << std::hex << corner;
        EXPECT_LT(RedOf(corner), 100u) << std::hex << corner;
    }
}

struct TCarryCase {
    std::string Target; // file name in the folder; "phone.jpg" is the source itself
    bool Upright;       // the orientation setting while loading
    bool Comment;       // the target kind holds a JPEG comment
    bool Iptc = true;   // the target kind holds IPTC (WebP has no place for it)
};

TEST(MetadataCarryOver, SavingKeepsTheSourcesMetadata) {
    const TCarryCase cases[] = {
        {"copy.jpg", true, true},          {"copy.png", true, false},
        {"copy.tif", true, false},         {"phone.jpg", true, true},
        {"raw.jpg", false, true},          {"raw.png", false, false},
        {"copy.webp", true, false, false}, {"raw.webp", false, false, false},
    };
    const std::vector<std::uint8_t> profile = ColourProfile();
    for (const TCarryCase& c : cases) {
        SCOPED_TRACE(c.Target + (c.Upright ? " upright" : " raw"));
        TTempFolder folder;
        const std::string source = folder / "phone.jpg";
        MakePhoneJpeg(source);
        TFormatDispatcher images;
        images.AskSaveOptions = false;
        images.ApplyOrientation = c.Upright;
        ASSERT_TRUE(images.LoadImage(source));
        const std::string target = folder / c.Target;
        ASSERT_TRUE(images.SaveImage(target));

        const auto saved = Metadata(target);
        EXPECT_EQ(ExifEntry(*saved, "Exif.Image.Make"), "Vistello Test Camera");
        EXPECT_EQ(ExifEntry(*saved, "Exif.Image.Model"), "Model 7");
        EXPECT_EQ(ExifEntry(*saved, "Exif.Photo.DateTimeOriginal"), "2024:05:06 07:08:09");
        EXPECT_EQ(ExifEntry(*saved, "Exif.Image.Orientation"), c.Upright ? "1" : "6");
        EXPECT_EQ(XmpEntry(*saved, "Xmp.tiff.Orientation"), c.Upright ? "1" : "6");
        EXPECT_EQ(ExifEntry(*saved, "Exif.Photo.PixelXDimension"), c.Upright ? "32" : "48");
        EXPECT_EQ(ExifEntry(*saved, "Exif.Photo.PixelYDimension"), c.Upright ? "48" : "32");
        EXPECT_FALSE(HasThumbnail(*saved));
        if (c.Iptc) {
            EXPECT_EQ(IptcCaption(*saved), "A caption");
        }
        EXPECT_EQ(XmpEntry(*saved, "Xmp.dc.title"), "lang=\"x-default\" A title");
        EXPECT_EQ(IccOf(*saved), profile);
        if (c.Comment) {
            EXPECT_EQ(saved->comment(), "A comment");
        }

        // Whatever the setting was, the saved file shows upright wherever the tag is
        // honoured, and its pixels read back as they were saved.
        const TLoaded reloaded = Load(target);
        EXPECT_EQ(reloaded.Bitmap.Width(), 32);
        // (A JPEG saved again as JPEG is blurred twice.)
        EXPECT_LE(test::Compare(reloaded.Bitmap, test::UprightByTurns(Quarters(48, 32), 6)).Mean,
                  8.0);
    }
}

TEST(MetadataCarryOver, OtherProgramsReadTheCarriedTags) {
    if (std::system("exiftool -ver > /dev/null 2>&1") != 0) GTEST_SKIP() << "no exiftool";
    TTempFolder folder;
    MakePhoneJpeg(folder / "phone.jpg");
    TFormatDispatcher images;
    images.AskSaveOptions = false;
    ASSERT_TRUE(images.LoadImage(folder / "phone.jpg"));
    for (const std::string name : {"out.jpg", "out.png", "out.tif"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(images.SaveImage(folder / name));
        const std::string report = folder / (name + ".txt");
        const std::string command = "exiftool -s3 -n -Orientation -Make -DateTimeOriginal "
                                    "-ProfileDescription '" +
                                    (folder / name) + "' > '" + report + "' 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        const test::TBytes text = test::ReadBytes(report);
        const std::string lines(text.begin(), text.end());
        EXPECT_EQ(lines.substr(0, lines.find("\n", lines.find("\n", lines.find("\n") + 1) + 1)),
                  "1\nVistello Test Camera\n2024:05:06 07:08:09")
            << lines;
        EXPECT_NE(lines.find("sRGB"), std::string::npos) << lines;
    }
}

// The options dialog writes the file itself, with the writer the save hands it; what it
// writes keeps the metadata as a direct save does, on whichever page it ends.
TEST(MetadataCarryOver, TheOptionsDialogsWriteCarriesTheMetadata) {
    const struct {
        std::string Name;
        TWriteKind Kind;
    } cases[] = {{"dialog.jpg", TWriteKind::Jpeg}, {"dialog.tif", TWriteKind::Tiff}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempFolder folder;
        MakePhoneJpeg(folder / "phone.jpg");
        TFormatDispatcher images;
        images.SaveOptionsDialog = [&](const std::string&, TWriteKind, const TPicture& picture,
                                       const TOptionWriter& write) {
            TPicture copy = picture;
            TSaveOptions options;
            options.JpegQuality = 80;
            write(c.Kind, folder / c.Name, copy, options);
            return std::string(folder / c.Name);
        };
        ASSERT_TRUE(images.LoadImage(folder / "phone.jpg"));
        ASSERT_TRUE(images.SaveImage(folder / "asked.jpg"));
        const auto saved = Metadata(folder / c.Name);
        EXPECT_EQ(ExifEntry(*saved, "Exif.Image.Make"), "Vistello Test Camera");
        EXPECT_EQ(ExifEntry(*saved, "Exif.Image.Orientation"), "1");
        EXPECT_TRUE(saved->iccProfileDefined());
        EXPECT_EQ(Load(folder / c.Name).Bitmap.Width(), 32);
    }
}

TEST(MetadataCarryOver, APictureWithoutAFileSavesNoForeignMetadata) {
    TTempFolder folder;
    MakePhoneJpeg(folder / "phone.jpg");
    for (const std::string name : {"new.jpg", "new.png", "new.tif"}) {
        SCOPED_TRACE(name);
        TFormatDispatcher pasted; // never loaded: a paste, a capture, a scan
        pasted.AskSaveOptions = false;
        pasted.SetBitmap(Quarters(8, 8));
        ASSERT_TRUE(pasted.SaveImage(folder / ("pasted-" + name)));
        TFormatDispatcher forgotten; // loaded, then replaced by a picture of no file
        forgotten.AskSaveOptions = false;
        ASSERT_TRUE(forgotten.LoadImage(folder / "phone.jpg"));
        forgotten.MetadataOrigin = {};
        ASSERT_TRUE(forgotten.SaveImage(folder / ("forgotten-" + name)));
        for (const std::string prefix : {"pasted-", "forgotten-"}) {
            const auto saved = Metadata(folder / (prefix + name));
            EXPECT_EQ(ExifEntry(*saved, "Exif.Image.Make"), "");
            EXPECT_TRUE(saved->iptcData().empty());
            EXPECT_TRUE(saved->xmpData().empty());
            EXPECT_FALSE(saved->iccProfileDefined());
            EXPECT_EQ(saved->comment(), "");
        }
    }
}

TEST(MetadataCarryOver, ATiffsLayoutStaysBehindAndABrokenProfileIsLeftOut) {
    TTempFolder folder;
    const std::string tiff = folder / "scan.tif";
    Save(Quarters(20, 10), tiff);
    Edit(tiff, [](Exiv2::Image& image) {
        Exiv2::ExifData exif = image.exifData();
        exif["Exif.Image.Make"] = "Scanner";
        image.setExifData(exif);
    });
    ASSERT_NE(ExifEntry(*Metadata(tiff), "Exif.Image.StripOffsets"), "");
    // A profile segment whose declared size is not its size.
    std::string icc("ICC_PROFILE\0\x01\x01", 14);
    for (int i = 0; i < 200; ++i)
        icc += char(i);
    const std::string jpeg = folder / "badprofile.jpg";
    test::WriteBytes(
        jpeg,
        test::WithSegments(test::TJpegMaker().Size(16, 16).Marker(0xE2, icc).Make(),
                           {.Exif = true, .Iptc = false, .Comment = {}, .EmptyComment = false}));
    for (const std::string& source : {tiff, jpeg}) {
        for (const std::string name : {"out.jpg", "out.png"}) {
            SCOPED_TRACE(source + " to " + name);
            TFormatDispatcher images;
            images.AskSaveOptions = false;
            ASSERT_TRUE(images.LoadImage(source));
            ASSERT_TRUE(images.SaveImage(folder / name));
            const auto saved = Metadata(folder / name);
            for (const char* layout : {"Exif.Image.StripOffsets", "Exif.Image.ImageWidth",
                                       "Exif.Image.BitsPerSample", "Exif.Image.Compression"})
                EXPECT_EQ(ExifEntry(*saved, layout), "") << layout;
            EXPECT_FALSE(saved->iccProfileDefined());
            if (source == tiff) {
                EXPECT_EQ(ExifEntry(*saved, "Exif.Image.Make"), "Scanner");
            } else {
                EXPECT_FALSE(saved->exifData().empty());
            }
            EXPECT_EQ(Load(folder / name).Bitmap.Width(), source == tiff ? 20 : 16);
        }
    }
}

// Every file written holds red, green and blue: a grey JPEG's profile travels as the
// RGB profile of the same shades, a profile of other colours is left out.
TEST(MetadataCarryOver, AProfileIsCarriedOnlyAsOneForRgbPixels) {
    const struct {
        const char* Name;
        test::TJpegColours Colours;
        std::vector<std::uint8_t> Profile;
        bool Carried;
    } cases[] = {
        {"grey with a grey profile", test::TJpegColours::Grey, test::GreyProfile(1.0), true},
        {"colour with a Lab profile", test::TJpegColours::Rgb, test::LabProfile(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempFolder folder;
        const std::string source = folder / "source.jpg";
        test::WriteBytes(
            source,
            test::TJpegMaker().Size(16, 16).Colours(c.Colours).IccProfile(c.Profile).Make());
        for (const std::string name : {"out.jpg", "out.png", "out.tif"}) {
            SCOPED_TRACE(name);
            TFormatDispatcher images;
            images.AskSaveOptions = false;
            ASSERT_TRUE(images.LoadImage(source));
            ASSERT_TRUE(images.SaveImage(folder / name));
            const std::vector<std::uint8_t> saved = IccOf(*Metadata(folder / name));
            EXPECT_EQ(!saved.empty(), c.Carried);
            if (!c.Carried) continue;
            EXPECT_EQ(saved, ProfileForRgbPixels(c.Profile));
            cmsHPROFILE profile =
                cmsOpenProfileFromMem(saved.data(), cmsUInt32Number(saved.size()));
            ASSERT_NE(profile, nullptr);
            EXPECT_EQ(cmsGetColorSpace(profile), cmsSigRgbData);
            cmsCloseProfile(profile);
        }
    }
}

TEST(MetadataCarryOver, BatchConvertCarriesTheMetadata) {
    TTempFolder folder;
    MakePhoneJpeg(folder / "phone.jpg");
    TBatchConverter converter({{folder / "phone.jpg", folder / "phone.png"}}, DefaultSaveOptions());
    ASSERT_TRUE(converter.Step().Ok());
    const auto saved = Metadata(folder / "phone.png");
    EXPECT_EQ(ExifEntry(*saved, "Exif.Image.Make"), "Vistello Test Camera");
    EXPECT_EQ(ExifEntry(*saved, "Exif.Image.Orientation"), "1");
    EXPECT_EQ(IptcCaption(*saved), "A caption");
    EXPECT_EQ(Load(folder / "phone.png").Bitmap.Width(), 32);
}

} // namespace
} // namespace vz
