/*
 * Checks the desktop entry handling: SplitExec breaks an Exec line into arguments by double-quote
 * rules, ExpandExec replaces field codes with the file, its URL and the entry's own keys,
 * UnescapeDesktopString resolves string escapes before quoting, and ReadApplicationEntry reads the
 * Desktop Entry group with the name for a locale. Every refusal is an EApplicationEntryError.
 */
#include "platform/shell/ApplicationEntry.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vz;

namespace {

// A failed open only records a failure; the path is returned either way.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& text) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return path;
}

// Name, icon and file path are what %c, %i and %k expand to.
TApplicationEntry EntryWithExec(const QString& exec) {
    TApplicationEntry entry;
    entry.Exec = exec;
    entry.Name = QStringLiteral("Viewer");
    entry.Icon = QStringLiteral("viewer-icon");
    entry.FilePath = QStringLiteral("/apps/viewer.desktop");
    return entry;
}

} // namespace

// Inside double quotes a backslash escapes ", $, ` and itself; quoted and unquoted runs in one
// word join; "" stays an empty argument; single quotes are ordinary characters.
TEST(ApplicationEntryTest, ExecLinesSplitIntoArguments) {
    struct TCase {
        const char* Exec;
        QStringList Expected;
    } cases[] = {
        {"viewer", {"viewer"}},
        {"  viewer   --new  ", {"viewer", "--new"}},
        {R"("/opt/My Viewer/bin" --x)", {"/opt/My Viewer/bin", "--x"}},
        {R"(sh -c "echo \"a\" \$HOME \`x\` \\")", {"sh", "-c", R"(echo "a" $HOME `x` \)"}},
        {R"(prog "" end)", {"prog", "", "end"}},
        {R"(prog a"b c"d)", {"prog", "ab cd"}},
        {"prog 'single' quotes", {"prog", "'single'", "quotes"}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(SplitExec(QString::fromUtf8(c.Exec)), c.Expected) << c.Exec;
}

TEST(ApplicationEntryTest, BrokenExecLinesAreRefused) {
    for (const char* exec : {R"(prog "unterminated)", "", "   ", R"("" --arg)"})
        EXPECT_THROW(SplitExec(QString::fromUtf8(exec)), EApplicationEntryError) << exec;
}

// %u gives a file URL with space and # percent-encoded; %i becomes two arguments; %d %D %n %N %v
// %m are dropped; %%f is a literal, so the file is still appended.
TEST(ApplicationEntryTest, FieldCodesBecomeTheFileItsUrlAndTheEntrysKeys) {
    const QString file = QStringLiteral("/pics/My Photo #1.jpg");
    const QString url = QStringLiteral("file:///pics/My%20Photo%20%231.jpg");
    struct TCase {
        const char* Exec;
        QStringList Expected;
    } cases[] = {
        {"viewer %f", {"viewer", file}},
        {"viewer %F", {"viewer", file}},
        {"viewer %u", {"viewer", url}},
        {"viewer %U --end", {"viewer", url, "--end"}},
        {"viewer --file=%f", {"viewer", "--file=" + file}},
        {"viewer %i %c %k %f",
         {"viewer", "--icon", "viewer-icon", "Viewer", "/apps/viewer.desktop", file}},
        {"viewer %d %D %n %N %v %m %f", {"viewer", file}},
        {"viewer 100%% %f", {"viewer", "100%", file}},
        // No file code: the file is still passed, last.
        {"viewer --new-window", {"viewer", "--new-window", file}},
        {"viewer %%f", {"viewer", "%f", file}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ExpandExec(EntryWithExec(QString::fromUtf8(c.Exec)), file), c.Expected) << c.Exec;
}

// Without an icon, %i leaves no argument at all, not an empty one.
TEST(ApplicationEntryTest, IconCodeVanishesWithoutAnIcon) {
    TApplicationEntry entry = EntryWithExec(QStringLiteral("viewer %i %f"));
    entry.Icon.clear();
    EXPECT_EQ(ExpandExec(entry, QStringLiteral("/a.png")), (QStringList{"viewer", "/a.png"}));
}

TEST(ApplicationEntryTest, UnknownOrIncompleteFieldCodesAreRefused) {
    for (const char* exec : {"viewer %z", "viewer %", "viewer --x=%q"})
        EXPECT_THROW(ExpandExec(EntryWithExec(QString::fromUtf8(exec)), QStringLiteral("/a")),
                     EApplicationEntryError)
            << exec;
}

// An unknown escape such as \q keeps its backslash. In the second check the string level turns
// four backslashes into two and quoting turns two into one.
TEST(ApplicationEntryTest, StringEscapesAreResolvedBeforeExecQuoting) {
    EXPECT_EQ(UnescapeDesktopString(R"(a\sb\tc\\d\ne\rf\q)"), QString("a b\tc\\d\ne\rf\\q"));
    // In the file, a backslash inside a quoted Exec argument is written four times.
    EXPECT_EQ(SplitExec(UnescapeDesktopString(R"(prog "a\\\\b")")),
              (QStringList{"prog", R"(a\b)"}));
}

// Keys outside the Desktop Entry group are ignored, and CRLF ends are accepted. de_AT matches
// exactly, de_CH falls back to de, fr_FR to the plain key; Exec[de] is not used. \; stays a
// literal semicolon and the trailing ; adds no empty type.
TEST(ApplicationEntryTest, ReadsTheDesktopEntryGroupWithTheNameForTheLocale) {
    QTemporaryDir dir;
    const QString path = WriteFile(dir, "viewer.desktop",
                                   "# comment\r\n"
                                   "[Other Group]\n"
                                   "Name=Wrong\n"
                                   "[Desktop Entry]\r\n"
                                   "Type=Application\n"
                                   "Name=Viewer\n"
                                   "Name[de]=Betrachter\n"
                                   "Name[de_AT]=Bildbetrachter\n"
                                   "Exec=viewer\\s--flag %U\n"
                                   "Exec[de]=ignored\n"
                                   "TryExec=viewer\n"
                                   "Icon=viewer-icon\n"
                                   "MimeType=image/png;image/jpeg;a\\;b;\n"
                                   "NoDisplay=true\n"
                                   "Terminal=false\n"
                                   "[Desktop Action New]\n"
                                   "Exec=other\n");
    const TApplicationEntry entry = ReadApplicationEntry(path, "viewer.desktop", "de_AT");
    EXPECT_EQ(entry.Id, "viewer.desktop");
    EXPECT_EQ(entry.FilePath, path);
    EXPECT_EQ(entry.Type, "Application");
    EXPECT_EQ(entry.Name, "Bildbetrachter");
    EXPECT_EQ(entry.Exec, "viewer --flag %U");
    EXPECT_EQ(entry.TryExec, "viewer");
    EXPECT_EQ(entry.Icon, "viewer-icon");
    EXPECT_EQ(entry.MimeTypes, (QStringList{"image/png", "image/jpeg", "a;b"}));
    EXPECT_TRUE(entry.NoDisplay);
    EXPECT_FALSE(entry.Hidden);
    EXPECT_FALSE(entry.Terminal);

    EXPECT_EQ(ReadApplicationEntry(path, "v", "de_CH").Name, "Betrachter");
    EXPECT_EQ(ReadApplicationEntry(path, "v", "fr_FR").Name, "Viewer");
}

// No group, a file of over two megabytes and a missing file must each throw with the path in the
// message.
TEST(ApplicationEntryTest, UnusableFilesAreRefusedWithTheirName) {
    QTemporaryDir dir;
    const QString noGroup = WriteFile(dir, "nogroup.desktop", "Name=x\nExec=y\n");
    const QString huge =
        WriteFile(dir, "huge.desktop", "[Desktop Entry]\n" + QByteArray(2 << 20, '#'));
    for (const QString& path : {noGroup, huge, dir.filePath("missing.desktop")}) {
        try {
            ReadApplicationEntry(path, "x", "C");
            ADD_FAILURE() << path.toStdString();
        } catch (const EApplicationEntryError& e) {
            EXPECT_NE(std::string(e.what()).find(path.toStdString()), std::string::npos)
                << e.what();
        }
    }
}
