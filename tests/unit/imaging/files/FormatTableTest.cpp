/*
 * Tests for the format table: how a file name yields its upper-cased extension, which read and
 * write kinds each extension maps to, the fixed numbers of those kinds, the album and save filter
 * lists built from the table, and the rules every table row must keep. The expected lists are
 * written out in full, so adding, renaming or reordering a format means changing them here too.
 * The filter tests also cross-check each list against the kind lookups, so a filter entry cannot
 * name a format the table cannot read or write.
 */
#include "imaging/files/FormatTable.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace vz {
namespace {

// Only the last path component is searched, from its last dot; a dot at the very end gives ".",
// and a leading dot, as in .hidden, counts as an extension.
TEST(FormatTable, ExtensionIsTheTextFromTheLastDotOfTheNameUpperCased) {
    const struct {
        const char* Name;
        const char* Extension;
    } cases[] = {
        {"photo.JpG", ".JPG"},
        {"/home/u/archive.tar.gz", ".GZ"},
        {"/home/u/my.folder/README", ""}, // the dot belongs to the folder
        {"noextension", ""},
        {"trailingdot.", "."},
        {"/pics/.hidden", ".HIDDEN"},
    };
    // Each failure prints its input name, since all cases share one assertion.
    for (const auto& c : cases)
        EXPECT_EQ(ExtensionOf(c.Name), c.Extension) << c.Name;
}

// Lookups ignore case (.ada, .Jfif), read and write kinds differ per extension, and some
// extensions work one way only: .RAW is write-only, .PBM and .PNM are read-only, and .JPE maps to
// neither despite .JPG, .JPEG and .JFIF.
TEST(FormatTable, KindsOfTheExtensionsThatAreEasyToGetWrong) {
    using R = TReadKind;
    using W = TWriteKind;
    const struct {
        const char* Extension;
        TReadKind Read;
        TWriteKind Write;
    } cases[] = {
        {".ada", R::Ada, W::Ada},
        {".DIB", R::Bmp, W::Bmp},
        {".Jfif", R::Jpeg, W::Jpeg},
        {".JPEG", R::Jpeg, W::Jpeg},
        {".TIFF", R::Tiff, W::Tiff},
        {".gif", R::Gif, W::Gif},
        {".RAS", R::SunRaster, W::SunRaster},
        {".PBM", R::PictureRegistry, W::None},
        {".PNM", R::Magick, W::None},
        {".PGM", R::Magick, W::None},
        {".PPM", R::Magick, W::None},
        {".HIPS", R::Magick, W::None},
        {".RAW", R::None, W::SimpleFormat},
        {".PNG", R::PictureRegistry, W::Png},
        {".JP2", R::Magick, W::Jpeg2000},
        {".J2K", R::Magick, W::Jpeg2000},
        {".RGBA", R::PictureRegistry, W::Sgi32},
        {".RGB", R::PictureRegistry, W::Sgi24},
        {".SGI", R::PictureRegistry, W::Sgi24},
        {".BW", R::PictureRegistry, W::None},
        {".TGA", R::PictureRegistry, W::Targa},
        {".VST", R::PictureRegistry, W::None},
        {".MNG", R::Magick, W::Magick},
        {".EMF", R::Magick, W::Magick},
        {".PSD", R::PictureRegistry, W::SimpleFormat},
        {".MTV", R::SimpleFormat, W::SimpleFormat},
        {".PIX", R::SimpleFormat, W::None},
        {".WBMP", R::Wbmp, W::Wbmp},
        {".XPM", R::Xpm, W::Xpm},
        {".RSB", R::Rsb, W::Rsb},
        {".LBM", R::Ilbm, W::None},
        {".IFF", R::Ilbm, W::None},
        {".ICO", R::Icon, W::Icon},
        {".RLE", R::PictureRegistry, W::None},
        {".JPE", R::None, W::None},
        {"", R::None, W::None},
        {".TXT", R::None, W::None},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadKindOfExtension(c.Extension), c.Read) << c.Extension;
        EXPECT_EQ(WriteKindOfExtension(c.Extension), c.Write) << c.Extension;
    }
}

