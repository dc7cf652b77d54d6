/*
 * Parses and writes the header of the text MIFF picture. Each lookup rescans the file line by line
 * through ForEachLine, so ReadMiffHeader finds the two sizes and the data start in three separate
 * passes, and MiffHeader writes a header that those passes read back.
 */
#include "imaging/files/MiffFormat.h"

#include "imaging/files/DataChecks.h"

#include <cctype>
#include <optional>
#include <string_view>

namespace vz {

namespace {

// Calls `visit(line, offsetAfterLine)` for every line-feed-terminated line until it
// returns true; a last line without its line feed does not count.
template <typename Visit> bool ForEachLine(const TBytes& file, Visit visit) {
    // start marks the first byte of the current line; a carriage return before the line feed stays
    // part of the line.
    std::size_t start = 0;
    for (std::size_t i = 0; i < file.size(); ++i) {
        if (file[i] != '\n') continue;
        std::string_view line(reinterpret_cast<const char*>(file.data()) + start, i - start);
        if (visit(line, i + 1)) return true;
        start = i + 1;
    }
    return false;
}

// The digits that follow `key` in the first line containing it.
std::optional<int> NumberAfter(const TBytes& file, std::string_view key) {
    std::optional<int> value;
    ForEachLine(file, [&](std::string_view line, std::size_t) {
        // The search does not stop at the ":" line, so a key missing from the header can still be
        // matched inside the pixel data.
        const std::size_t at = line.find(key);
        if (at == std::string_view::npos) return false;
        std::size_t i = at;
        // Digits are taken from the first one at or after the key. In "columns=640 rows=480",
        // "rows" yields 480 and "columns" yields 640, even though both share one line.
        while (i < line.size() && !std::isdigit(static_cast<unsigned char>(line[i])))
            ++i;
        std::size_t end = i;
        while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end])))
            ++end;
        value = StrToInt(std::string(line.substr(i, end - i)));
        return true;
    });
    return value;
}

} // namespace

bool ReadMiffHeader(const TBytes& file, TRawImage& raw) {
    const std::optional<int> columns = NumberAfter(file, "columns");
    if (!columns) return false;
    const std::optional<int> rows = NumberAfter(file, "rows");
    if (!rows) return false;
    std::size_t dataOffset = 0;
    // dataOffset ends as the offset just past the ":" line. For the header MiffHeader writes, that
    // is the header's whole length.
    const bool found = ForEachLine(file, [&](std::string_view line, std::size_t after) {
        dataOffset = after;
        return line == ":";
    });
    if (!found) return false;
    raw.Width = *columns;
    raw.Height = *rows;
    raw.Layout = TRawImage::LayoutRGB;
    raw.Arrangement = TRawImage::Interleaved;
    raw.BottomUp = false;
    raw.DataOffset = std::int32_t(dataOffset);
    return true;
}

TBytes MiffHeader(int width, int height) {
    const std::string text = "{\n  Created with Vistello\n}\nid=ImageMagick\nclass=DirectClass\n"
                             "columns=" +
                             std::to_string(width) + " rows=" + std::to_string(height) + "\n\n:\n";
    return TBytes(text.begin(), text.end());
}

} // namespace vz
