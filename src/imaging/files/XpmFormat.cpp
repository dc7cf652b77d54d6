/*
 * Reads and writes XPM images. Decoding treats each quoted string as a line: a header (width,
 * height, colour count, characters per pixel), one entry per colour, then one line per pixel row.
 * Pixel codes are looked up in a map built from the entries. Up to 256 colours give an 8-bit
 * indexed picture and more give 24-bit. Encoding collects the distinct colours of at most 180 by
 * 180 pixels, gives each a base-64 code just long enough for their count, and writes a C array
 * declaration.
 */
#include "imaging/files/XpmFormat.h"

#include "imaging/core/ImageError.h"
#include "imaging/files/DataChecks.h"
#include "imaging/files/FileIO.h"
#include "imaging/files/XColorNames.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <sstream>
#include <string_view>
#include <unordered_map>

namespace vz {

namespace {

// Larger pictures are cropped to their top-left 180 by 180 pixels when written.
constexpr int kMaxWrittenSide = 180;
constexpr int kMaxCharsPerPixel = 4;
// There are 64 symbols, so each code character is one base-64 digit, with a space standing for 0.
constexpr std::string_view kCodeAlphabet =
    " 0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ&";

// The text between the opening double quote of every line that starts with one
// (after leading blanks) and the next double quote (or the line's end).
std::vector<std::string_view> QuotedLines(const TBytes& file) {
    std::vector<std::string_view> lines;
    const std::string_view text(reinterpret_cast<const char*>(file.data()), file.size());
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        const std::size_t first = line.find_first_not_of(" \t");
        // Blank lines and lines not starting with a quote, such as the declaration and comments,
        // are skipped; only the first quoted string of a line is kept.
        if (first == std::string_view::npos || line[first] != '"') continue;
        line.remove_prefix(first + 1);
        const std::size_t close = line.find('"');
        // Without a closing quote, the rest of the line is taken, including any '\r'.
        lines.push_back(close == std::string_view::npos ? line : line.substr(0, close));
    }
    return lines;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string Trim(std::string_view s) {
    const std::size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string_view::npos) return "";
    const std::size_t b = s.find_last_not_of(" \t\r");
    return std::string(s.substr(a, b - a + 1));
}

// Only lower-case digits are read, because entry text has already been lowered; anything else
// counts as 0.
unsigned HexDigit(char c) {
    if (c >= '0' && c <= '9') return unsigned(c - '0');
    if (c >= 'a' && c <= 'f') return unsigned(c - 'a' + 10);
    return 0;
}

// "#" followed by three equal parts; each part's first two digits give the channel
// (a one-digit part is repeated: #f00 is #ff0000).
TColor32 HexColor(std::string_view hex) {
    std::size_t len = 0;
    while (len < hex.size() && std::isxdigit(static_cast<unsigned char>(hex[len])))
        ++len;
    // Only the leading hex digits count. Twelve digits give parts of 4, of which the first two
    // digits are used. Seven digits give parts of 2, and the last digit is ignored. Fewer than
    // three digits give black.
    const std::size_t part = len / 3;
    if (part == 0) return Color32(0, 0, 0);
    unsigned channel[3];
    for (int i = 0; i < 3; ++i) {
        const std::string_view digits = hex.substr(i * part, part);
        channel[i] =
            part == 1 ? HexDigit(digits[0]) * 17 : HexDigit(digits[0]) * 16 + HexDigit(digits[1]);
    }
    return Color32(channel[0], channel[1], channel[2]);
}

bool IsColorKey(const std::string& word) {
    return word == "c" || word == "m" || word == "s" || word == "g" || word == "g4";
}

// The colour of a colour entry's text after its code: the value of its "c" key (or
// of another key when it has none), as hex or as a colour name.
TColor32 EntryColor(std::string_view colourText) {
    std::istringstream words{Lower(colourText)};
    std::unordered_map<std::string, std::string> values;
    std::string word, key, firstKey;
    while (words >> word) {
        // A key word right after a key with no value yet becomes that value, so "c g" gives c the
        // value "g". Words before the first key are ignored, and later words are joined with
        // spaces: "c navajo white" gives "navajo white".
        if (IsColorKey(word) && !(key.size() && values[key].empty())) {
            key = word;
            if (firstKey.empty()) firstKey = key;
            // The key is entered even before it has a value, so a key left empty still stops the
            // search below and the first key then stands in.
            values[key];
            continue;
        }
        if (key.empty()) continue;
        std::string& value = values[key];
        if (!value.empty()) value += ' ';
        value += word;
    }
    std::string value;
    // Keys are tried in the order c, g, g4, m; an s key is used only through the first-key
    // fallback.
    for (const char* k : {"c", "g", "g4", "m"}) {
        if (values.count(k)) {
            value = values[k];
            break;
        }
    }
    if (value.empty() && !firstKey.empty()) value = values[firstKey];
    const std::size_t hash = value.find('#');
    if (hash != std::string::npos) return HexColor(std::string_view(value).substr(hash + 1));
    return XColorByName(Trim(value)).value_or(Color32(0, 0, 0));
}

int ParseHeaderNumber(std::istringstream& in) {
    std::string word;
    if (!(in >> word)) throw EImageError("Invalid XPM header");
    return StrToInt(word);
}

} // namespace

