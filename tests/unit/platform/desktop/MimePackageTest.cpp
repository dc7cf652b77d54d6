/*
 * Round-trips TMimeGlobs through MimePackageText and MimePackageGlobs, checks that MergedGlobs
 * adds without losing earlier types, and checks that damaged text yields what could be read before
 * the damage.
 */
#include "platform/desktop/MimePackage.h"

#include <gtest/gtest.h>

namespace vz {
namespace {

TEST(MimePackageTest, PackageReadsBackAsWritten) {
    // The third type puts &, < and a quote into the name and & into the pattern, so writing must
    // escape them and reading must undo it for the equality to hold.
    const TMimeGlobs globs{{"image/x-ada", {"*.ada"}},
                           {"image/x-tga", {"*.vst", "*.icb"}},
                           {"image/x-odd&<\"", {"*.a&b"}}};
    const QString text = MimePackageText(globs);
    EXPECT_TRUE(text.contains(
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">"));
    EXPECT_TRUE(text.contains("<glob pattern=\"*.ada\"/>"));
    EXPECT_EQ(MimePackageGlobs(text), globs);
}

TEST(MimePackageTest, MergingKeepsWhatWasDefined) {
    const TMimeGlobs before{{"image/x-ada", {"*.ada"}}};
    // An entry already present is not duplicated, and an empty addition returns the earlier globs
    // unchanged.
    EXPECT_EQ(MergedGlobs(before, {{"image/x-ada", {"*.ada"}}, {"image/x-mtv", {"*.mtv"}}}),
              (TMimeGlobs{{"image/x-ada", {"*.ada"}}, {"image/x-mtv", {"*.mtv"}}}));
    EXPECT_EQ(MergedGlobs(before, {}), before);
}

TEST(MimePackageTest, UnreadableTextGivesWhatCameBeforeTheDamage) {
    // Empty or non-XML text gives no types rather than an error.
    EXPECT_TRUE(MimePackageGlobs("").isEmpty());
    EXPECT_TRUE(MimePackageGlobs("not xml at all").isEmpty());
    // A package cut off after its first type still gives that type.
    const QString whole = MimePackageText({{"image/x-ada", {"*.ada"}}, {"image/x-mtv", {"*.mtv"}}});
    // 12 is the length of "</mime-type>", so the cut ends just after the first type closes.
    const QString cut = whole.left(whole.indexOf("</mime-type>") + 12);
    EXPECT_EQ(MimePackageGlobs(cut), (TMimeGlobs{{"image/x-ada", {"*.ada"}}}));
}

} // namespace
} // namespace vz
