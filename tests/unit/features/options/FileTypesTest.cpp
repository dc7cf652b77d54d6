/*
 * Checks the file-type helpers. They split the extensions file into usable lines and map
 * extensions to desktop MIME types. They also check two shipped files in the program folder
 * against the format table and the codec plug-ins found there: the extensions file must list
 * exactly the readable extensions in table-then-plug-in order, and the desktop entry must offer
 * exactly their MIME types.
 */
#include "features/options/FileTypes.h"

#include "imaging/files/FormatTable.h"
#include "imaging/files/ImagePlugins.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace vz {
namespace {

using TLines = std::vector<std::string>;

// Reads a shipped file from the program folder whole; a missing file gives an empty string, which
// the callers' checks then report.
std::string ShippedFile(const std::string& name) {
    const char* bin = std::getenv("VZ_BIN_DIR");
    std::ifstream in(std::string(bin ? bin : ".") + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Blank lines are dropped and spaces and tabs are trimmed, so "  gif \t" gives gif. A line with a
// backslash or a control character is dropped whole, and empty text gives no lines.
TEST(FileTypesTest, LinesEndWithCrLfOrALoneCrOrLf) {
    struct TCase {
        std::string Text;
        TLines Expected;
    };
    const TCase cases[] = {
        {"jpg\r\npng\r\n", {"jpg", "png"}},
        {"jpg\rpng\nbmp", {"jpg", "png", "bmp"}},
        {"\r\n\r\n  gif \t\r\n\n", {"gif"}},
        // A backslash would name a key below the extension's; control characters no key.
        {"tif\r\nbad\\key\r\nx\x01y\r\npcx", {"tif", "pcx"}},
        {"", {}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ExtensionsFileLines(c.Text), c.Expected) << c.Text;
}

// Extensions match without letter case. JPEG and jfif share jpg's type, which is listed once, in
// order of first appearance, and unknown extensions add nothing. HEIC and heif both give
// image/heif once.
TEST(FileTypesTest, MimeTypesOnceEachAndOnlyForKnownExtensions) {
    EXPECT_EQ(MimeTypesOf({"jpg", "JPEG", "png", "nosuch", "jfif"}),
              (TLines{"image/jpeg", "image/png"}));
    EXPECT_EQ(MimeTypeOfExtension("tif"), "image/tiff");
    EXPECT_EQ(MimeTypeOfExtension("nosuch"), "");
    // The formats of the codec plug-ins have their desktop types too.
    EXPECT_EQ(MimeTypesOf({"webp", "HEIC", "heif", "avif", "jxl", "dng", "NEF", "rwl"}),
              (TLines{"image/webp", "image/heif", "image/avif", "image/jxl", "image/x-adobe-dng",
                      "image/x-nikon-nef", "image/x-leica-rwl"}));
}

// The file must name every extension the format table can read, lower-cased and in table order,
// then those of the plug-ins. Extensions the table can only write must not appear.
TEST(FileTypesTest, ShippedExtensionsFileNamesExactlyTheReadableExtensions) {
    const std::string text = ShippedFile(kExtensionsFileName);
    ASSERT_FALSE(text.empty()) << "Extensions.inf is missing from the program folder";
    // Every line ends with CR LF.
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    // Together with the CR LF ending checked just above, equal counts of LF and CR bytes are taken
    // as every line ending in CR LF.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'),
              std::count(text.begin(), text.end(), '\r'));
    TLines shipped = ExtensionsFileLines(text);
    TLines readable;
    for (const TFormatEntry& row : FormatTable()) {
        // Skips the first character of the table's extension and lower-cases the rest, the form
        // the file uses.
        std::string extension = row.Extension + 1;
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        if (row.ReadKind != TReadKind::None)
            readable.push_back(extension);
        else
            EXPECT_EQ(std::count(shipped.begin(), shipped.end(), extension), 0) << extension;
    }
    // The plug-ins of the program folder add theirs after the table's.
    for (const TPluginFormat& format : PluginLoadFormats(TImagePlugins(std::getenv("VZ_BIN_DIR"))))
        readable.push_back(format.Extension);
    // Compared as ordered lists, so a wrong order or a repeated extension fails here too.
    EXPECT_EQ(shipped, readable);
    EXPECT_NE(std::find(shipped.begin(), shipped.end(), "jpg"), shipped.end());
#ifdef VZ_CODEC_PLUGINS
    // Only in builds with the codec plug-ins, each of their extensions must appear exactly once.
    for (const char* extension : {"webp", "avif", "heic", "jxl", "dng", "cr3", "rwl"})
        EXPECT_EQ(std::count(shipped.begin(), shipped.end(), extension), 1) << extension;
#endif
}

// The MimeType line must hold the types of all readable extensions, each followed by ';', with the
// line ending right after the last one.
TEST(FileTypesTest, ShippedDesktopEntryListsTheTypesOfTheReadableExtensions) {
    const std::string entry = ShippedFile("vistello.desktop");
    std::string expected = "\nMimeType=";
    for (const std::string& type :
         MimeTypesOf(ReadableExtensions(TImagePlugins(std::getenv("VZ_BIN_DIR")))))
        expected += type + ";";
    EXPECT_NE(entry.find(expected + "\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nExec=vistello %f\n"), std::string::npos) << entry;
    // The type of the extension the program only writes is not offered.
    EXPECT_EQ(entry.find("image/x-vistello-raw"), std::string::npos);
}

} // namespace
} // namespace vz
