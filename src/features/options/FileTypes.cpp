#include "features/options/FileTypes.h"

#include "imaging/files/FormatTable.h"

#include <algorithm>
#include <cctype>

namespace vz {
namespace {

std::string Lower(std::string s) {
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

bool Acceptable(const std::string& line) {
    return !line.empty() && std::none_of(line.begin(), line.end(), [](char c) {
        return c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    });
}

} // namespace

std::vector<std::string> ReadableExtensions() {
    std::vector<std::string> extensions;
    for (const TFormatEntry& row : FormatTable())
        if (row.ReadKind != TReadKind::None) extensions.push_back(Lower(row.Extension + 1));
    return extensions;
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
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        const std::string line = Trimmed(text.substr(start, end - start));
        if (Acceptable(line)) lines.push_back(line);
        // CR LF ends one line, not two.
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
}

std::string MimeTypeOfExtension(const std::string& extension) {
    const TFormatEntry* row = FindFormat("." + extension);
    return row && row->MimeType ? row->MimeType : std::string();
}

std::vector<std::string> MimeTypesOf(const std::vector<std::string>& extensions) {
    std::vector<std::string> types;
    for (const std::string& extension : extensions) {
        const std::string type = MimeTypeOfExtension(extension);
        if (!type.empty() && std::find(types.begin(), types.end(), type) == types.end())
            types.push_back(type);
    }
    return types;
}

} // namespace vz