TPicture DecodeXpm(const TBytes& file) {
    const std::vector<std::string_view> lines = QuotedLines(file);
    if (lines.empty()) throw EImageError("Invalid XPM file: no header");
    std::istringstream header{std::string(lines[0])};
    const int width = ParseHeaderNumber(header), height = ParseHeaderNumber(header);
    const int colors = ParseHeaderNumber(header), charsPerPixel = ParseHeaderNumber(header);
    CheckImageSize(width, height);
    if (charsPerPixel < 1 || charsPerPixel > kMaxCharsPerPixel || colors < 1)
        throw EImageError("Invalid XPM header");
    // Every colour entry must be present, but pixel rows may be missing.
    if (std::size_t(colors) >= lines.size())
        throw EImageError("XPM colour table: file is truncated");
    // This is a rough check against the whole file size, which also counts the header and the
    // colour entries.
    CheckDataPresent(std::uint64_t(width) * height * charsPerPixel, file.size(), 1, "XPM pixels");

    std::vector<TColor32> palette;
    std::unordered_map<std::string_view, int> codes;
    for (int i = 0; i < colors; ++i) {
        const std::string_view entry = lines[1 + i];
        // A code is the first charsPerPixel characters of its entry, or the whole entry if that is
        // shorter.
        const std::string_view code =
            entry.substr(0, std::min<std::size_t>(charsPerPixel, entry.size()));
        codes.emplace(code, i); // the first entry of a code wins
        palette.push_back(EntryColor(entry.substr(code.size())));
    }

    TPicture picture;
    const bool indexed = colors <= 256;
    picture.SetSize(indexed ? TPixelFormat::Bit8 : TPixelFormat::Bit24, width, height);
    if (indexed) picture.Palette = palette;
    // Missing row lines end the loop and leave those rows as SetSize made them.
    for (int y = 0; y < height && std::size_t(1 + colors + y) < lines.size(); ++y) {
        const std::string_view row = lines[1 + colors + y];
        std::uint8_t* d = picture.ScanLine(y);
        // A short row fills only its complete codes: width 5, 2 characters per pixel and a
        // 7-character row give 3 pixels.
        const int pixels = std::min<std::size_t>(width, row.size() / charsPerPixel);
        for (int x = 0; x < pixels; ++x) {
            const auto it = codes.find(row.substr(std::size_t(x) * charsPerPixel, charsPerPixel));
            // A code not in the table takes the last colour.
            const int index = it == codes.end() ? colors - 1 : it->second;
            if (indexed) {
                d[x] = std::uint8_t(index);
            } else {
                d[3 * x] = std::uint8_t(BlueOf(palette[index]));
                d[3 * x + 1] = std::uint8_t(GreenOf(palette[index]));
                d[3 * x + 2] = std::uint8_t(RedOf(palette[index]));
            }
        }
    }
    return picture;
}

void ParseXpm(const std::string& fileName, TPicture& picture) {
    picture = DecodeXpm(ReadFileBytes(fileName));
}

TBytes EncodeXpm(const std::string& arrayName, const TPicture& picture) {
    const int width = std::min(picture.Width, kMaxWrittenSide);
    const int height = std::min(picture.Height, kMaxWrittenSide);
    std::vector<TColor32> colors;
    std::unordered_map<TColor32, int> indexOf;
    std::vector<int> pixels(std::size_t(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Alpha is dropped, so colours that differ only in alpha share one code.
            const TColor32 c = PicturePixel(picture, x, y) & 0x00FFFFFF;
            const auto [it, added] = indexOf.emplace(c, int(colors.size()));
            if (added) colors.push_back(c);
            pixels[std::size_t(y) * width + x] = it->second;
        }
    }
    int charsPerPixel = 1;
    // One character is added for each further factor of 64 needed. Up to 64 colours take 1 and up
    // to 4096 take 2. The 180 by 180 limit allows at most 32400 colours, so 3.
    for (std::size_t capacity = 64; capacity < colors.size(); capacity *= 64)
        ++charsPerPixel;
    auto code = [&](int index) {
        std::string text(charsPerPixel, ' ');
        // Most significant digit first: with two characters, index 5 gives " 4" and index 65 gives
        // "00".
        for (int i = charsPerPixel - 1; i >= 0; --i, index /= 64)
            text[i] = kCodeAlphabet[index % 64];
        return text;
    };

    std::string out = "/* XPM */\r\nstatic char *" + arrayName + "_xpm[]={\r\n";
    char header[64];
    std::snprintf(header, sizeof header, "\"%d %d %zu %d\",\r\n", width, height, colors.size(),
                  charsPerPixel);
    out += header;
    for (std::size_t i = 0; i < colors.size(); ++i) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%06X", unsigned(colors[i]));
        std::string entry = code(int(i));
        // Codes are padded to six characters, so at least three spaces separate a code from the
        // "c" key, and DecodeXpm's word reading skips them.
        entry.resize(std::max<std::size_t>(entry.size(), 6), ' ');
        out += "\"" + entry + "c #" + hex + "\",\r\n";
    }
    for (int y = 0; y < height; ++y) {
        out += '"';
        for (int x = 0; x < width; ++x)
            out += code(pixels[std::size_t(y) * width + x]);
        // Only the last row closes the array.
        out += y + 1 < height ? "\",\r\n" : "\"};\r\n";
    }
    return TBytes(out.begin(), out.end());
}

void WriteXpm(const std::string& fileName, const TPicture& picture) {
    if (picture.Empty()) throw EImageError("Cannot write an empty picture");
    const std::size_t slash = fileName.rfind('/');
    // The array name is the file name without its directory and cut at its first dot:
    // "/tmp/logo.big.xpm" gives "logo".
    std::string name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    name = name.substr(0, name.find('.'));
    WriteFileBytes(fileName, EncodeXpm(name, picture));
}

} // namespace vz
