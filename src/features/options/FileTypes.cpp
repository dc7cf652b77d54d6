/*
 * Builds and reads the program's list of readable file extensions, and maps extensions to desktop
 * MIME types. The list is made of the format table's readable rows followed by the plug-ins' load
 * formats. ExtensionsFileText writes it as CR LF lines, and ExtensionsFileLines reads such text
 * back, trimming and filtering each line. A MIME type is looked up in the format table first and
 * in a fixed table of plug-in formats second, and MimeTypesOf collects the types without repeats.
 */
#include "features/options/FileTypes.h"

#include "imaging/files/FormatTable.h"
#include "imaging/files/ImagePlugins.h"

#include <algorithm>
#include <cctype>

namespace vz {
namespace {

std::string Lower(std::string s) {
    // The cast to unsigned char keeps std::tolower defined for bytes above 127.
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Trimmed(const std::string& s) {
    // Only spaces and tabs are trimmed, so "  jpg\t" gives "jpg"; a line of blanks alone gives an
    // empty string.
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

bool Acceptable(const std::string& line) {
    // A line is rejected when it is empty or holds a backslash, a control character below 0x20 or
    // DEL.
    return !line.empty() && std::none_of(line.begin(), line.end(), [](char c) {
        return c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    });
}

// The desktop's types of the formats the codec plug-ins read; the names of the
// shared MIME database where it has one, the program's own otherwise.
struct TPluginMime {
    const char* Extension;
    const char* MimeType;
};
constexpr TPluginMime kPluginMimeTypes[] = {
    {"webp", "image/webp"},           {"heic", "image/heif"},
    {"heif", "image/heif"},           {"hif", "image/heif"},
    {"avif", "image/avif"},           {"jxl", "image/jxl"},
    {"dng", "image/x-adobe-dng"},     {"nef", "image/x-nikon-nef"},
    {"nrw", "image/x-nikon-nrw"},     {"cr2", "image/x-canon-cr2"},
    {"cr3", "image/x-canon-cr3"},     {"crw", "image/x-canon-crw"},
    {"arw", "image/x-sony-arw"},      {"srf", "image/x-sony-srf"},
    {"sr2", "image/x-sony-sr2"},      {"orf", "image/x-olympus-orf"},
    {"rw2", "image/x-panasonic-rw2"}, {"raf", "image/x-fuji-raf"},
    {"pef", "image/x-pentax-pef"},    {"srw", "image/x-samsung-srw"},
    {"x3f", "image/x-sigma-x3f"},     {"3fr", "image/x-hasselblad-3fr"},
    {"mrw", "image/x-minolta-mrw"},   {"kdc", "image/x-kodak-kdc"},
    {"erf", "image/x-epson-erf"},     {"mef", "image/x-mamiya-mef"},
    {"mos", "image/x-leaf-mos"},      {"iiq", "image/x-phaseone-iiq"},
    {"rwl", "image/x-leica-rwl"},
};

} // namespace

std::vector<std::string> ReadableExtensions(const TImagePlugins& plugins) {
    std::vector<std::string> extensions;
    for (const TFormatEntry& row : FormatTable())
        if (row.ReadKind != TReadKind::None) extensions.push_back(Lower(row.Extension + 1));
    for (const TPluginFormat& format : PluginLoadFormats(plugins))
        extensions.push_back(format.Extension);
    return extensions;
}

std::vector<std::string> ReadableExtensions() {
    return ReadableExtensions(TImagePlugins::ProgramPlugins());
}

std::string ExtensionsFileText(const std::vector<std::string>& extensions) {
    std::string text;
    for (const std::string& extension : extensions)
        text += extension + "\r\n";
    return text;
}

std::vector<std::string> ExtensionsFileLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // When the last line has no ending, end is the text's size, compare finds fewer than two
    // characters, start moves past the size and the loop stops.
    while (start < text.size()) {
        // Searching for either CR or LF finds the end of a line whatever ending it uses.
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        // For example, "jpg\r\n\r\npng" gives "jpg" and "png"; the empty middle line fails
        // Acceptable.
        const std::string line = Trimmed(text.substr(start, end - start));
        if (Acceptable(line)) lines.push_back(line);
        // CR LF ends one line, not two.
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
}

std::string MimeTypeOfExtension(const std::string& extension) {
    // A format-table row wins even when it has no MIME type: the result is then empty, and the
    // plug-in table is not searched.
    if (const TFormatEntry* row = FindFormat("." + extension))
        return row->MimeType ? row->MimeType : std::string();
    const std::string lower = Lower(extension);
    // The plug-in table is matched in lower case, so "WEBP" finds "webp".
    for (const TPluginMime& entry : kPluginMimeTypes)
        if (lower == entry.Extension) return entry.MimeType;
    return std::string();
}

std::vector<std::string> MimeTypesOf(const std::vector<std::string>& extensions) {
    std::vector<std::string> types;
    for (const std::string& extension : extensions) {
        const std::string type = MimeTypeOfExtension(extension);
        // Empty types are dropped and a type already collected is skipped, so heic, heif and hif
        // give their shared type once, at heic's position.
        if (!type.empty() && std::find(types.begin(), types.end(), type) == types.end())
            types.push_back(type);
    }
    return types;
}

} // namespace vz
