/*
 * Maps file extensions to their read and write kinds, dialog labels and MIME types through one
 * fixed table, and builds the album's and the save dialog's filter lists from it. Lookups
 * upper-case the extension and scan the table first; only an extension the table lacks is offered
 * to the program folder's image plug-ins. The filter builders add, after the table's entries, the
 * extensions parsed out of the plug-ins' own dialog filter strings, skipping any the table already
 * has. All results point into or are built from the static table, so they stay valid for the whole
 * run.
 */
#include "imaging/files/FormatTable.h"

#include "imaging/files/ImagePlugins.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace vz {

namespace {

// Short names keep each row of the table on one line.
using R = TReadKind;
using W = TWriteKind;

// clang-format off
constexpr std::array<TFormatEntry, 58> kFormats{{
    // ext     read                write            all   album label                                             save  label                                             MIME type
    {".DIB",   R::Bmp,             W::Bmp,          true,   6, "DIB - Windows Bitmap (32 bit)",                      0, nullptr,                                          "image/bmp"},
    {".PNG",   R::PictureRegistry, W::Png,          true,  34, "PNG - Portable Network Graphics (32 bit)",          13, "PNG - Portable Network Graphics (32 bit)",       "image/png"},
    {".JPG",   R::Jpeg,            W::Jpeg,         true,  19, "JPG - JFIF Compliant (24 bit)",                      7, "JPG - JPEG - JFIF Compliant (24 bit)",           "image/jpeg"},
    {".JPEG",  R::Jpeg,            W::Jpeg,         true,  20, "JPEG - JFIF Compliant (24 bit)",                     0, nullptr,                                          "image/jpeg"},
    {".BMP",   R::Bmp,             W::Bmp,          true,   2, "BMP - Windows Bitmap (32 bit)",                      2, "BMP - Windows Bitmap (32 bit)",                  "image/bmp"},
    {".ICO",   R::Icon,            W::Icon,         true,  13, "ICO - Windows Icon (32 bit)",                        5, "ICO - Windows Icon (32 bit)",                    "image/vnd.microsoft.icon"},
    {".EMF",   R::Magick,          W::Magick,       true,   7, "EMF - Windows Enhanced Metafile (24 bit)",           3, "EMF - Windows Enhanced Metafile (24 bit)",       "image/emf"},
    {".WMF",   R::Magick,          W::Magick,       true,  53, "WMF - Windows Metafile (24 bit)",                   23, "WMF - Windows Metafile (24 bit)",                "image/wmf"},
    {".JP2",   R::Magick,          W::Jpeg2000,     true,  17, "JP2 - JPEG 2000 (24 bit)",                           6, "JP2 - JPEG 2000 (24 bit)",                       "image/jp2"},
    {".JPC",   R::Magick,          W::Jpeg2000,     true,  18, "JPC - JPEG 2000 (24 bit)",                           0, nullptr,                                          "image/x-jp2-codestream"},
    {".J2K",   R::Magick,          W::Jpeg2000,     true,  16, "J2K - JPEG 2000 (24 bit)",                           0, nullptr,                                          "image/x-jp2-codestream"},
    {".TIF",   R::Tiff,            W::Tiff,         true,  46, "TIF - Tagged Image File (32 bit)",                  21, "TIF - Tagged Image File Format (32 bit)",        "image/tiff"},
    {".TIFF",  R::Tiff,            W::Tiff,         true,  47, "TIFF - Tagged Image File (32 bit)",                  0, nullptr,                                          "image/tiff"},
    {".RAS",   R::SunRaster,       W::SunRaster,    true,  38, "RAS - SUN - Raster Image (32 bit)",                 15, "RAS - SUN - Raster Image (32 bit)",              "image/x-cmu-raster"},
    {".TGA",   R::PictureRegistry, W::Targa,        true,  48, "TGA - Truevision Targa (32 bit)",                   20, "TGA - Truevision Targa (32 bit)",                "image/x-tga"},
    {".GIF",   R::Gif,             W::Gif,          true,  10, "GIF - CompuServe Graphics Interchange (8 bit)",      4, "GIF - CompuServe Graphics (8 bit)",              "image/gif"},
    {".PNM",   R::Magick,          W::None,         true,  33, "PNM - Portable Bitmap (24 bit)",                     0, nullptr,                                          "image/x-portable-anymap"},
    {".PGM",   R::Magick,          W::None,         true,  30, "PGM - Portable Greymap (8 bit)",                     0, nullptr,                                          "image/x-portable-graymap"},
    {".PPM",   R::Magick,          W::None,         true,  35, "PPM - Portable Pixelmap (24 bit)",                   0, nullptr,                                          "image/x-portable-pixmap"},
    {".HIPS",  R::Magick,          W::None,         true,  11, "HIPS - Hips Image (24 bit)",                         0, nullptr,                                          "image/x-hips"},
    {".PCD",   R::PictureRegistry, W::None,         true,  27, "PCD - Kodak Photo CD (24 bit)",                      0, nullptr,                                          "image/x-photo-cd"},
    {".BW",    R::PictureRegistry, W::None,         true,   3, "BW - Silicon Graphics - Grayscale Image (8 bit)",    0, nullptr,                                          "image/x-sgi"},
    {".RGB",   R::PictureRegistry, W::Sgi24,        true,  39, "RGB - Silicon Graphics (24 bit)",                    0, nullptr,                                          "image/x-rgb"},
    {".RGBA",  R::PictureRegistry, W::Sgi32,        true,  40, "RGBA - Silicon Graphics (32 bit)",                  17, "RGBA - Silicon Graphics (32 bit)",               "image/x-sgi"},
    {".SGI",   R::PictureRegistry, W::Sgi24,        true,  45, "SGI - Silicon Graphics  (32 bit)",                  19, "SGI - Silicon Graphics (24 bit)",                "image/x-sgi"},
    {".PSD",   R::PictureRegistry, W::SimpleFormat, true,  36, "PSD - Adobe - Photoshop (24 bit)",                  14, "PSD - Adobe - Photoshop (24 bit)",               "image/vnd.adobe.photoshop"},
    {".PDD",   R::PictureRegistry, W::None,         true,  29, "PDD - Adobe - Photoshop (24 bit)",                   0, nullptr,                                          "image/vnd.adobe.photoshop"},
    {".VST",   R::PictureRegistry, W::None,         true,  50, "VST - Truevision Targa (32 bit)",                    0, nullptr,                                          "image/x-tga"},
    {".ICB",   R::PictureRegistry, W::None,         true,  12, "ICB - Truevision Targa (32 bit)",                    0, nullptr,                                          "image/x-tga"},
    {".VDA",   R::PictureRegistry, W::None,         true,  49, "VDA - Truevision Targa (32 bit)",                    0, nullptr,                                          "image/x-tga"},
    {".WIN",   R::PictureRegistry, W::None,         true,  52, "WIN - Truevision Targa (32 bit)",                    0, nullptr,                                          "image/x-tga"},
    {".PSP",   R::PictureRegistry, W::None,         true,  37, "PSP - Paint Shop Pro (24 bit)",                      0, nullptr,                                          "image/x-paintshoppro"},
    {".RLA",   R::PictureRegistry, W::None,         true,  41, "RLA - RLA Graphic (32 bit)",                         0, nullptr,                                          "image/x-rla"},
    {".RPF",   R::PictureRegistry, W::None,         true,  42, "RPF - RLA Graphic (32 bit)",                         0, nullptr,                                          "image/x-rla"},
    {".CEL",   R::PictureRegistry, W::None,         true,   4, "CEL - Autodesk (8 bit)",                             0, nullptr,                                          "image/x-autodesk-cel"},
    {".PIC",   R::PictureRegistry, W::None,         true,  31, "PIC - Autodesk (8 bit)",                             0, nullptr,                                          "image/x-autodesk-cel"},
    {".PCX",   R::Magick,          W::Magick,       true,  28, "PCX - Zsoft Paintbrush (24 bit)",                   12, "PCX - Zsoft Paintbrush (24 bit)",                "image/vnd.zbrush.pcx"},
    {".PCC",   R::PictureRegistry, W::None,         true,  26, "PCC - Zsoft Paintbrush (24 bit)",                    0, nullptr,                                          "image/vnd.zbrush.pcx"},
    {".SCR",   R::PictureRegistry, W::None,         true,  44, "SCR - Word 5.x Screen Capture (8 bit)",              0, nullptr,                                          "image/x-word-screen-capture"},
    {".CUT",   R::PictureRegistry, W::None,         true,   5, "CUT - Dr. Halo (8 bit)",                             0, nullptr,                                          "image/x-dr-halo"},
    {".FAX",   R::PictureRegistry, W::None,         true,   9, "FAX - GFI - Fax images (1 bit)",                     0, nullptr,                                          "image/x-gfi-fax"},
    {".MNG",   R::Magick,          W::Magick,       true,  23, "MNG - Multiple-Image Network Graphics (24 bit)",     9, "MNG - Multiple-Image Network Graphics (24 bit)", "video/x-mng"},
    {".EPS",   R::PictureRegistry, W::None,         true,   8, "EPS - Encapsulated Postscript (8 bit)",              0, nullptr,                                          "image/x-eps"},
    {".WBMP",  R::Wbmp,            W::Wbmp,         true,  51, "WBMP - WAP Bitmap (1 bit)",                         22, "WBMP - WAP Bitmap (1 bit)",                      "image/vnd.wap.wbmp"},
    {".ADA",   R::Ada,             W::Ada,          true,   1, "ADA - TREVOSK - Advanced Image (32 bit)",            1, "ADA - Trevosk Advanced Image (32 bit)",          "image/x-ada"},
    {".XPM",   R::Xpm,             W::Xpm,          true,  54, "XPM - X Window Icon (8 bit)",                       24, "XPM - XWindow Icon (8 bit)",                     "image/x-xpixmap"},
    {".RSB",   R::Rsb,             W::Rsb,          true,  43, "RSB - Red Storm Image (16 bit)",                    18, "RSB - Red Storm Image (16 bit)",                 "image/x-red-storm"},
    {".LBM",   R::Ilbm,            W::None,         true,  21, "LBM - Deluxe Paint (8 bit)",                         0, nullptr,                                          "image/x-ilbm"},
    {".IFF",   R::Ilbm,            W::None,         true,  14, "IFF - Electronic Arts (24 bit)",                     0, nullptr,                                          "image/x-ilbm"},
    {".MTV",   R::SimpleFormat,    W::SimpleFormat, true,  24, "MTV - Rayshade (24 bit)",                           10, "MTV - Rayshade (24 bit)",                        "image/x-mtv"},
    {".PIX",   R::SimpleFormat,    W::None,         true,  32, "PIX - Alias - Image File (24 bit)",                  0, nullptr,                                          "image/x-alias-pix"},
    // Not the disk-image type the desktop gives ".img": associating that would take over disk images.
    {".IMG",   R::SimpleFormat,    W::None,         true,  15, "IMG - Vivid Ray-Tracer (24 bit)",                    0, nullptr,                                          "image/x-vivid"},
    {".PAT",   R::SimpleFormat,    W::SimpleFormat, true,  25, "PAT - GIMP Pattern (24 bit)",                       11, "PAT - GIMP Pattern (24 bit)",                    "image/x-gimp-pat"},
    {".MIF",   R::SimpleFormat,    W::SimpleFormat, true,  22, "MIF - Image Magick File (24 bit)",                   8, "MIF - Image Magick File (24 bit)",               "image/x-miff"},
    // Outside the "All Files" mask.
    {".JFIF",  R::Jpeg,            W::Jpeg,         false,  0, nullptr,                                              0, nullptr,                                          "image/jpeg"},
    {".RLE",   R::PictureRegistry, W::None,         false,  0, nullptr,                                              0, nullptr,                                          "image/rle"},
    {".PBM",   R::PictureRegistry, W::None,         false,  0, nullptr,                                              0, nullptr,                                          "image/x-portable-bitmap"},
    {".RAW",   R::None,            W::SimpleFormat, false,  0, nullptr,                                             16, "RAW - RAW Image (24 bit)",                       "image/x-vistello-raw"},
}};
// clang-format on

std::string Upper(std::string s) {
    // The cast to unsigned char keeps bytes above 127 out of std::toupper's undefined negative
    // range; only single-byte ASCII letters change case.
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Same per-byte rule as Upper; used for masks and plug-in extensions, which the dialogs show in
// lower case.
std::string Lower(std::string s) {
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Rows that have a label in one of the dialogs, ordered by that dialog's rank.
template <typename Rank> std::vector<const TFormatEntry*> RankedRows(Rank rank) {
    // Holds pointers into the static table, so the rows outlive the vector and need no copying.
    std::vector<const TFormatEntry*> rows;
    // A rank of 0 means the dialog has no entry for the row, e.g. ".JPEG", ".TIFF" and ".RAW" in
    // the album, so those rows are left out.
    for (const TFormatEntry& row : kFormats)
        if (rank(row) > 0) rows.push_back(&row);
    // Sorts by ascending rank; the table's own order, which is the "All Files" order, plays no
    // part in the result.
    std::sort(rows.begin(), rows.end(),
              [&](const TFormatEntry* a, const TFormatEntry* b) { return rank(*a) < rank(*b); });
    return rows;
}

// The extensions outside the table that dialog filters ("label|*.a;*.b|label|...")
// name, each once, labelled "EXT - label" after the label of its pattern list.
std::vector<TPluginFormat> FormatsOfFilters(const std::vector<std::string>& texts) {
    // Accumulated over all texts, so an extension named by two plug-ins or two filter strings is
    // kept only once, with the label of its first appearance.
    std::vector<TPluginFormat> formats;
    for (const std::string& text : texts) {
        // Splits on every "|": even-indexed parts are labels, odd-indexed parts are pattern lists;
        // a trailing label without patterns is never read.
        std::vector<std::string> parts{""};
        for (char c : text) {
            if (c == '|')
                parts.emplace_back();
            else
                parts.back().push_back(c);
        }
        // Starts at 1 and steps by 2 so only pattern lists are scanned, each paired with the label
        // just before it at i - 1.
        for (std::size_t i = 1; i < parts.size(); i += 2) {
            const std::string& patterns = parts[i];
            // Each "*." starts one extension; the next search begins after it, so "*.webp;*.heic"
            // yields both.
            for (std::size_t at = patterns.find("*."); at != std::string::npos;
                 at = patterns.find("*.", at + 2)) {
                // The extension runs over letters, digits and "_" and stops at ";", space or
                // anything else.
                std::size_t end = at + 2;
                while (end < patterns.size() &&
                       (std::isalnum(static_cast<unsigned char>(patterns[end])) ||
                        patterns[end] == '_'))
                    ++end;
                // Example: "Plug-in Images|*.webp" gives at = 0, end = 6, ext "webp".
                const std::string ext = Lower(patterns.substr(at + 2, end - at - 2));
                const bool known =
                    std::any_of(formats.begin(), formats.end(),
                                [&](const TPluginFormat& f) { return f.Extension == ext; });
                // "*.*" gives an empty ext and is skipped; FindFormat upper-cases, so "png"
                // matches the table's ".PNG" and stays out, leaving the table's row to describe
                // it.
                if (ext.empty() || known || FindFormat("." + ext)) continue;
                // Continuing the example: Extension "webp", Label "WEBP - Plug-in Images".
                formats.push_back({ext, Upper(ext) + " - " + parts[i - 1]});
            }
        }
    }
    return formats;
}

} // namespace

// A view of the constexpr array itself, in table order, with nothing copied.
std::span<const TFormatEntry> FormatTable() {
    return kFormats;
}

// Linear search over the table's rows; the table spells every extension in upper case, so
// upper-casing the argument makes the match case-insensitive.
const TFormatEntry* FindFormat(const std::string& extension) {
    const std::string upper = Upper(extension);
    // The result points into the static table; nullptr also for "" or an extension given without
    // its ".".
    for (const TFormatEntry& row : kFormats)
        if (upper == row.Extension) return &row;
    return nullptr;
}

// Only "/" counts as a directory separator.
std::string ExtensionOf(const std::string& fileName) {
    const std::size_t slash = fileName.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // The last "." anywhere; "archive.tar.gz" gives ".GZ", a name ending in "." gives ".".
    const std::size_t dot = fileName.find_last_of('.');
    // A dot inside a directory name is rejected: "/a.b/README" has dot 3 before nameStart 5 and
    // gives "". A leading dot counts, so ".bashrc" gives ".BASHRC".
    if (dot == std::string::npos || dot < nameStart) return "";
    return Upper(fileName.substr(dot));
}

// The table wins over plug-ins: ".RAW" is in the table with read kind None, so a plug-in that
// loads RAW is never asked.
TReadKind ReadKindOfExtension(const std::string& extension) {
    if (const TFormatEntry* row = FindFormat(extension)) return row->ReadKind;
    // The size check keeps "" and a bare "." from being offered to the plug-ins.
    if (extension.size() > 1 && TImagePlugins::ProgramPlugins().CanLoad(extension))
        return TReadKind::PictureRegistry;
    return TReadKind::None;
}

// As ReadKindOfExtension: a table row decides, even with None, e.g. ".PNM" stays unwritable
// whatever the plug-ins save.
TWriteKind WriteKindOfExtension(const std::string& extension) {
    if (const TFormatEntry* row = FindFormat(extension)) return row->WriteKind;
    // Any extension the table lacks but a plug-in saves is written by the Plugin kind, which hands
    // the alpha channel over.
    if (extension.size() > 1 && TImagePlugins::ProgramPlugins().CanSave(extension))
        return TWriteKind::Plugin;
    return TWriteKind::None;
}

// Example: ".JPG" becomes ".jpg", then "*.jpg".
std::string MaskOf(const std::string& extension) {
    std::string mask = Lower(extension);
    mask.insert(mask.begin(), '*');
    return mask;
}

// The first entry is "All Files"; the per-format entries follow in album rank order, then one per
// plug-in extension.
std::vector<TFilterEntry> AlbumFilters(const TImagePlugins& plugins) {
    std::string all;
    // Table order, not rank order, sets the mask; the four rows with InAllFiles false (".JFIF",
    // ".RLE", ".PBM", ".RAW") are left out, although the first three are readable.
    for (const TFormatEntry& row : kFormats) {
        if (!row.InAllFiles) continue;
        // The separator goes before every mask but the first, so the list has no leading ";"; the
        // table has rows in the mask, so the plug-in part below always follows a non-empty list.
        if (!all.empty()) all += ';';
        all += MaskOf(row.Extension);
    }
    // Parsed once and used for both the mask and the entries below, so they list the same
    // extensions in the same order.
    const std::vector<TPluginFormat> added = PluginLoadFormats(plugins);
    // Plug-in extensions are already lower case without the ".", hence the literal "*.".
    for (const TPluginFormat& format : added)
        all += ";*." + format.Extension;
    std::vector<TFilterEntry> filters{{"All Files", all}};
    // Only rows with AlbumRank above 0 get an entry of their own, labelled with AlbumLabel, which
    // such rows carry.
    for (const TFormatEntry* row : RankedRows([](const TFormatEntry& r) { return r.AlbumRank; }))
        filters.push_back({row->AlbumLabel, MaskOf(row->Extension)});
    for (const TPluginFormat& format : added)
        filters.push_back({format.Label, "*." + format.Extension});
    return filters;
}

// Unlike the album list there is no combined entry; each entry is one writable extension.
std::vector<TFilterEntry> SaveFilters(const TImagePlugins& plugins) {
    std::vector<TFilterEntry> filters;
    // SaveRank 0 rows get no entry even when writable, e.g. ".JPEG", ".JFIF", ".TIFF", ".DIB" and
    // ".RGB", so each format appears once under its main extension.
    for (const TFormatEntry* row : RankedRows([](const TFormatEntry& r) { return r.SaveRank; }))
        filters.push_back({row->SaveLabel, MaskOf(row->Extension)});
    // Comes from the plug-ins' save filters, which may differ from their load filters; table
    // extensions are already filtered out.
    for (const TPluginFormat& format : PluginSaveFormats(plugins))
        filters.push_back({format.Label, "*." + format.Extension});
    return filters;
}

// Uses the plug-ins of the program folder; the overload taking plug-ins serves explicit sets.
std::vector<TFilterEntry> AlbumFilters() {
    return AlbumFilters(TImagePlugins::ProgramPlugins());
}

std::vector<TFilterEntry> SaveFilters() {
    return SaveFilters(TImagePlugins::ProgramPlugins());
}

// Read-side plug-in extensions, lower case, in the order the plug-ins' load filters name them.
std::vector<TPluginFormat> PluginLoadFormats(const TImagePlugins& plugins) {
    return FormatsOfFilters(plugins.LoadFilters());
}

// Write-side counterpart, from the plug-ins' save filters.
std::vector<TPluginFormat> PluginSaveFormats(const TImagePlugins& plugins) {
    return FormatsOfFilters(plugins.SaveFilters());
}

} // namespace vz
