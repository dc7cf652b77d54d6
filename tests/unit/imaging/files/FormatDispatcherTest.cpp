/*
 * Tests for TFormatDispatcher, which picks a reader or writer from a file name's extension, loads
 * into its Picture or straight into a TBitmap32, records the source depth in DepthLabel, and saves
 * either directly or through a save-options dialog callback. Most tests write small source files
 * into a TTempFolder with the BMP, PNG and JPEG helpers, load them, then compare pixels or the
 * saved bytes. A process-wide default dialog is copied into each new dispatcher when it is
 * constructed, so a test that sets it must reset it to null before returning. Loading into a
 * bitmap leaves Picture.Data empty until a save or PreparedPicture needs it.
 */
#include "imaging/files/FormatDispatcher.h"

#include "imaging/files/BmpFormat.h"
#include "imaging/files/PngFormat.h"
#include "imaging/files/SaveOptionRules.h"
#include "imaging/files/UnsupportedFormatError.h"
#include "support/JpegMaker.h"
#include "unit/imaging/files/RegistryTestSupport.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <filesystem>

namespace vz {
namespace {

using test::PatternPicture;
using test::PixelsOf;
using test::TTempFolder;

// The paths do not exist, so kind lookup only parses the name, ignoring case, and Extension()
// reports the upper-cased extension of the most recently queried name, or an empty string when
// that name has none.
TEST(FormatDispatcher, KindsAndExtensionFollowTheNameOnly) {
    TFormatDispatcher images;
    EXPECT_EQ(images.ReadKindOf("/x/photo.JpG"), TReadKind::Jpeg);
    EXPECT_EQ(images.Extension(), ".JPG");
    EXPECT_EQ(images.WriteKindOf("/x/PHOTO.TIFF"), TWriteKind::Tiff);
    EXPECT_EQ(images.Extension(), ".TIFF");
    EXPECT_EQ(images.ReadKindOf("/x/noext"), TReadKind::None);
    EXPECT_EQ(images.Extension(), "");
    // HasSaveOptions follows the name alone: .jp2 counts as having options even though the
    // unsupported-kind test below shows this build has no JPEG 2000 writer.
    for (const char* name : {"a.ada", "a.jpg", "a.jfif", "a.jp2", "a.tif"})
        EXPECT_TRUE(images.HasSaveOptions(name)) << name;
    for (const char* name : {"a.bmp", "a.png", "a.gif", "a.raw", "a.txt"})
        EXPECT_FALSE(images.HasSaveOptions(name)) << name;
}

// An unknown extension is not an error: load and save both return false without throwing, and
// neither the current picture nor its depth label is touched.
TEST(FormatDispatcher, UnknownExtensionLoadsAndSavesNothing) {
    TTempFolder folder;
    TFormatDispatcher images;
    TBitmap32 bitmap(3, 2, 0xFF102030);
    images.SetBitmap(bitmap);
    // The file exists, so the false result cannot come from a missing file.
    test::WriteBytes(folder / "file.xyz", {1, 2, 3});
    EXPECT_FALSE(images.LoadImage(folder / "file.xyz"));
    EXPECT_EQ(images.Picture.Width, 3);
    EXPECT_EQ(images.DepthLabel, "32 bit True Colors");
    EXPECT_FALSE(images.SaveImage(folder / "out.xyz"));
    // A refused save must not leave even an empty file behind.
    EXPECT_FALSE(std::filesystem::exists(folder / "out.xyz"));
}

TEST(FormatDispatcher, LoadLabelsTheFilesDepthAndNormalizesTo24Or32) {
    TTempFolder folder;
    TPicture mono;
    // Nine pixels at one bit each need two bytes per row, so pixel 8 of row 1 sits in a byte that
    // is left at zero and maps to palette entry 0, black.
    mono.SetSize(TPixelFormat::Bit1, 9, 2);
    mono.Palette = {0xFF000000u, 0xFFFFFFFFu};
    mono.ScanLine(0)[0] = 0x80; // first pixel white
    WriteBmp(folder / "mono.bmp", mono);
    // A .dib name is read as a BMP, and this 32-bit source keeps its alpha through the load.
    WriteBmp(folder / "alpha.dib", PatternPicture(5, 4, TPixelFormat::Bit32));
    WriteBmp(folder / "rgb.bmp", PatternPicture(5, 4, TPixelFormat::Bit24));

    TFormatDispatcher images;
    ASSERT_TRUE(images.LoadImage(folder / "mono.bmp"));
    EXPECT_EQ(images.DepthLabel, "1 bit Black && White");
    // The 1-bit file becomes a 24-bit picture, while DepthLabel still describes the file's own
    // depth.
    EXPECT_EQ(images.Picture.PixelFormat, TPixelFormat::Bit24);
    EXPECT_EQ(PicturePixel(images.Picture, 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(PicturePixel(images.Picture, 8, 1), 0xFF000000u);

    ASSERT_TRUE(images.LoadImage(folder / "alpha.dib"));
    EXPECT_EQ(images.DepthLabel, "32 bit True Colors");
    EXPECT_EQ(PixelsOf(images.Picture), PixelsOf(PatternPicture(5, 4, TPixelFormat::Bit32)));

    ASSERT_TRUE(images.LoadImage(folder / "rgb.bmp"));
    EXPECT_EQ(images.DepthLabel, "24 bit True Colors");
    EXPECT_EQ(PixelsOf(images.Picture), PixelsOf(PatternPicture(5, 4, TPixelFormat::Bit24)));
}

TEST(FormatDispatcher, FailingReaderRaisesAndKeepsThePreviousPicture) {
    TTempFolder folder;
    TFormatDispatcher images;
    images.SetBitmap(TBitmap32(4, 4, 0xFF00FF00));
    // Only a BMP signature and two zero bytes, too short for a header, so the extension selects
    // the BMP reader and that reader then fails.
    test::WriteBytes(folder / "bad.bmp", {'B', 'M', 0, 0});
    EXPECT_THROW(images.LoadImage(folder / "bad.bmp"), EImageError);
    // After the throw, the 4 x 4 picture and its label are still the ones SetBitmap made, so a
    // failed load replaces nothing.
    EXPECT_EQ(images.Picture.Width, 4);
    EXPECT_EQ(images.DepthLabel, "32 bit True Colors");
}

TEST(FormatDispatcher, DocumentLoadGivesAnOpaqueBitmapUnlessThePictureIs32Bit) {
    TTempFolder folder;
    WriteBmp(folder / "rgb.bmp", PatternPicture(6, 3, TPixelFormat::Bit24));
    WriteBmp(folder / "rgba.bmp", PatternPicture(6, 3, TPixelFormat::Bit32));
    TFormatDispatcher images;
    TBitmap32 bitmap;
    ASSERT_TRUE(LoadBitmap32(images, folder / "rgb.bmp", bitmap));
    // 18 is 6 x 3, every pixel of the bitmap; the 24-bit source has no alpha, so each pixel must
    // come out opaque.
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(AlphaOf(bitmap.Bits()[i]), 255u);
    ASSERT_TRUE(LoadBitmap32(images, folder / "rgba.bmp", bitmap));
    const std::vector<std::uint32_t> expected = PixelsOf(PatternPicture(6, 3, TPixelFormat::Bit32));
    // A 32-bit source is copied pixel for pixel, alpha included.
    EXPECT_EQ(std::vector<std::uint32_t>(bitmap.Bits(), bitmap.Bits() + 18), expected);
    // The name has an unknown extension and no such file exists; the call returns false rather
    // than throwing.
    EXPECT_FALSE(LoadBitmap32(images, folder / "rgba.unknown", bitmap));
}

TEST(FormatDispatcher, SetBitmapMakesA32BitPictureWithAlpha) {
    TBitmap32 bitmap(2, 1);
    bitmap.SetPixel(0, 0, 0x80112233);
    // A fully transparent pixel shows that alpha 0 is kept rather than forced opaque.
    bitmap.SetPixel(1, 0, 0x00FFFFFF);
    TFormatDispatcher images;
    images.SetBitmap(bitmap);
    EXPECT_EQ(images.DepthLabel, "32 bit True Colors");
    EXPECT_EQ(images.Picture.PixelFormat, TPixelFormat::Bit32);
    EXPECT_EQ(PixelsOf(images.Picture), (std::vector<std::uint32_t>{0x80112233, 0x00FFFFFF}));
}

// Records the arguments of each save-options dialog call so the test can check what the dispatcher
// handed over.
struct TDialogCall {
    std::string FileName;
    TWriteKind WriteKind = TWriteKind::None;
    int Width = 0;
};

TEST(FormatDispatcher, AskSaveOptionsHandsTheSaveToTheDialog) {
    TTempFolder folder;
    std::vector<TDialogCall> calls;
    TFormatDispatcher images;
    // The dialog only records the call and writes nothing; its empty return string still lets
    // SaveImage report success.
    images.SaveOptionsDialog = [&](const std::string& name, TWriteKind kind,
                                   const TPicture& picture, const TOptionWriter&) {
        calls.push_back({name, kind, picture.Width});
        return std::string();
    };
    images.SetBitmap(TBitmap32(7, 5, 0xFF123456));
    ASSERT_TRUE(images.SaveImage(folder / "x.jpeg"));
    ASSERT_TRUE(images.SaveImage(folder / "x.tif"));
    ASSERT_TRUE(images.SaveImage(folder / "x.png")); // no options: written directly
    // Only the JPEG and TIFF saves reached the dialog, because PNG has no save options.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].FileName, folder / "x.jpeg");
    EXPECT_EQ(calls[0].WriteKind, TWriteKind::Jpeg);
    EXPECT_EQ(calls[0].Width, 7);
    EXPECT_EQ(calls[1].WriteKind, TWriteKind::Tiff);
    EXPECT_FALSE(
        std::filesystem::exists(folder / "x.jpeg")); // the dialog writes, not TFormatDispatcher
    EXPECT_TRUE(std::filesystem::exists(folder / "x.png"));

    // With asking turned off, a kind that has save options is written directly and the dialog is
    // bypassed.
    images.AskSaveOptions = false;
    ASSERT_TRUE(images.SaveImage(folder / "y.jpg"));
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_TRUE(std::filesystem::exists(folder / "y.jpg"));
}

TEST(FormatDispatcher, DefaultDialogReachesEveryNewObject) {
    int calls = 0;
    // The lambda captures the local counter by reference, so the default must be cleared before
    // this test returns, or a later dispatcher would hold a dangling capture.
    TFormatDispatcher::SetDefaultSaveOptionsDialog(
        [&](const std::string&, TWriteKind, const TPicture&, const TOptionWriter&) {
            ++calls;
            return std::string();
        });
    TFormatDispatcher withDialog;
    // Clearing the default does not reach withDialog, which copied it at construction; it also
    // leaves later tests, such as the stored-options one, without a dialog.
    TFormatDispatcher::SetDefaultSaveOptionsDialog(nullptr);
    TFormatDispatcher without;
    EXPECT_TRUE(bool(withDialog.SaveOptionsDialog));
    EXPECT_FALSE(bool(without.SaveOptionsDialog));
    withDialog.SetBitmap(TBitmap32(1, 1, 0xFF000000));
    // The folder does not exist, yet the dialog is still called once, because a TIFF save is
    // handed to the dialog instead of being written by the dispatcher; the result is not checked.
    withDialog.SaveImage("/nonexistent/a.tif");
    EXPECT_EQ(calls, 1);
}

// Samples per pixel and compression of a written TIFF, read with libtiff itself.
std::pair<int, int> TiffLayout(const std::string& fileName) {
    TIFF* tiff = TIFFOpen(fileName.c_str(), "r");
    // A file libtiff cannot open yields {0, 0}, which matches no expected layout, so the test
    // fails instead of crashing.
    if (!tiff) return {0, 0};
    // Both tags hold 16-bit values in TIFF, so they are read into uint16_t variables.
    std::uint16_t samples = 0, compression = 0;
    TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetField(tiff, TIFFTAG_COMPRESSION, &compression);
    TIFFClose(tiff);
    return {samples, compression};
}

TEST(FormatDispatcher, StoredOptionsAreUsedWithoutADialog) {
    TTempFolder folder;
    TFormatDispatcher images; // no dialog installed: the stored options write the file
    // The default options keep the alpha channel, so the file gets four samples per pixel.
    images.SetBitmap(TBitmap32(8, 8, 0x80FF0000));
    ASSERT_TRUE(images.SaveImage(folder / "default.tif"));
    EXPECT_EQ(TiffLayout(folder / "default.tif"), std::make_pair(4, 5)); // dialog defaults

    TSaveOptions options = DefaultSaveOptions();
    // 32773 is the TIFF PackBits compression code, and dropping alpha leaves three samples, as the
    // layout check below confirms.
    options.TiffCompression = 32773;
    options.TiffWithoutAlpha = true;
    options.Preview = true; // cleared for saving
    images.SetSaveOptions(options);
    images.AskSaveOptions = false;
    ASSERT_TRUE(images.SaveImage(folder / "packbits.tiff"));
    EXPECT_EQ(TiffLayout(folder / "packbits.tiff"), std::make_pair(3, 32773));
}

TEST(FormatDispatcher, KindsWithoutAWriterInThisBuildAreUnsupported) {
    TTempFolder folder;
    TFormatDispatcher images;
    images.AskSaveOptions = false;
    images.SetBitmap(TBitmap32(2, 2, 0xFF000000));
    // A try/catch is used rather than EXPECT_THROW so the exception's message can be checked as
    // well.
    try {
        images.SaveImage(folder / "x.jp2");
        FAIL() << "no JPEG 2000 plug-in in the test folder";
    } catch (const EUnsupportedFormatError& e) {
        EXPECT_STREQ(e.what(), "Unsupported file format");
    }
    // The unsupported kind is detected before any file is created.
    EXPECT_FALSE(std::filesystem::exists(folder / "x.jp2"));
}

// Gives each pixel and channel a different byte, wrapping past 255; for x = 40, y = 22 and
// component 2 it is 360 + 110 + 140 = 610, stored as 98.
std::uint8_t Colourful(int x, int y, int component) {
    return std::uint8_t(x * 9 + y * 5 + component * 70);
}

// Files of the direct readers (JPEG colour, grey, turned by its tag; BMP 24 and
// 32-bit) and of the others (an 8-bit BMP, a PNG with alpha).
void MakeSources(const TTempFolder& folder) {
    test::WriteBytes(
        folder / "photo.jpg",
        test::TJpegMaker().Size(41, 23).Colours(test::TJpegColours::Rgb).Sample(Colourful).Make());
    test::WriteBytes(folder / "grey.jpg", test::TJpegMaker().Size(17, 9).Make());
    // The 0xE1 marker carries an EXIF orientation that makes the loader swap width and height; the
    // check at the end of the next test relies on this.
    test::WriteBytes(folder / "turned.jpg", test::TJpegMaker()
                                                .Size(41, 23)
                                                .Colours(test::TJpegColours::Rgb)
                                                .Sample(Colourful)
                                                .Marker(0xE1, test::ExifOrientation(6))
                                                .Make());
    WriteBmp(folder / "rgb.bmp", PatternPicture(9, 7, TPixelFormat::Bit24));
    WriteBmp(folder / "alpha.bmp", PatternPicture(9, 7, TPixelFormat::Bit32));
    TPicture indexed;
    indexed.SetSize(TPixelFormat::Bit8, 6, 5);
    // Indices i * 3, cut to a byte, spread the pixels across the 256-entry palette built next.
    for (std::size_t i = 0; i < indexed.Data.size(); ++i)
        indexed.Data[i] = std::uint8_t(i * 3);
    for (unsigned i = 0; i < 256; ++i)
        indexed.Palette.push_back(Color32(i, 255 - i, i / 2));
    WriteBmp(folder / "indexed.bmp", indexed);
    WritePng(folder / "alpha.png", PatternPicture(9, 7, TPixelFormat::Bit32));
}

TEST(FormatDispatcher, LoadingIntoABitmapSavesTheFilesLoadingThePictureSaves) {
    TTempFolder folder;
    MakeSources(folder);
    for (const char* source : {"photo.jpg", "grey.jpg", "turned.jpg", "rgb.bmp", "alpha.bmp",
                               "indexed.bmp", "alpha.png"}) {
        TFormatDispatcher eager;
        eager.AskSaveOptions = false;
        // eager loads into Picture; lazy loads the same file straight into a bitmap, and the two
        // must agree on pixels, label, orientation flag and size.
        ASSERT_TRUE(eager.LoadImage(folder / source));
        TFormatDispatcher lazy;
        lazy.AskSaveOptions = false;
        TBitmap32 bitmap;
        ASSERT_TRUE(lazy.LoadImage(folder / source, bitmap));
        SCOPED_TRACE(source);
        EXPECT_EQ(bitmap, PictureToBitmap32(eager.Picture));
        EXPECT_EQ(lazy.DepthLabel, eager.DepthLabel);
        EXPECT_EQ(lazy.MetadataOrigin.TurnedUpright, eager.MetadataOrigin.TurnedUpright);
        EXPECT_EQ(lazy.Picture.Width, eager.Picture.Width);
        EXPECT_EQ(lazy.Picture.Height, eager.Picture.Height);
        // The lazy Picture has its width and height but no pixel data until something needs it.
        EXPECT_TRUE(lazy.Picture.Data.empty()) << "made before a save needed it";
        for (const char* target : {"out.bmp", "out.png", "out.tif", "out.jpg"}) {
            SCOPED_TRACE(target);
            const std::string fromPicture = folder / (std::string("eager-") + target);
            const std::string fromBitmap = folder / (std::string("lazy-") + target);
            // Each eager and lazy pair of saves must produce byte-identical files, so the picture
            // built on demand must match the eager one exactly, JPEG encoding included.
            ASSERT_TRUE(eager.SaveImage(fromPicture));
            ASSERT_TRUE(lazy.SaveImage(fromBitmap));
            EXPECT_EQ(test::ReadBytes(fromBitmap), test::ReadBytes(fromPicture));
        }
        // PreparedPicture builds the picture on demand, and its format, pixels and ICC profile
        // must equal those of a direct load.
        const TPicture& prepared = lazy.PreparedPicture();
        EXPECT_EQ(prepared.PixelFormat, eager.Picture.PixelFormat);
        EXPECT_EQ(PixelsOf(prepared), PixelsOf(eager.Picture));
        EXPECT_EQ(prepared.IccProfile, eager.Picture.IccProfile);
    }
    TFormatDispatcher turned;
    TBitmap32 upright;
    // turned.jpg was made 41 x 23; loading swaps it to 23 x 41 and sets TurnedUpright.
    ASSERT_TRUE(turned.LoadImage(folder / "turned.jpg", upright));
    EXPECT_EQ(upright.Width(), 23);
    EXPECT_EQ(upright.Height(), 41);
    EXPECT_TRUE(turned.MetadataOrigin.TurnedUpright);
}

TEST(FormatDispatcher, AnEditedBitmapIsWrittenAsIts32BitPicture) {
    TTempFolder folder;
    const TBitmap32 edited = PictureToBitmap32(PatternPicture(13, 4, TPixelFormat::Bit32));
    for (const char* target : {"out.bmp", "out.png", "out.tif"}) {
        SCOPED_TRACE(target);
        TFormatDispatcher lazy;
        lazy.AskSaveOptions = false;
        // TakeBitmap stands for a picture edited as a bitmap: it is labelled 32-bit, and its pixel
        // data waits until the save.
        lazy.TakeBitmap(edited);
        EXPECT_EQ(lazy.DepthLabel, "32 bit True Colors");
        EXPECT_TRUE(lazy.Picture.Data.empty()) << "made before a save needed it";
        TFormatDispatcher eager;
        eager.AskSaveOptions = false;
        // The reference converts the same bitmap to a picture up front, so both saves must write
        // the same bytes.
        eager.Picture = Bitmap32ToPicture(edited);
        const std::string fromPicture = folder / (std::string("eager-") + target);
        const std::string fromBitmap = folder / (std::string("lazy-") + target);
        ASSERT_TRUE(eager.SaveImage(fromPicture));
        ASSERT_TRUE(lazy.SaveImage(fromBitmap));
        EXPECT_EQ(test::ReadBytes(fromBitmap), test::ReadBytes(fromPicture));
    }
    // A picture assigned after the bitmap is the one written.
    TFormatDispatcher images;
    images.AskSaveOptions = false;
    images.TakeBitmap(edited);
    images.Picture = PatternPicture(3, 2, TPixelFormat::Bit24);
    ASSERT_TRUE(images.SaveImage(folder / "assigned.bmp"));
    // The written BMP is decoded and compared with the 3 x 2 pattern rather than the 13 x 4
    // bitmap.
    EXPECT_EQ(PixelsOf(DecodeBmp(test::ReadBytes(folder / "assigned.bmp"))),
              PixelsOf(PatternPicture(3, 2, TPixelFormat::Bit24)));
}

} // namespace
} // namespace vz