// The numbers are what `vistello-cli info` prints and what scripts compare with, so
// no kind may change its number.
TEST(FormatTable, KindsKeepTheirNumbers) {
    // The values run from 0 without gaps, so a new kind can only be appended; inserting one would
    // shift every later number and fail here.
    const std::pair<TReadKind, int> reads[] = {
        {TReadKind::None, 0},         {TReadKind::Ada, 1},    {TReadKind::Bmp, 2},
        {TReadKind::Jpeg, 3},         {TReadKind::Tiff, 4},   {TReadKind::Gif, 5},
        {TReadKind::SunRaster, 6},    {TReadKind::Magick, 7}, {TReadKind::PictureRegistry, 8},
        {TReadKind::SimpleFormat, 9}, {TReadKind::Wbmp, 10},  {TReadKind::Xpm, 11},
        {TReadKind::Rsb, 12},         {TReadKind::Ilbm, 13},  {TReadKind::Icon, 14},
    };
    for (const auto& [kind, number] : reads)
        EXPECT_EQ(int(kind), number);
    const std::pair<TWriteKind, int> writes[] = {
        {TWriteKind::None, 0},   {TWriteKind::Ada, 1},      {TWriteKind::Bmp, 2},
        {TWriteKind::Jpeg, 3},   {TWriteKind::Jpeg2000, 4}, {TWriteKind::Png, 5},
        {TWriteKind::Tiff, 6},   {TWriteKind::Gif, 7},      {TWriteKind::SunRaster, 8},
        {TWriteKind::Targa, 9},  {TWriteKind::Magick, 10},  {TWriteKind::SimpleFormat, 11},
        {TWriteKind::Sgi24, 12}, {TWriteKind::Sgi32, 13},   {TWriteKind::Wbmp, 14},
        {TWriteKind::Xpm, 15},   {TWriteKind::Rsb, 16},     {TWriteKind::Icon, 17},
    };
    for (const auto& [kind, number] : writes)
        EXPECT_EQ(int(kind), number);
}

// The first entry joins every mask into one, separated by semicolons, in the table's own order,
// which is neither alphabetical nor the order of the entries that follow.
TEST(FormatTable, AlbumFilterStartsWithAllFilesInItsOwnOrder) {
    const std::vector<TFilterEntry> filters = AlbumFilters();
    // ASSERT stops the test on an empty list, so filters[0] is never read out of range.
    ASSERT_FALSE(filters.empty());
    EXPECT_EQ(
        filters[0],
        (TFilterEntry{"All Files",
                      "*.dib;*.png;*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf;*.jp2;*.jpc;*.j2k;*.tif;"
                      "*.tiff;*.ras;*.tga;*.gif;*.pnm;*.pgm;*.ppm;*.hips;*.pcd;*.bw;*.rgb;*."
                      "rgba;*.sgi;*.psd;*.pdd;*.vst;*.icb;*.vda;*.win;*.psp;*.rla;*.rpf;*.cel;"
                      "*.pic;*.pcx;*.pcc;*.scr;*.cut;*.fax;*.mng;*.eps;*.wbmp;*.ada;*.xpm;*."
                      "rsb;*.lbm;*.iff;*.mtv;*.pix;*.img;*.pat;*.mif"}));
}

