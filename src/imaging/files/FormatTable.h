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

// Read and write kinds of an extension (any case, with the leading "."); None when
// unknown.
TReadKind ReadKindOfExtension(const std::string& extension);
TWriteKind WriteKindOfExtension(const std::string& extension);

// The album's file-type box: "All Files" with every readable extension, then one
// entry per format.
std::vector<TFilterEntry> AlbumFilters();

// The save dialog's entries (batch conversion uses the same list).
std::vector<TFilterEntry> SaveFilters();

// "*." plus the lower-case extension (given with its "." in any case).
std::string MaskOf(const std::string& extension);

} // namespace vz
