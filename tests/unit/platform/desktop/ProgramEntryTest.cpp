/*
 * Tests DesktopExecArgument, which turns a program path into an Exec value the desktop reads back
 * as that path, and DesktopEntryText, which builds the whole entry around it.
 */
#include "platform/desktop/ProgramEntry.h"

#include <gtest/gtest.h>

namespace vz {
namespace {

TEST(ProgramEntryTest, ExecArgumentsQuotedAndEscapedAsTheDesktopReadsThem) {
    struct TCase {
        const char* Path;
        const char* Exec;
    };
    const TCase cases[] = {
        {"/opt/vz/bin/vistello", "/opt/vz/bin/vistello"},
        {"/home/a b/vistello", "\"/home/a b/vistello\""},
        {"/x/100%/vistello", "/x/100%%/vistello"},
        {"/x/$HOME/vistello", "\"/x/\\\\$HOME/vistello\""},
        {"/x/say \"hi\"/v", "\"/x/say \\\\\"hi\\\\\"/v\""},
        {"/x/back\\slash", "\"/x/back\\\\\\\\slash\""},
        {"/x/it's;`rm`/v", "\"/x/it's;\\\\`rm\\\\`/v\""},
        {"/x/50% off/v", "\"/x/50%% off/v\""},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(DesktopExecArgument(QString::fromUtf8(c.Path)), QString::fromUtf8(c.Exec))
            << c.Path;
}

// A newline or tab would break the entry's line structure, for instance by starting a new key, so
// DesktopExecArgument throws EProgramEntryError instead.
TEST(ProgramEntryTest, ControlCharactersInThePathAreRefused) {
    EXPECT_THROW(DesktopExecArgument(QStringLiteral("/x/line\nExec=evil")), EProgramEntryError);
    EXPECT_THROW(DesktopExecArgument(QStringLiteral("/x/tab\there")), EProgramEntryError);
}

// The duplicate image/png and the empty type are left out. The path with a space is quoted before
// %f is added, MimeType ends with a semicolon, and the text ends with a newline.
TEST(ProgramEntryTest, EntryNamesTheProgramAndEachTypeOnce) {
    const QString text =
        DesktopEntryText(QStringLiteral("/opt/my apps/vistello"),
                         {QStringLiteral("image/png"), QStringLiteral("image/jpeg"),
                          QStringLiteral("image/png"), QString()});
    const QStringList lines = text.split(QLatin1Char('\n'));
    EXPECT_EQ(lines.first(), "[Desktop Entry]");
    EXPECT_TRUE(lines.contains("Type=Application"));
    EXPECT_TRUE(lines.contains("Name=Vistello Zavo"));
    EXPECT_TRUE(lines.contains("Exec=\"/opt/my apps/vistello\" %f"));
    EXPECT_TRUE(lines.contains("MimeType=image/png;image/jpeg;"));
    EXPECT_TRUE(text.endsWith(QLatin1Char('\n')));
}

} // namespace
} // namespace vz
