/*
 * Reads and writes the MTV header: two fields, one ended by a space and one by a line feed, then a
 * required zero byte that marks where the RGB pixels start.
 */
#include "imaging/files/MtvFormat.h"

#include "imaging/files/DataChecks.h"

namespace vz {

namespace {

// Characters up to `stop` (at most 256 of them); the stop character is consumed.
std::string ReadField(const TBytes& file, std::size_t& pos, char stop) {
    std::string text;
    // A field longer than 256 characters is cut off there, and the next field is read from the
    // following byte.
    while (pos < file.size() && text.size() < 256) {
        const char c = char(file[pos++]);
        if (c == stop) break;
        text += c;
    }
    return text;
}

} // namespace

bool ReadMtvHeader(const TBytes& file, TRawImage& raw) {
    std::size_t pos = 0;
    const std::string width = ReadField(file, pos, ' ');
    const std::string height = ReadField(file, pos, '\n');
    if (pos >= file.size() || file[pos] != 0) return false;
    raw.Width = StrToInt(width);
    raw.Height = StrToInt(height);
    raw.Layout = TRawImage::LayoutRGB;
    raw.Arrangement = TRawImage::Interleaved;
    raw.BottomUp = false;
    // For "640 480\n" followed by the zero byte, pos stops at 8, the zero sits there, and the
    // pixels begin at 9.
    raw.DataOffset = std::int32_t(pos + 1);
    return true;
}

TBytes MtvHeader(int width, int height) {
    const std::string text = std::to_string(width) + " " + std::to_string(height) + "\n";
    TBytes out(text.begin(), text.end());
    out.push_back(0);
    return out;
}

} // namespace vz
