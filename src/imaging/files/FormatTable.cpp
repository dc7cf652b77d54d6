#include "imaging/files/FormatTable.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace vz {

namespace {

// clang-format off
constexpr std::array<TFormatEntry, 58> kFormats{{
    // ext      read write all  album label                                                   save label                                                   MIME type
    {".DIB",     2,  2, true,   6, "DIB - Windows Bitmap (32 bit)",                      0, nullptr,                                          "image/bmp"},
    {".PNG",     8,  5, true,  34, "PNG - Portable Network Graphics (32 bit)",          13, "PNG - Portable Network Graphics (32 bit)",       "image/png"},
    {".JPG",     3,  3, true,  19, "JPG - JFIF Compliant (24 bit)",                      7, "JPG - JPEG - JFIF Compliant (24 bit)",           "image/jpeg"},
    {".JPEG",    3,  3, true,  20, "JPEG - JFIF Compliant (24 bit)",                     0, nullptr,                                          "image/jpeg"},
    {".BMP",     2,  2, true,   2, "BMP - Windows Bitmap (32 bit)",                      2, "BMP - Windows Bitmap (32 bit)",                  "image/bmp"},
    {".ICO",    14, 17, true,  13, "ICO - Windows Icon (32 bit)",                        5, "ICO - Windows Icon (32 bit)",                    "image/vnd.microsoft.icon"},
    {".EMF",     7, 10, true,   7, "EMF - Windows Enhanced Metafile (24 bit)",           3, "EMF - Windows Enhanced Metafile (24 bit)",       "image/emf"},
    {".WMF",     7, 10, true,  53, "WMF - Windows Metafile (24 bit)",                   23, "WMF - Windows Metafile (24 bit)",                "image/wmf"},
    {".JP2",     7,  4, true,  17, "JP2 - JPEG 2000 (24 bit)",                           6, "JP2 - JPEG 2000 (24 bit)",                       "image/jp2"},
    {".JPC",     7,  4, true,  18, "JPC - JPEG 2000 (24 bit)",                           0, nullptr,                                          "image/x-jp2-codestream"},
    {".J2K",     7,  4, true,  16, "J2K - JPEG 2000 (24 bit)",                           0, nullptr,                                          "image/x-jp2-codestream"},
    {".TIF",     4,  6, true,  46, "TIF - Tagged Image File (32 bit)",                  21, "TIF - Tagged Image File Format (32 bit)",        "image/tiff"},
    {".TIFF",    4,  6, true,  47, "TIFF - Tagged Image File (32 bit)",                  0, nullptr,                                          "image/tiff"},
    {".RAS",     6,  8, true,  38, "RAS - SUN - Raster Image (32 bit)",                 15, "RAS - SUN - Raster Image (32 bit)",              "image/x-cmu-raster"},
    {".TGA",     8,  9, true,  48, "TGA - Truevision Targa (32 bit)",                   20, "TGA - Truevision Targa (32 bit)",                "image/x-tga"},
    {".GIF",     5,  7, true,  10, "GIF - CompuServe Graphics Interchange (8 bit)",      4, "GIF - CompuServe Graphics (8 bit)",              "image/gif"},
    {".PNM",     7,  0, true,  33, "PNM - Portable Bitmap (24 bit)",                     0, nullptr,                                          "image/x-portable-anymap"},
    {".PGM",     7,  0, true,  30, "PGM - Portable Greymap (8 bit)",                     0, nullptr,                                          "image/x-portable-graymap"},
    {".PPM",     7,  0, true,  35, "PPM - Portable Pixelmap (24 bit)",                   0, nullptr,                                          "image/x-portable-pixmap"},
    {".HIPS",    7,  0, true,  11, "HIPS - Hips Image (24 bit)",                         0, nullptr,                                          "image/x-hips"},
    {".PCD",     8,  0, true,  27, "PCD - Kodak Photo CD (24 bit)",                      0, nullptr,                                          "image/x-photo-cd"},
    {".BW",      8,  0, true,   3, "BW - Silicon Graphics - Grayscale Image (8 bit)",    0, nullptr,                                          "image/x-sgi"},
    {".RGB",     8, 12, true,  39, "RGB - Silicon Graphics (24 bit)",                    0, nullptr,                                          "image/x-rgb"},
    {".RGBA",    8, 13, true,  40, "RGBA - Silicon Graphics (32 bit)",                  17, "RGBA - Silicon Graphics (32 bit)",               "image/x-sgi"},
    {".SGI",     8, 12, true,  45, "SGI - Silicon Graphics  (32 bit)",                  19, "SGI - Silicon Graphics (24 bit)",                "image/x-sgi"},
    {".PSD",     8, 11, true,  36, "PSD - Adobe - Photoshop (24 bit)",                  14, "PSD - Adobe - Photoshop (24 bit)",               "image/vnd.adobe.photoshop"},
    {".PDD",     8,  0, true,  29, "PDD - Adobe - Photoshop (24 bit)",                   0, nullptr,                                          "image/vnd.adobe.photoshop"},
    {".VST",     8,  0, true,  50, "VST - Truevision Targa (32 bit)",                    0, nullptr,                                          "image/x-tga"},
    {".ICB",     8,  0, true,  12, "ICB - Truevision Targa (32 bit)",                    0, nullptr,                                          "image/x-tga"},
    {".VDA",     8,  0, true,  49, "VDA - Truevision Targa (32 bit)",                    0, nullptr,                                          "image/x-tga"},
    {".WIN",     8,  0, true,  52, "WIN - Truevision Targa (32 bit)",                    0, nullptr,                                          "image/x-tga"},
    {".PSP",     8,  0, true,  37, "PSP - Paint Shop Pro (24 bit)",                      0, nullptr,                                          "image/x-paintshoppro"},
    {".RLA",     8,  0, true,  41, "RLA - RLA Graphic (32 bit)",                         0, nullptr,                                          "image/x-rla"},
    {".RPF",     8,  0, true,  42, "RPF - RLA Graphic (32 bit)",                         0, nullptr,                                          "image/x-rla"},
    {".CEL",     8,  0, true,   4, "CEL - Autodesk (8 bit)",                             0, nullptr,                                          "image/x-autodesk-cel"},
    {".PIC",     8,  0, true,  31, "PIC - Autodesk (8 bit)",                             0, nullptr,                                          "image/x-autodesk-cel"},
    {".PCX",     7, 10, true,  28, "PCX - Zsoft Paintbrush (24 bit)",                   12, "PCX - Zsoft Paintbrush (24 bit)",                "image/vnd.zbrush.pcx"},
    {".PCC",     8,  0, true,  26, "PCC - Zsoft Paintbrush (24 bit)",                    0, nullptr,                                          "image/vnd.zbrush.pcx"},
    {".SCR",     8,  0, true,  44, "SCR - Word 5.x Screen Capture (8 bit)",              0, nullptr,                                          "image/x-word-screen-capture"},
    {".CUT",     8,  0, true,   5, "CUT - Dr. Halo (8 bit)",                             0, nullptr,                                          "image/x-dr-halo"},
    {".FAX",     8,  0, true,   9, "FAX - GFI - Fax images (1 bit)",                     0, nullptr,                                          "image/x-gfi-fax"},
    {".MNG",     7, 10, true,  23, "MNG - Multiple-Image Network Graphics (24 bit)",     9, "MNG - Multiple-Image Network Graphics (24 bit)", "video/x-mng"},
    {".EPS",     8,  0, true,   8, "EPS - Encapsulated Postscript (8 bit)",              0, nullptr,                                          "image/x-eps"},
    {".WBMP",   10, 14, true,  51, "WBMP - WAP Bitmap (1 bit)",                         22, "WBMP - WAP Bitmap (1 bit)",                      "image/vnd.wap.wbmp"},
    {".ADA",     1,  1, true,   1, "ADA - TREVOSK - Advanced Image (32 bit)",            1, "ADA - Trevosk Advanced Image (32 bit)",          "image/x-ada"},
    {".XPM",    11, 15, true,  54, "XPM - X Window Icon (8 bit)",                       24, "XPM - XWindow Icon (8 bit)",                     "image/x-xpixmap"},
    {".RSB",    12, 16, true,  43, "RSB - Red Storm Image (16 bit)",                    18, "RSB - Red Storm Image (16 bit)",                 "image/x-red-storm"},
    {".LBM",    13,  0, true,  21, "LBM - Deluxe Paint (8 bit)",                         0, nullptr,                                          "image/x-ilbm"},
    {".IFF",    13,  0, true,  14, "IFF - Electronic Arts (24 bit)",                     0, nullptr,                                          "image/x-ilbm"},
    {".MTV",     9, 11, true,  24, "MTV - Rayshade (24 bit)",                           10, "MTV - Rayshade (24 bit)",                        "image/x-mtv"},
    {".PIX",     9,  0, true,  32, "PIX - Alias - Image File (24 bit)",                  0, nullptr,                                          "image/x-alias-pix"},
    // Not the disk-image type the desktop gives ".img": associating that would take over disk images.
    {".IMG",     9,  0, true,  15, "IMG - Vivid Ray-Tracer (24 bit)",                    0, nullptr,                                          "image/x-vivid"},
    {".PAT",     9, 11, true,  25, "PAT - GIMP Pattern (24 bit)",                       11, "PAT - GIMP Pattern (24 bit)",                    "image/x-gimp-pat"},
    {".MIF",     9, 11, true,  22, "MIF - Image Magick File (24 bit)",                   8, "MIF - Image Magick File (24 bit)",               "image/x-miff"},
    // Outside the "All Files" mask.
    {".JFIF",    3,  3, false,  0, nullptr,                                              0, nullptr,                                          "image/jpeg"},
    {".RLE",     8,  0, false,  0, nullptr,                                              0, nullptr,                                          "image/rle"},
    {".PBM",     8,  0, false,  0, nullptr,                                              0, nullptr,                                          "image/x-portable-bitmap"},
    {".RAW",     0, 11, false,  0, nullptr,                                             16, "RAW - RAW Image (24 bit)",                       "image/x-vistello-raw"},
}};
// clang-format on

std::string Upper(std::string s) {
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string Lower(std::string s) {
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Rows that have a label in one of the dialogs, ordered by that dialog's rank.
template <typename Rank> std::vector<const TFormatEntry*> RankedRows(Rank rank) {
    std::vector<const TFormatEntry*> rows;
    for (const TFormatEntry& row : kFormats)
        if (rank(row) > 0) rows.push_back(&row);
    std::sort(rows.begin(), rows.end(),
              [&](const TFormatEntry* a, const TFormatEntry* b) { return rank(*a) < rank(*b); });
    return rows;
}

} // namespace

std::span<const TFormatEntry> FormatTable() {
    return kFormats;
}

const TFormatEntry* FindFormat(const std::string& extension) {
    const std::string upper = Upper(extension);
    for (const TFormatEntry& row : kFormats)
        if (upper == row.Extension) return &row;
    return nullptr;
}

std::string ExtensionOf(const std::string& fileName) {
    const std::size_t slash = fileName.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = fileName.find_last_of('.');
    if (dot == std::string::npos || dot < nameStart) return "";
    return Upper(fileName.substr(dot));
}

int ReadKindOfExtension(const std::string& extension) {
    const TFormatEntry* row = FindFormat(extension);
    return row ? row->ReadKind : 0;
}

int WriteKindOfExtension(const std::string& extension) {
    const TFormatEntry* row = FindFormat(extension);
    return row ? row->WriteKind : 0;
}

std::string MaskOf(const std::string& extension) {
    std::string mask = Lower(extension);
    mask.insert(mask.begin(), '*');
    return mask;
}

std::vector<TFilterEntry> AlbumFilters() {
    std::string all;
    for (const TFormatEntry& row : kFormats) {
        if (!row.InAllFiles) continue;
        if (!all.empty()) all += ';';
        all += MaskOf(row.Extension);
    }
    std::vector<TFilterEntry> filters{{"All Files", all}};
    for (const TFormatEntry* row : RankedRows([](const TFormatEntry& r) { return r.AlbumRank; }))
        filters.push_back({row->AlbumLabel, MaskOf(row->Extension)});
    return filters;
}

std::vector<TFilterEntry> SaveFilters() {
    std::vector<TFilterEntry> filters;
    for (const TFormatEntry* row : RankedRows([](const TFormatEntry& r) { return r.SaveRank; }))
        filters.push_back({row->SaveLabel, MaskOf(row->Extension)});
    return filters;
}

} // namespace vz
