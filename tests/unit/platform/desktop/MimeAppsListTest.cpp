/*
 * Tests text transformations of a mimeapps.list. WithDefaultApplication puts an id first on each
 * given type in Default Applications and Added Associations, and strikes it from Removed
 * Associations. WithoutDefaultApplication takes the id off the defaults of the given types only.
 * Both leave other keys, groups and comments alone, and write entries as key=a;b; with LF line
 * endings.
 */
#include "platform/desktop/MimeAppsList.h"

#include <gtest/gtest.h>

namespace vz {
namespace {

const QString kId = QStringLiteral("vistello.desktop");

// Shorthand for making kId the default for the given types.
QString Apply(const QString& text, const QStringList& types) {
    return WithDefaultApplication(text, kId, types);
}

TEST(MimeAppsListTest, TakingTheDefaultBackRestoresTheEarlierOne) {
    const QString before = "[Default Applications]\n"
                           "image/png=gimp.desktop;\n"
                           "image/gif=eog.desktop;\n"
                           "\n"
                           "[Added Associations]\n"
                           "image/png=gimp.desktop;\n";
    // chosen puts vistello first on all three defaults and adds all three to Added Associations.
    const QString chosen = Apply(before, {"image/png", "image/jpeg", "image/gif"});
    const struct {
        QStringList Unchecked;
        QString Expected;
    } cases[] = {
        {{"image/png", "image/jpeg"},
         "[Default Applications]\n"
         "image/png=gimp.desktop;\n"
         "image/gif=vistello.desktop;eog.desktop;\n"
         "\n"
         "[Added Associations]\n"
         "image/png=vistello.desktop;gimp.desktop;\n"
         "image/jpeg=vistello.desktop;\n"
         "image/gif=vistello.desktop;\n"},
        {{}, chosen},
        {{"image/png", "image/jpeg", "image/gif"},
         "[Default Applications]\n"
         "image/png=gimp.desktop;\n"
         "image/gif=eog.desktop;\n"
         "\n"
         "[Added Associations]\n"
         "image/png=vistello.desktop;gimp.desktop;\n"
         "image/jpeg=vistello.desktop;\n"
         "image/gif=vistello.desktop;\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithoutDefaultApplication(chosen, kId, c.Unchecked), c.Expected)
            << c.Unchecked.join(',').toStdString();
    // Other groups and applications are left alone.
    const QString other =
        "[Default Applications]\nimage/png=gimp.desktop;\n[X]\nimage/png=vistello.desktop;\n";
    // The same key in group [X] is untouched; only Default Applications is edited, and the text
    // comes back byte for byte.
    EXPECT_EQ(WithoutDefaultApplication(other, kId, {"image/png"}), other);
}

TEST(MimeAppsListTest, EmptyFileGetsBothGroups) {
    // The duplicate image/png is written once. An empty text gets both groups, separated by a
    // blank line.
    EXPECT_EQ(Apply(QString(), {"image/png", "image/jpeg", "image/png"}),
              "[Default Applications]\n"
              "image/png=vistello.desktop;\n"
              "image/jpeg=vistello.desktop;\n"
              "\n"
              "[Added Associations]\n"
              "image/png=vistello.desktop;\n"
              "image/jpeg=vistello.desktop;\n");
}

TEST(MimeAppsListTest, OtherEntriesGroupsAndCommentsStay) {
    const QString before = "# my defaults\n"
                           "[Default Applications]\n"
                           "text/plain=gedit.desktop;\n"
                           "image/png=gimp.desktop;eog.desktop;\n"
                           "\n"
                           "[Added Associations]\n"
                           "image/png=vistello.desktop;gimp.desktop;\n"
                           "\n"
                           "[Removed Associations]\n"
                           "image/png=vistello.desktop;other.desktop\n"
                           "image/gif=vistello.desktop;\n"
                           "image/bmp=vistello.desktop;\n"
                           "\n"
                           "[Some Other Group]\n"
                           "image/gif=keep.desktop;\n";
    // vistello is prepended to image/png's existing defaults, and Added Associations already had
    // it first, so that line is unchanged. In Removed Associations it is stripped from image/png,
    // which gains a trailing semicolon, and the gif line, left empty, is dropped. image/bmp was
    // not requested and stays, as does the other group.
    EXPECT_EQ(Apply(before, {"image/png", "image/gif"}),
              "# my defaults\n"
              "[Default Applications]\n"
              "text/plain=gedit.desktop;\n"
              "image/png=vistello.desktop;gimp.desktop;eog.desktop;\n"
              "image/gif=vistello.desktop;\n"
              "\n"
              "[Added Associations]\n"
              "image/png=vistello.desktop;gimp.desktop;\n"
              "image/gif=vistello.desktop;\n"
              "\n"
              "[Removed Associations]\n"
              "image/png=other.desktop;\n"
              "image/bmp=vistello.desktop;\n"
              "\n"
              "[Some Other Group]\n"
              "image/gif=keep.desktop;\n");
}

TEST(MimeAppsListTest, ApplyingTwiceChangesNothingMore) {
    // CRLF endings and spaces around = are accepted on input; the output uses LF, no spaces and a
    // trailing semicolon.
    const QString once =
        Apply("[Default Applications]\r\nimage/png = eog.desktop\r\n", {"image/png", "image/tiff"});
    EXPECT_EQ(once, "[Default Applications]\n"
                    "image/png=vistello.desktop;eog.desktop;\n"
                    "image/tiff=vistello.desktop;\n"
                    "\n"
                    "[Added Associations]\n"
                    "image/png=vistello.desktop;\n"
                    "image/tiff=vistello.desktop;\n");
    // Applying again must not add a second vistello where it already comes first.
    EXPECT_EQ(Apply(once, {"image/png", "image/tiff"}), once);
}

TEST(MimeAppsListTest, NoTypesLeavesTheTextAlone) {
    const QString text = "[Default Applications]\nimage/png=eog.desktop;\n";
    // An empty type list returns the text unchanged, so even an empty text gains no groups.
    EXPECT_EQ(Apply(text, {}), text);
    EXPECT_EQ(Apply(QString(), {}), QString());
}

} // namespace
} // namespace vz
