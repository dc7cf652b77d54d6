#pragma once

#include "imaging/files/FormatKinds.h"

#include <span>
#include <string>
#include <vector>

namespace vz {

// One file extension the program knows: how it is read and written, and where it
// appears in the album's file-type box and in the save dialog. Every list of
// extensions in the program is built from this one table.
struct TFormatEntry {
    const char* Extension;  // upper case with the leading ".", e.g. ".JPG"
    TReadKind ReadKind;     // None = not readable
    TWriteKind WriteKind;   // None = not writable
    bool InAllFiles;        // part of the album's "All Files" mask
    int AlbumRank;          // position of AlbumLabel in the album's file-type box, 0 = none
    const char* AlbumLabel; // nullptr when the album offers no entry of its own
    int SaveRank;           // position of SaveLabel in the save dialog, 0 = none
    const char* SaveLabel;  // nullptr when the save dialog does not offer it
    const char* MimeType;   // for the desktop integration
};

// A file-dialog filter entry: its text and its mask list ("*.png" or "*.a;*.b").
struct TFilterEntry {
    std::string Label;
    std::string Pattern;

    bool operator==(const TFilterEntry&) const = default;
};

// Rows in the order of the "All Files" mask, then the extensions outside it.
std::span<const TFormatEntry> FormatTable();

// The row of an extension (any case, with the leading "."), nullptr when unknown.
const TFormatEntry* FindFormat(const std::string& extension);

// Upper-case extension of a file name with its leading ".": the text from the last
// "." of the name part on, "" when there is none.
std::string ExtensionOf(const std::string& fileName);

// Read and write kinds of an extension (any case, with the leading "."): the table's,
// else PictureRegistry / Plugin when an image plug-in of the program folder reads /
// writes it; None when unknown.
TReadKind ReadKindOfExtension(const std::string& extension);
TWriteKind WriteKindOfExtension(const std::string& extension);

// The album's file-type box: "All Files" with every readable extension, then one
// entry per format; the extensions the program folder's plug-ins add follow the
// table's in both.
std::vector<TFilterEntry> AlbumFilters();

// The save dialog's entries (batch conversion uses the same list), then one entry
// per extension a plug-in adds.
std::vector<TFilterEntry> SaveFilters();

// The extensions outside the table that image plug-ins read / write, lower case
// without the ".", in the plug-ins' order, each with its entry label
// ("WEBP - WebP Image (32 bit)").
struct TPluginFormat {
    std::string Extension;
    std::string Label;

    bool operator==(const TPluginFormat&) const = default;
};
class TImagePlugins;
std::vector<TPluginFormat> PluginLoadFormats(const TImagePlugins& plugins);
std::vector<TPluginFormat> PluginSaveFormats(const TImagePlugins& plugins);

// The same lists for explicit plug-ins (tests, the build step of the program folder).
std::vector<TFilterEntry> AlbumFilters(const TImagePlugins& plugins);
std::vector<TFilterEntry> SaveFilters(const TImagePlugins& plugins);

// "*." plus the lower-case extension (given with its "." in any case).
std::string MaskOf(const std::string& extension);

} // namespace vz