TEST(FormatTable, AlbumFilterEntriesAreTheFormatsInTheirListedOrder) {
    // Nearly alphabetical but not strictly: JPG precedes JPEG, PNM precedes PNG, and TIF and TIFF
    // precede TGA, so this list fixes the table's ranking rather than a sort.
    const std::vector<std::string> labels = {"ADA - TREVOSK - Advanced Image (32 bit)",
                                             "BMP - Windows Bitmap (32 bit)",
                                             "BW - Silicon Graphics - Grayscale Image (8 bit)",
                                             "CEL - Autodesk (8 bit)",
                                             "CUT - Dr. Halo (8 bit)",
                                             "DIB - Windows Bitmap (32 bit)",
                                             "EMF - Windows Enhanced Metafile (24 bit)",
                                             "EPS - Encapsulated Postscript (8 bit)",
                                             "FAX - GFI - Fax images (1 bit)",
                                             "GIF - CompuServe Graphics Interchange (8 bit)",
                                             "HIPS - Hips Image (24 bit)",
                                             "ICB - Truevision Targa (32 bit)",
                                             "ICO - Windows Icon (32 bit)",
                                             "IFF - Electronic Arts (24 bit)",
                                             "IMG - Vivid Ray-Tracer (24 bit)",
                                             "J2K - JPEG 2000 (24 bit)",
                                             "JP2 - JPEG 2000 (24 bit)",
                                             "JPC - JPEG 2000 (24 bit)",
                                             "JPG - JFIF Compliant (24 bit)",
                                             "JPEG - JFIF Compliant (24 bit)",
                                             "LBM - Deluxe Paint (8 bit)",
                                             "MIF - Image Magick File (24 bit)",
                                             "MNG - Multiple-Image Network Graphics (24 bit)",
                                             "MTV - Rayshade (24 bit)",
                                             "PAT - GIMP Pattern (24 bit)",
                                             "PCC - Zsoft Paintbrush (24 bit)",
                                             "PCD - Kodak Photo CD (24 bit)",
                                             "PCX - Zsoft Paintbrush (24 bit)",
                                             "PDD - Adobe - Photoshop (24 bit)",
                                             "PGM - Portable Greymap (8 bit)",
                                             "PIC - Autodesk (8 bit)",
                                             "PIX - Alias - Image File (24 bit)",
                                             "PNM - Portable Bitmap (24 bit)",
                                             "PNG - Portable Network Graphics (32 bit)",
                                             "PPM - Portable Pixelmap (24 bit)",
                                             "PSD - Adobe - Photoshop (24 bit)",
                                             "PSP - Paint Shop Pro (24 bit)",
                                             "RAS - SUN - Raster Image (32 bit)",
                                             "RGB - Silicon Graphics (24 bit)",
                                             "RGBA - Silicon Graphics (32 bit)",
                                             "RLA - RLA Graphic (32 bit)",
                                             "RPF - RLA Graphic (32 bit)",
                                             "RSB - Red Storm Image (16 bit)",
                                             "SCR - Word 5.x Screen Capture (8 bit)",
                                             "SGI - Silicon Graphics  (32 bit)",
                                             "TIF - Tagged Image File (32 bit)",
                                             "TIFF - Tagged Image File (32 bit)",
                                             "TGA - Truevision Targa (32 bit)",
                                             "VDA - Truevision Targa (32 bit)",
                                             "VST - Truevision Targa (32 bit)",
                                             "WBMP - WAP Bitmap (1 bit)",
                                             "WIN - Truevision Targa (32 bit)",
                                             "WMF - Windows Metafile (24 bit)",
                                             "XPM - X Window Icon (8 bit)"};
    const std::vector<TFilterEntry> filters = AlbumFilters();
    std::vector<std::string> got;
    // Entry 0 is the combined mask, so the loop starts at 1.
    for (std::size_t i = 1; i < filters.size(); ++i) {
        got.push_back(filters[i].Label);
        // Each entry's single mask is its own extension, and that extension is readable.
        const std::string first = filters[i].Label.substr(0, filters[i].Label.find(' '));
        EXPECT_EQ(filters[i].Pattern, MaskOf("." + first)) << filters[i].Label;
        EXPECT_NE(ReadKindOfExtension("." + first), TReadKind::None) << filters[i].Label;
    }
    EXPECT_EQ(got, labels);
}

