#include "platform/KeyStoreFile.h"

#include <gtest/gtest.h>

namespace vz {
namespace {

const QString kKey = QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\TREVOSK\\VistelloZavo\\View");

TEST(KeyStoreFileTest, WritesTheDocumentedFileFormat) {
    TKeyStoreFile doc;
    doc.SetValue(kKey, QStringLiteral("Zoom"), QStringLiteral("20"));
    doc.SetValue(kKey, QStringLiteral("Center"), QStringLiteral("1"));
    doc.SetValue(QStringLiteral("HKEY_CLASSES_ROOT\\.jpg"), QString(), QStringLiteral("Vistello"));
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
        doc.SetValue(kKey, QStringLiteral("v%1").arg(i), texts[i]);
        if (!texts[i].isEmpty())
            doc.SetValue(QStringLiteral("Names"), texts[i], QString::number(i));
    }
    const TKeyStoreFile back = TKeyStoreFile::Parse(doc.Serialize());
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
    doc.SetValue(QStringLiteral("hkey_current_user\\SOFTWARE\\a"), QStringLiteral("ZOOM"),
                 QStringLiteral("2"));
    ASSERT_EQ(doc.Keys().size(), 1u);
    EXPECT_EQ(doc.Keys()[0].Path, QStringLiteral("HKEY_CURRENT_USER\\Software\\A"));
    ASSERT_EQ(doc.Keys()[0].Values.size(), 1u);
    EXPECT_EQ(doc.Keys()[0].Values[0].Name, QStringLiteral("Zoom"));
    EXPECT_EQ(doc.Keys()[0].Values[0].Data, QStringLiteral("2"));
}

TEST(KeyStoreFileTest, ParsesHandEditedFilesLeniently) {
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
    ASSERT_EQ(a.Values.size(), 3u);
    EXPECT_EQ(a.Values[0].Name, QStringLiteral("x"));
    EXPECT_EQ(a.Values[0].Data, QStringLiteral("3"));
    EXPECT_EQ(a.Values[1].Data, QStringLiteral("\\q\\"));
    EXPECT_EQ(a.Values[2].Name, QStringLiteral("z"));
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

    EXPECT_TRUE(doc.KeyExists(QStringLiteral("H\\Root"))); // only through its subkeys
    EXPECT_TRUE(doc.KeyExists(QStringLiteral("h\\root\\toolbar")));
    EXPECT_TRUE(doc.KeyExists(QStringLiteral("H\\Root\\Empty")));
    EXPECT_FALSE(doc.KeyExists(QStringLiteral("H\\Root\\Tool")));
    EXPECT_EQ(doc.SubKeyNames(QStringLiteral("H\\Root")),
              QStringList({"Toolbar", "ToolbarX", "View", "Empty"}));
    EXPECT_EQ(doc.SubKeyNames(QStringLiteral("H\\Root\\Toolbar")),
              QStringList({"Available", "Current"}));

    EXPECT_TRUE(doc.RemoveKey(QStringLiteral("H\\Root\\TOOLBAR")));
    EXPECT_FALSE(doc.KeyExists(QStringLiteral("H\\Root\\Toolbar")));
    EXPECT_FALSE(doc.KeyExists(QStringLiteral("H\\Root\\Toolbar\\Current")));
    EXPECT_TRUE(doc.KeyExists(QStringLiteral("H\\Root\\ToolbarX")));
    EXPECT_TRUE(doc.KeyExists(QStringLiteral("H\\Root\\View")));
    EXPECT_FALSE(doc.RemoveKey(QStringLiteral("H\\Root\\Toolbar")));

    EXPECT_TRUE(doc.RemoveValue(QStringLiteral("H\\Root\\View"), QStringLiteral("zoom")));
    EXPECT_FALSE(doc.RemoveValue(QStringLiteral("H\\Root\\View"), QStringLiteral("Zoom")));
    EXPECT_TRUE(doc.KeyExists(QStringLiteral("H\\Root\\View"))); // an emptied key stays
}

} // namespace
} // namespace vz
