#include "imaging/files/AlbumMask.h"
#include "imaging/files/FormatTable.h"

#include <gtest/gtest.h>

namespace vz {
namespace {

struct TMaskCase {
    const char* Path;
    bool IsFolder;
    const char* Masks;
    bool Shown;
};

std::string AllFilesMask() {
    return AlbumFilters().front().Pattern;
}

TEST(AlbumMask, PngEntryShowsBothCasesOfPngOnly) {
    const std::string png = "*.png";
    EXPECT_TRUE(AlbumShowsItem("/pics/a.png", false, png));
    EXPECT_FALSE(AlbumShowsItem("/pics/b.jpg", false, png));
    EXPECT_TRUE(AlbumShowsItem("/pics/c.PNG", false, png));
}

TEST(AlbumMask, SubstringRuleOfTheFilter) {
    const std::string all = AllFilesMask();
    const TMaskCase cases[] = {
        {"/p/notes", false, "*.*", true},        // everything passes "*.*"
        {"/p/notes", false, all.c_str(), false}, // no extension: never found
        {"/p/notes", false, "*.png", false},
        {"/p/x.JP", false, all.c_str(), true}, // beginning of ".jpg"
        {"/p/x.jp", false, "*.jpg", true},
        {"/p/x.TI", false, all.c_str(), true},
        {"/p/x.jp", false, "*.png", false},
        {"/p/x.txt", false, all.c_str(), false},
        {"/p/x.tiff", false, all.c_str(), true},
        {"/p/x.Tiff", false, "*.tif", false}, // ".TIFF" is not inside "*.TIF"
        {"/p/x.tif", false, "*.tiff", true},
        {"/p.png/notes", false, all.c_str(), false}, // a dot in the folder is no extension
        {"/p/sub", true, "*.png", true},             // folders are never hidden
        {"/p/.png", false, "*.png", true},           // hidden file: the whole name is the extension
        {"/p/.bashrc", false, all.c_str(), false},
    };
    for (const TMaskCase& c : cases)
        EXPECT_EQ(AlbumShowsItem(c.Path, c.IsFolder, c.Masks), c.Shown)
            << c.Path << " under " << (std::string(c.Masks).size() > 20 ? "All Files" : c.Masks);
}

} // namespace
} // namespace vz