// Save labels are separate text from album labels: ADA reads Trevosk instead of TREVOSK, and SGI
// is 24 bit here but 32 bit in the album list.
TEST(FormatTable, SaveFilterOffersWritableFormatsWithTheirFirstWordAsMask) {
    const std::vector<TFilterEntry> expected = {
        {"ADA - Trevosk Advanced Image (32 bit)", "*.ada"},
        {"BMP - Windows Bitmap (32 bit)", "*.bmp"},
        {"EMF - Windows Enhanced Metafile (24 bit)", "*.emf"},
        {"GIF - CompuServe Graphics (8 bit)", "*.gif"},
        {"ICO - Windows Icon (32 bit)", "*.ico"},
        {"JP2 - JPEG 2000 (24 bit)", "*.jp2"},
        {"JPG - JPEG - JFIF Compliant (24 bit)", "*.jpg"},
        {"MIF - Image Magick File (24 bit)", "*.mif"},
        {"MNG - Multiple-Image Network Graphics (24 bit)", "*.mng"},
        {"MTV - Rayshade (24 bit)", "*.mtv"},
        {"PAT - GIMP Pattern (24 bit)", "*.pat"},
        {"PCX - Zsoft Paintbrush (24 bit)", "*.pcx"},
        {"PNG - Portable Network Graphics (32 bit)", "*.png"},
        {"PSD - Adobe - Photoshop (24 bit)", "*.psd"},
        {"RAS - SUN - Raster Image (32 bit)", "*.ras"},
        {"RAW - RAW Image (24 bit)", "*.raw"},
        {"RGBA - Silicon Graphics (32 bit)", "*.rgba"},
        {"RSB - Red Storm Image (16 bit)", "*.rsb"},
        {"SGI - Silicon Graphics (24 bit)", "*.sgi"},
        {"TGA - Truevision Targa (32 bit)", "*.tga"},
        {"TIF - Tagged Image File Format (32 bit)", "*.tif"},
        {"WBMP - WAP Bitmap (1 bit)", "*.wbmp"},
        {"WMF - Windows Metafile (24 bit)", "*.wmf"},
        {"XPM - XWindow Icon (8 bit)", "*.xpm"},
    };
    // The list is compared as a whole, so both order and wording matter.
    EXPECT_EQ(SaveFilters(), expected);
    for (const TFilterEntry& entry : expected)
        EXPECT_NE(WriteKindOfExtension(entry.Pattern.substr(1)), TWriteKind::None) << entry.Label;
}

// Every row is checked, not chosen extensions, so a newly added row is held to the same rules.
TEST(FormatTable, EveryRowIsConsistent) {
    std::set<std::string> seen;
    for (const TFormatEntry& row : FormatTable()) {
        // insert reports false in .second for an extension already seen, which catches a duplicate
        // row.
        EXPECT_TRUE(seen.insert(row.Extension).second) << "twice: " << row.Extension;
        // Adding a stem makes a full name, and "x.PNG" must give back ".PNG", so stored extensions
        // must already be upper-cased and keep their leading dot.
        EXPECT_EQ(ExtensionOf(std::string("x") + row.Extension), row.Extension);
        // A rank above zero and a label go together: a row appears in the album or save list only
        // when it has both.
        EXPECT_EQ(row.AlbumRank > 0, row.AlbumLabel != nullptr) << row.Extension;
        EXPECT_EQ(row.SaveRank > 0, row.SaveLabel != nullptr) << row.Extension;
        // Only readable formats are in the "All Files" mask.
        if (row.InAllFiles) {
            EXPECT_NE(row.ReadKind, TReadKind::None) << row.Extension;
        }
        // Each row's MIME type must at least have the slash between type and subtype.
        EXPECT_NE(std::string(row.MimeType).find('/'), std::string::npos) << row.Extension;
    }
}

} // namespace
} // namespace vz
