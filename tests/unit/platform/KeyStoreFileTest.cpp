/*
 * Tests the in-memory key document behind the INI-style store. It covers the serialized format and
 * escaping, round trips of awkward texts, value order, case-insensitive matching that keeps the
 * first spelling, and lenient parsing. It also covers path normalization, key tree operations,
 * carry-over of unparsed lines, the text check, and agreement of its lookup indexes with a linear
 * scan. Values go in through SetValue(path, name, data) and come out through FindValue, FindKey or
 * Keys(). Serialize and Parse convert to and from the file text, and most tests make that round
 * trip.
 */
#include "platform/KeyStoreFile.h"

#include <gtest/gtest.h>

namespace vz {
namespace {

// A full key path reused by several tests; its backslashes separate path components.
const QString kKey = QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\TREVOSK\\VistelloZavo\\View");

TEST(KeyStoreFileTest, WritesTheDocumentedFileFormat) {
    TKeyStoreFile doc;
    doc.SetValue(kKey, QStringLiteral("Zoom"), QStringLiteral("20"));
    doc.SetValue(kKey, QStringLiteral("Center"), QStringLiteral("1"));
    doc.SetValue(QStringLiteral("HKEY_CLASSES_ROOT\\.jpg"), QString(), QStringLiteral("Vistello"));
    // Keys appear in first-written order, separated by one blank line. An empty value name is
    // written as '@'.
    EXPECT_EQ(doc.Serialize().toStdString(),
              "[HKEY_CURRENT_USER\\SOFTWARE\\TREVOSK\\VistelloZavo\\View]\n"
              "Zoom=20\n"
              "Center=1\n"
              "\n"
              "[HKEY_CLASSES_ROOT\\.jpg]\n"
              "@=Vistello\n");
}

TEST(KeyStoreFileTest, EscapesValuesAndNamesAsDocumented) {
    struct Case {
        const char* name;
        const char* data;
        const char* line;
    } cases[] = {
        {"v", "C:\\dir\\file", "v=C:\\\\dir\\\\file"},
        {"v", "one\ntwo", "v=one\\ntwo"},
        {"v", "cr\rlf", "v=cr\\rlf"},
        {"v", "[not a section]", "v=\\[not a section]"},
        {"v", "mid[dle", "v=mid[dle"},
        {"v", "a=b", "v=a=b"},
        {"v", "\\n", "v=\\\\n"},
        {"", "default", "@=default"},
        {"@", "at", "\\@=at"},
        {"a=b", "x", "a\\=b=x"},
        {"[s", "x", "\\[s=x"},
        {"back\\slash", "x", "back\\\\slash=x"},
    };
    for (const Case& c : cases) {
        TKeyStoreFile doc;
        doc.SetValue(QStringLiteral("K"), QString::fromUtf8(c.name), QString::fromUtf8(c.data));
        EXPECT_EQ(doc.Serialize().toStdString(), std::string("[K]\n") + c.line + "\n")
            << "name " << c.name << " data " << c.data;
    }
}

TEST(KeyStoreFileTest, EveryNameAndValueSurvivesARoundTrip) {
    const QStringList texts = {
        QString(),
        QStringLiteral("plain"),
        QStringLiteral("a\\b\\\\c\\"),
        QStringLiteral("line1\nline2\n"),
        QStringLiteral("\r\n\r\n"),
        QStringLiteral("[leading"),
        QStringLiteral("[HKEY_CURRENT_USER\\Evil]"),
        QStringLiteral("\n[HKEY_CURRENT_USER\\Evil]\nx=y"),
        QStringLiteral("=starts=with=equals"),
        QStringLiteral("@"),
        QStringLiteral("\\@"),
        QStringLiteral("\\[x"),
        QStringLiteral("  spaces  "),
        QStringLiteral("Ünïcødé € 漢字"),
        QStringLiteral("\\n is not a line break"),
        QStringLiteral("tab\there"),
    };
    TKeyStoreFile doc;
    for (int i = 0; i < texts.size(); ++i) {
        // Each text is stored both as the data of vN and, unless empty, as a value name in key
        // "Names". An empty name would be the default value "@".
        doc.SetValue(kKey, QStringLiteral("v%1").arg(i), texts[i]);
        if (!texts[i].isEmpty())
            doc.SetValue(QStringLiteral("Names"), texts[i], QString::number(i));
    }
    const TKeyStoreFile back = TKeyStoreFile::Parse(doc.Serialize());
    // Only two keys may come back, kKey and "Names", so no text may have been parsed as a section
    // header.
    ASSERT_EQ(back.Keys().size(), 2u);
    ASSERT_EQ(back.Keys()[0].Values.size(), static_cast<size_t>(texts.size()));
    for (int i = 0; i < texts.size(); ++i) {
        const TKeyStoreValue* value = back.FindValue(kKey, QStringLiteral("v%1").arg(i));
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->Data, texts[i]) << i;
        if (texts[i].isEmpty()) continue;
        const TKeyStoreValue* named = back.FindValue(QStringLiteral("Names"), texts[i]);
        ASSERT_NE(named, nullptr) << i;
        EXPECT_EQ(named->Name, texts[i]);
        EXPECT_EQ(named->Data, QString::number(i));
    }
}

TEST(KeyStoreFileTest, ValuesKeepTheOrderTheyWereFirstWritten) {
    TKeyStoreFile doc;
    for (const char* name : {"2", "0", "10", "1"})
        doc.SetValue(kKey, QString::fromLatin1(name), QStringLiteral("a"));
    // Changing an existing value keeps its position, while removing a value and setting it again
    // appends it. That gives 2, 0, 1, 10.
    doc.SetValue(kKey, QStringLiteral("0"), QStringLiteral("changed")); // keeps its place
    doc.RemoveValue(kKey, QStringLiteral("10"));
    doc.SetValue(kKey, QStringLiteral("10"), QStringLiteral("again")); // goes to the end
    const TKeyStoreFile back = TKeyStoreFile::Parse(doc.Serialize());
    QStringList names;
    for (const TKeyStoreValue& value : back.FindKey(kKey)->Values)
        names.append(value.Name);
    EXPECT_EQ(names, QStringList({"2", "0", "1", "10"}));
    EXPECT_EQ(back.FindValue(kKey, QStringLiteral("0"))->Data, QStringLiteral("changed"));
}

TEST(KeyStoreFileTest, NamesAndPathsIgnoreLetterCaseAndKeepTheirSpelling) {
    TKeyStoreFile doc;
    doc.SetValue(QStringLiteral("HKEY_CURRENT_USER\\Software\\A"), QStringLiteral("Zoom"),
                 QStringLiteral("1"));
    // The second write differs only in letter case. It must hit the same key and value, update the
    // data, and keep the first spelling of path and name.
    doc.SetValue(QStringLiteral("hkey_current_user\\SOFTWARE\\a"), QStringLiteral("ZOOM"),
                 QStringLiteral("2"));
    ASSERT_EQ(doc.Keys().size(), 1u);
    EXPECT_EQ(doc.Keys()[0].Path, QStringLiteral("HKEY_CURRENT_USER\\Software\\A"));
    ASSERT_EQ(doc.Keys()[0].Values.size(), 1u);
    EXPECT_EQ(doc.Keys()[0].Values[0].Name, QStringLiteral("Zoom"));
    EXPECT_EQ(doc.Keys()[0].Values[0].Data, QStringLiteral("2"));
}

TEST(KeyStoreFileTest, ParsesHandEditedFilesLeniently) {
    // This text has a byte order mark, a value before any section, trailing spaces after ']' and a
    // line without '='. It has an unknown escape, a nameless "[]" section, a header missing ']', a
    // repeated section in other letter case, and no final line break.
    const QByteArray text = "\xEF\xBB\xBF" // byte order mark
                            "orphan=before any section\r\n"
                            "[HKEY_CURRENT_USER\\A]  \r\n"
                            "x=1\r\n"
                            "no separator line\n"
                            "\n"
                            "unknown=\\q\\\n" // unknown escape, trailing backslash
                            "[]\n"
                            "lost=in a nameless section\n"
                            "[HKEY_CURRENT_USER\\B\n" // header without "]"
                            "y=2\n"
                            "[hkey_current_user\\a]\n" // the first section again
                            "x=3\n"
                            "z=4"; // no final line break
    const TKeyStoreFile doc = TKeyStoreFile::Parse(text);
    ASSERT_EQ(doc.Keys().size(), 2u);
    const TKeyStoreKey& a = doc.Keys()[0];
    EXPECT_EQ(a.Path, QStringLiteral("HKEY_CURRENT_USER\\A"));
    // The lines kept are x (overwritten to 3 by the repeated section), the line holding the
    // unknown escape, and z. The orphan and the nameless section's line are not values.
    ASSERT_EQ(a.Values.size(), 3u);
    EXPECT_EQ(a.Values[0].Name, QStringLiteral("x"));
    EXPECT_EQ(a.Values[0].Data, QStringLiteral("3"));
    // An unknown escape and a trailing backslash are kept literally.
    EXPECT_EQ(a.Values[1].Data, QStringLiteral("\\q\\"));
    EXPECT_EQ(a.Values[2].Name, QStringLiteral("z"));
    // A header without its closing ']' still opens key B.
    EXPECT_EQ(doc.FindValue(QStringLiteral("HKEY_CURRENT_USER\\B"), QStringLiteral("y"))->Data,
              QStringLiteral("2"));
    EXPECT_EQ(doc.FindValue(QStringLiteral("HKEY_CURRENT_USER\\A"), QStringLiteral("orphan")),
              nullptr);
}

TEST(KeyStoreFileTest, NormalizesKeyPaths) {
    struct Case {
        const char* in;
        const char* out; // nullptr: not a key path
    } cases[] = {
        {"A\\B", "A\\B"},    {"\\Control Panel\\desktop\\", "Control Panel\\desktop"},
        {"A\\\\B", "A\\B"},  {"", nullptr},
        {"\\\\", nullptr},   {"A\nB", nullptr},
        {"A\\B\r", nullptr}, {".jpg", ".jpg"},
    };
    for (const Case& c : cases) {
        const std::optional<QString> path = TKeyStoreFile::NormalizePath(QString::fromUtf8(c.in));
        if (c.out == nullptr)
            EXPECT_FALSE(path.has_value()) << c.in;
        else
            EXPECT_EQ(path.value_or(QString()), QString::fromUtf8(c.out)) << c.in;
    }
}

TEST(KeyStoreFileTest, KeyTreeOperations) {
    TKeyStoreFile doc;
    doc.SetValue(QStringLiteral("H\\Root\\Toolbar\\Available"), QStringLiteral("0"), "a");
    doc.SetValue(QStringLiteral("H\\Root\\Toolbar\\Current"), QStringLiteral("0"), "b");
    doc.SetValue(QStringLiteral("H\\Root\\ToolbarX"), QStringLiteral("v"), "c");
    doc.SetValue(QStringLiteral("H\\Root\\View"), QStringLiteral("Zoom"), "20");
    doc.CreateKey(QStringLiteral("H\\Root\\Empty"));

    // Nothing creates "H\Root" directly, yet it exists because keys lie beneath it.
    EXPECT_TRUE(doc.KeyExists(QStringLiteral("H\\Root"))); // only through its subkeys
    EXPECT_TRUE(doc.KeyExists(QStringLiteral("h\\root\\toolbar")));
    EXPECT_TRUE(doc.KeyExists(QStringLiteral("H\\Root\\Empty")));
    // "Tool" is only a text prefix of "Toolbar" and not a path component, so it does not exist.
    EXPECT_FALSE(doc.KeyExists(QStringLiteral("H\\Root\\Tool")));
    // Subkey names are listed once each, in the order their first key was created.
    EXPECT_EQ(doc.SubKeyNames(QStringLiteral("H\\Root")),
              QStringList({"Toolbar", "ToolbarX", "View", "Empty"}));
    EXPECT_EQ(doc.SubKeyNames(QStringLiteral("H\\Root\\Toolbar")),
              QStringList({"Available", "Current"}));

    // Removal ignores letter case and takes the whole subtree. The sibling "ToolbarX" stays
    // because matching stops at the separator.
    EXPECT_TRUE(doc.RemoveKey(QStringLiteral("H\\Root\\TOOLBAR")));
    EXPECT_FALSE(doc.KeyExists(QStringLiteral("H\\Root\\Toolbar")));
    EXPECT_FALSE(doc.KeyExists(QStringLiteral("H\\Root\\Toolbar\\Current")));
    EXPECT_TRUE(doc.KeyExists(QStringLiteral("H\\Root\\ToolbarX")));
    EXPECT_TRUE(doc.KeyExists(QStringLiteral("H\\Root\\View")));
    // Removing a key that is already gone reports false.
    EXPECT_FALSE(doc.RemoveKey(QStringLiteral("H\\Root\\Toolbar")));

    // Value names also match regardless of case, and a second removal reports false.
    EXPECT_TRUE(doc.RemoveValue(QStringLiteral("H\\Root\\View"), QStringLiteral("zoom")));
    EXPECT_FALSE(doc.RemoveValue(QStringLiteral("H\\Root\\View"), QStringLiteral("Zoom")));
    EXPECT_TRUE(doc.KeyExists(QStringLiteral("H\\Root\\View"))); // an emptied key stays
}

// Lines the parser does not understand are written back as they were: those before
// the first section first, the others in the section they were found in, also after
// the store was changed and read again.
TEST(KeyStoreFileTest, UnreadableLinesAreCarriedOverVerbatim) {
    // Holds a comment line and an orphan value before any section, an unparseable line in A, and a
    // nameless section with its line. B contains a comment.
    const QByteArray text = "; written by hand\n"
                            "orphan=before any section\n"
                            "[HKEY_CURRENT_USER\\A]\n"
                            "x=1\n"
                            "no separator, but \xC3\xA9 and \\ kept\n"
                            "[]\n"
                            "lost=after a nameless section\n"
                            "[HKEY_CURRENT_USER\\B]\n"
                            "# comment in B\n"
                            "y=2\n";
    TKeyStoreFile doc = TKeyStoreFile::Parse(text);
    // Lines before the first section are kept as the preamble, in their order.
    EXPECT_EQ(doc.Preamble(), QStringList({"; written by hand", "orphan=before any section"}));
    doc.SetValue(QStringLiteral("HKEY_CURRENT_USER\\A"), QStringLiteral("x"), "changed");
    doc.SetValue(QStringLiteral("HKEY_CURRENT_USER\\C"), QStringLiteral("z"), "new");
    // Parsed values are written before the carried lines of their section, which is why "# comment
    // in B" moves below y=2. The nameless section travels with A's block. A new key is appended
    // last.
    const std::string expected = "; written by hand\n"
                                 "orphan=before any section\n"
                                 "\n"
                                 "[HKEY_CURRENT_USER\\A]\n"
                                 "x=changed\n"
                                 "no separator, but \xC3\xA9 and \\ kept\n"
                                 "[]\n"
                                 "lost=after a nameless section\n"
                                 "\n"
                                 "[HKEY_CURRENT_USER\\B]\n"
                                 "y=2\n"
                                 "# comment in B\n"
                                 "\n"
                                 "[HKEY_CURRENT_USER\\C]\n"
                                 "z=new\n";
    EXPECT_EQ(doc.Serialize().toStdString(), expected);
    // Parsing the output and serializing it again must reproduce it exactly.
    EXPECT_EQ(TKeyStoreFile::Parse(doc.Serialize()).Serialize().toStdString(), expected);
    // The "lost" line is written inside A's block but is not a value of A.
    EXPECT_EQ(doc.FindValue(QStringLiteral("HKEY_CURRENT_USER\\A"), QStringLiteral("lost")),
              nullptr);
}

TEST(KeyStoreFileTest, OnlyUtf8TextWithoutNulBytesIsParseable) {
    const struct {
        QByteArray Bytes;
        bool Text;
    } cases[] = {
        {QByteArray(), true},
        {QByteArray("[K]\nv=1\n"), true},
        {QByteArray("\xEF\xBB\xBF[K]\nv=caf\xC3\xA9\n"), true},
        {QByteArray("[K]\nv=caf\xE9\n"), false}, // Latin-1
        {QByteArray("[K]\nv=1\n\0\0\0", 11), false},
        {QByteArray("\xFF\xFE[\0K\0]\0", 8), false}, // UTF-16
        {QByteArray("\xC3"), false},                 // cut inside a character
    };
    for (const auto& c : cases)
        EXPECT_EQ(TKeyStoreFile::IsText(c.Bytes), c.Text) << c.Bytes.toHex().toStdString();
}

// The indexes give what a search through every key and value gives, through any
// sequence of changes (names in changing letter case, deletions of whole trees).
TEST(KeyStoreFileTest, IndexesAgreeWithTheKeysThroughAnySequenceOfChanges) {
    const QStringList paths = {"H\\A", "H\\A\\B", "H\\a\\c", "H\\A\\B\\D", "H\\E", "G\\A"};
    const QStringList names = {"", "v", "V", "w", "x"};
    // Reference lookup: a plain scan comparing path and name without regard to case.
    auto linearValue = [](const TKeyStoreFile& doc, const QString& path,
                          const QString& name) -> const TKeyStoreValue* {
        for (const TKeyStoreKey& key : doc.Keys())
            if (key.Path.compare(path, Qt::CaseInsensitive) == 0)
                for (const TKeyStoreValue& value : key.Values)
                    if (value.Name.compare(name, Qt::CaseInsensitive) == 0) return &value;
        return nullptr;
    };
    // A path exists if a key is stored under it exactly, or if any stored key lies below it.
    auto linearExists = [](const TKeyStoreFile& doc, const QString& path) {
        for (const TKeyStoreKey& key : doc.Keys())
            if (key.Path.compare(path, Qt::CaseInsensitive) == 0 ||
                key.Path.startsWith(path + "\\", Qt::CaseInsensitive))
                return true;
        return false;
    };
    // Children are the first component below the path, listed once ignoring case, in key order.
    auto linearChildren = [](const TKeyStoreFile& doc, const QString& path) {
        QStringList children;
        for (const TKeyStoreKey& key : doc.Keys()) {
            if (!key.Path.startsWith(path + "\\", Qt::CaseInsensitive)) continue;
            const QString child = key.Path.mid(path.size() + 1).section('\\', 0, 0);
            if (!children.contains(child, Qt::CaseInsensitive)) children << child;
        }
        return children;
    };
    TKeyStoreFile doc;
    unsigned seed = 12345;
    // A linear congruential generator with a fixed seed replays the same 3000 steps on every run.
    // The higher bits after the shift are used, since the low bits of such generators repeat
    // quickly.
    auto next = [&](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % unsigned(n));
    };
    for (int step = 0; step < 3000; ++step) {
        QString path = paths[next(paths.size())];
        // Half the paths are upper-cased, so the indexes must fold case the same way the scan
        // does.
        if (next(2)) path = path.toUpper();
        const QString name = names[next(names.size())];
        // Half the steps set a value, and a sixth each remove a value or create a key. In the last
        // sixth, one time in four a whole tree is removed.
        switch (next(6)) {
        case 0:
        case 1:
        case 2:
            doc.SetValue(path, name, QString::number(step));
            break;
        case 3: {
            const bool existed = linearValue(doc, path, name) != nullptr;
            // RemoveValue must report true exactly when the scan found the value first.
            ASSERT_EQ(doc.RemoveValue(path, name), existed) << step;
            break;
        }
        case 4:
            doc.CreateKey(path);
            break;
        default:
            if (next(4) == 0) doc.RemoveKey(path);
            break;
        }
        // "H" and "G" exist only through subkeys, and the deepest path below D never exists. Both
        // kinds test indirect existence.
        for (const QString& p : paths + QStringList{"H", "G", "H\\A\\B\\D\\X"}) {
            for (const QString& n : names)
                ASSERT_EQ(doc.FindValue(p, n), linearValue(doc, p, n)) << step;
            ASSERT_EQ(doc.KeyExists(p), linearExists(doc, p)) << step << " " << p.toStdString();
            ASSERT_EQ(doc.SubKeyNames(p), linearChildren(doc, p)) << step;
        }
    }
}

} // namespace
} // namespace vz
