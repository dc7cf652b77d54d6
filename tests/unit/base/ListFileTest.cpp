/*
 * Tests TListFile, an ordered list of entries with a key, a value and a state, against its file
 * layout. Entry writes that layout by hand: a 4-byte little-endian key length, the key bytes, a
 * 4-byte little-endian value length, the value bytes and one state byte. Lists are filled by Add
 * or LoadFromFile and checked through Count, Get, KeyList, Items and the bytes SaveToFile writes.
 * The tests fix byte-exact round trips, which states lock an entry, how moves and renames shift
 * entries, and how short, lying, missing and unwritable files behave.
 */
#include "base/ListFile.h"
#include "base/SystemFileError.h"

#include "support/Bytes.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace vz;
using namespace vz::test;

namespace {

// One entry in the list-file layout, written out by hand.
TBytes Entry(const std::string& key, const std::string& value, std::uint8_t state = 1) {
    TBytes out;
    // Writes the low 32 bits of n, least significant byte first, so a length of 1 becomes 01 00 00
    // 00.
    auto length = [&out](std::size_t n) {
        for (int i = 0; i < 4; ++i)
            out.push_back(std::uint8_t(n >> (8 * i)));
    };
    length(key.size());
    Append(out, BytesOf(key));
    length(value.size());
    Append(out, BytesOf(value));
    // State 1 is the default and the state Add gives; the tests treat it as an ordinary,
    // changeable entry.
    out.push_back(state);
    return out;
}

// Loads into a fresh list, so nothing from an earlier load remains.
TListFile Loaded(const std::string& fileName) {
    TListFile d;
    d.LoadFromFile(fileName);
    return d;
}

// Five ordinary entries k1 to k5 in order, each valued /pics/ plus its key.
TListFile FiveEntries() {
    TListFile d;
    for (const char* key : {"k1", "k2", "k3", "k4", "k5"})
        d.Add(key, std::string("/pics/") + key);
    return d;
}

} // namespace

TEST(ListFile, SingleEntryFileIsElevenBytes) {
    TTempFolder folder;
    TListFile d;
    d.Add("a", "b");
    d.SaveToFile(folder.File("one.fav"));
    // 4 + 1 + 4 + 1 + 1 = 11 bytes: key length 1, 'a', value length 1, 'b', state 1.
    EXPECT_EQ(ReadBytes(folder.File("one.fav")),
              (TBytes{0x01, 0, 0, 0, 0x61, 0x01, 0, 0, 0, 0x62, 0x01}));
}

TEST(ListFile, FileRoundTripKeepsOrderStatesDuplicatesAndBytes) {
    TTempFolder folder;
    TBytes file;
    // The file mixes a repeated key, an empty key and value, states 2 and 7, and non-text bytes.
    // The value built with an explicit length keeps its NUL.
    Append(file, Entry("Sunset", "/home/u/Pictures/sunset.jpg"));
    Append(file, Entry("", ""));
    Append(file, Entry("gone", "/old/path.png", 2));
    Append(file, Entry("Sunset", "/second/with same key.jpg"));
    Append(file, Entry("odd", "kept as read", 7));
    Append(file, Entry("Ünïcode \xff\x00 bytes", std::string("v\0\xfe", 3)));
    WriteBytes(folder.File("in.ilst"), file);

    const TListFile d = Loaded(folder.File("in.ilst"));
    ASSERT_EQ(d.Count(), 6);
    // Index 3 is the second Sunset, because duplicates stay separate entries in file order.
    EXPECT_EQ(d.KeyList()[3], "Sunset");
    EXPECT_EQ(d.Items()[2].state, 2);
    EXPECT_EQ(d.Items()[4].state, 7);
    EXPECT_EQ(d.Get("Sunset"), "/home/u/Pictures/sunset.jpg") << "the first of equal keys";

    d.SaveToFile(folder.File("out.ilst"));
    // Saving what was loaded must give the same bytes, states and duplicates included.
    EXPECT_EQ(ReadBytes(folder.File("out.ilst")), file);
}

TEST(ListFile, StateRules) {
    TTempFolder folder;
    TBytes file;
    Append(file, Entry("normal", "n"));
    Append(file, Entry("novalue", "x", 2));
    Append(file, Entry("other", "o", 9));
    WriteBytes(folder.File("s.fav"), file);

    struct Case {
        const char* key;
        const char* get;
        bool exists;
        bool changeable;
    };
    // In these cases, state 1 reads and changes freely, and state 2 reads as "False" and is
    // locked. Any other state reads its value but is locked, and an absent key reads as "False".
    const Case cases[] = {
        {"normal", "n", true, true},       {"novalue", "False", true, false},
        {"other", "o", true, false},       {"absent", "False", false, false},
        {"NORMAL", "False", false, false}, // keys match exactly
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Each case loads afresh and works on copies, so no operation sees another's effect.
        TListFile d = Loaded(folder.File("s.fav"));
        EXPECT_EQ(d.Get(c.key), c.get);

        TListFile added = d;
        added.Add(c.key, "new");
        // Add on a locked entry leaves the whole list unchanged; on an absent key it appends the
        // entry.
        if (c.changeable || !c.exists)
            EXPECT_EQ(added.Get(c.key), "new");
        else
            EXPECT_EQ(added.Items(), d.Items()) << "Add must not change a protected entry";

        TListFile deleted = d;
        // Delete and Rename return true only for a changeable entry, and only then does Count drop
        // by one.
        EXPECT_EQ(deleted.Delete(c.key), c.changeable);
        EXPECT_EQ(deleted.Count(), d.Count() - (c.changeable ? 1 : 0));

        TListFile renamed = d;
        EXPECT_EQ(renamed.Rename(c.key, "renamed"), c.changeable);
    }
}

TEST(ListFile, AddAppendsNewKeysAndReplacesValues) {
    TListFile d;
    d.Add("x", "1");
    d.Add("y", "2");
    // Adding an existing key replaces its value in place. The key list does not grow and the state
    // stays 1.
    d.Add("x", "3");
    ASSERT_EQ(d.KeyList(), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(d.Get("x"), "3");
    EXPECT_EQ(d.Items()[0].state, 1);
}

TEST(ListFile, MoveUpOfThirdOfFiveSwapsSecondAndThirdInTheFile) {
    TTempFolder folder;
    TListFile d = FiveEntries();
    // MoveUp swaps k3 with the entry before it. Comparing the saved bytes proves the file order
    // changed too.
    EXPECT_TRUE(d.MoveUp("k3"));
    d.SaveToFile(folder.File("moved.fav"));

    TBytes expected;
    for (const char* key : {"k1", "k3", "k2", "k4", "k5"})
        Append(expected, Entry(key, std::string("/pics/") + key));
    EXPECT_EQ(ReadBytes(folder.File("moved.fav")), expected);
}

TEST(ListFile, MovesStopAtTheEndsAndIgnoreMissingKeys) {
    TListFile d = FiveEntries();
    const auto before = d.KeyList();
    EXPECT_FALSE(d.MoveUp("k1"));
    EXPECT_FALSE(d.MoveDown("k5"));
    EXPECT_FALSE(d.MoveUp("nope"));
    EXPECT_FALSE(d.MoveDown("nope"));
    EXPECT_EQ(d.KeyList(), before);
    // k4 and k5 swap places, and each value travels with its key.
    EXPECT_TRUE(d.MoveDown("k4"));
    EXPECT_EQ(d.KeyList(), (std::vector<std::string>{"k1", "k2", "k3", "k5", "k4"}));
    EXPECT_EQ(d.Get("k4"), "/pics/k4");
}

TEST(ListFile, RenameKeepsPositionAndValue) {
    struct Case {
        const char* oldKey;
        const char* newKey;
        std::vector<std::string> keys;
        const char* newValue;
    };
    // Renaming to the same key succeeds with no change. Renaming onto another key removes that
    // entry while the renamed one keeps its own place and value, so k2 -> k4 yields k1, k4, k3, k5
    // with /pics/k2.
    const Case cases[] = {
        {"k3", "three", {"k1", "k2", "three", "k4", "k5"}, "/pics/k3"},
        {"k1", "first", {"first", "k2", "k3", "k4", "k5"}, "/pics/k1"},
        {"k5", "last", {"k1", "k2", "k3", "k4", "last"}, "/pics/k5"},
        {"k2", "k2", {"k1", "k2", "k3", "k4", "k5"}, "/pics/k2"},
        // Onto another entry: it takes the value and the renamed entry's place.
        {"k2", "k4", {"k1", "k4", "k3", "k5"}, "/pics/k2"},
        {"k5", "k1", {"k2", "k3", "k4", "k1"}, "/pics/k5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.oldKey) + " -> " + c.newKey);
        TListFile d = FiveEntries();
        EXPECT_TRUE(d.Rename(c.oldKey, c.newKey));
        EXPECT_EQ(d.KeyList(), c.keys);
        EXPECT_EQ(d.Get(c.newKey), c.newValue);
        // The renamed entry, looked up at its expected position, keeps state 1.
        EXPECT_EQ(d.Items()[std::size_t(std::find(c.keys.begin(), c.keys.end(), c.newKey) -
                                        c.keys.begin())]
                      .state,
                  1);
    }
    TListFile d = FiveEntries();
    EXPECT_FALSE(d.Rename("missing", "x"));
    EXPECT_EQ(d.KeyList(), FiveEntries().KeyList());
}

TEST(ListFile, RenameOntoAProtectedEntryLosesNothing) {
    TTempFolder folder;
    TBytes file;
    Append(file, Entry("mine", "/a.jpg"));
    Append(file, Entry("locked", "/b.jpg", 2));
    WriteBytes(folder.File("p.fav"), file);
    TListFile d = Loaded(folder.File("p.fav"));
    // Renaming onto a locked entry fails and must leave both entries untouched, which the byte
    // comparison of the re-saved file checks.
    EXPECT_FALSE(d.Rename("mine", "locked"));
    d.SaveToFile(folder.File("p.fav"));
    EXPECT_EQ(ReadBytes(folder.File("p.fav")), file);
}

TEST(ListFile, ReorderingKeepsProtectedValuesAndDuplicates) {
    TTempFolder folder;
    TBytes file;
    Append(file, Entry("dup", "first"));
    Append(file, Entry("hidden", "/kept/value.jpg", 2));
    Append(file, Entry("dup", "second"));
    Append(file, Entry("tail", "t"));
    WriteBytes(folder.File("r.ilst"), file);

    TListFile d = Loaded(folder.File("r.ilst"));
    // hidden swaps with the second dup below it. After tail is deleted, the file keeps both dup
    // entries and hidden's value and state 2.
    EXPECT_TRUE(d.MoveDown("hidden"));
    EXPECT_TRUE(d.Delete("tail"));
    d.SaveToFile(folder.File("r.ilst"));

    TBytes expected;
    Append(expected, Entry("dup", "first"));
    Append(expected, Entry("dup", "second"));
    Append(expected, Entry("hidden", "/kept/value.jpg", 2));
    EXPECT_EQ(ReadBytes(folder.File("r.ilst")), expected);
}

TEST(ListFile, TruncatedLastEntryIsReadShort) {
    TBytes whole = Entry("first", "/one.jpg");
    // The first entry is 4 + 5 + 4 + 8 + 1 = 22 bytes. cut counts the bytes kept of the second
    // entry, whose key is 10 bytes and value 13.
    const std::size_t firstSize = whole.size();
    Append(whole, Entry("second key", "/two/path.jpg", 2));
    struct Case {
        std::size_t cut; // bytes of the second entry kept
        int count;
        const char* key;
        const char* value;
        std::uint8_t state;
    };
    // Once a whole key length is read, the entry is kept with whatever bytes follow, so a cut at 4
    // + 6 keeps the key "second". A missing state byte reads as 1 although the file holds 2.
    const Case cases[] = {
        {0, 1, "", "", 1},                                      // ends between entries
        {2, 1, "", "", 1},                                      // a length cut short ends the list
        {4 + 6, 2, "second", "", 1},                            // inside the key
        {4 + 10 + 2, 2, "second key", "", 1},                   // inside the value length
        {4 + 10 + 4 + 4, 2, "second key", "/two", 1},           // inside the value
        {4 + 10 + 4 + 13, 2, "second key", "/two/path.jpg", 1}, // state byte missing
    };
    TTempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cut);
        WriteBytes(folder.File("t.fav"), TBytes(whole.begin(), whole.begin() + firstSize + c.cut));
        const TListFile d = Loaded(folder.File("t.fav"));
        ASSERT_EQ(d.Count(), c.count);
        EXPECT_EQ(d.Get("first"), "/one.jpg");
        if (c.count == 2) {
            EXPECT_EQ(d.Items()[1].key, c.key);
            EXPECT_EQ(d.Items()[1].value, c.value);
            EXPECT_EQ(d.Items()[1].state, c.state);
        }
    }
}

TEST(ListFile, LyingLengthsReadOnlyWhatTheFileHas) {
    TTempFolder folder;
    // A key length of 0xFFFFFFFF with three bytes behind it yields one entry with key "abc" and an
    // empty value.
    WriteBytes(folder.File("huge.fav"), TBytes{0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b', 'c'});
    const TListFile d = Loaded(folder.File("huge.fav"));
    ASSERT_EQ(d.Count(), 1);
    EXPECT_EQ(d.Items()[0].key, "abc");
    EXPECT_EQ(d.Items()[0].value, "");
}

TEST(ListFile, LoadingEmptyMissingAndUnreadableFiles) {
    TTempFolder folder;
    TListFile d = FiveEntries();
    // A missing file is no error and keeps the current entries.
    d.LoadFromFile(folder.File("does-not-exist.fav"));
    EXPECT_EQ(d.Count(), 5) << "a missing file leaves the list";

    std::filesystem::create_directory(folder.File("a-folder.fav"));
    // A folder in place of the file throws EFileError and also keeps the entries.
    EXPECT_THROW(d.LoadFromFile(folder.File("a-folder.fav")), EFileError);
    EXPECT_EQ(d.Count(), 5) << "a failed load leaves the list";

    WriteBytes(folder.File("empty.fav"), {});
    // An existing empty file replaces the list with nothing.
    d.LoadFromFile(folder.File("empty.fav"));
    EXPECT_EQ(d.Count(), 0);

    TListFile empty;
    // An empty list saves as a zero-byte file.
    empty.SaveToFile(folder.File("written-empty.fav"));
    EXPECT_TRUE(ReadBytes(folder.File("written-empty.fav")).empty());
}

TEST(ListFile, FailedSaveLeavesTheOldFileWhole) {
    TTempFolder folder;
    const std::string name = folder.File("favorites.dat");
    TListFile old;
    old.Add("old", "/old.jpg");
    old.SaveToFile(name);
    const TBytes before = ReadBytes(name);

    TListFile big;
    big.Add("big", std::string(64 * 1024, 'x'));
    // A file size limit makes the write fail part-way, like a full disk.
    {
        // The 4096-byte limit is far below the 64 KiB value, so the write fails part-way, and the
        // error must name the file.
        test::TFileSizeLimit limit(4096);
        try {
            big.SaveToFile(name);
            ADD_FAILURE() << "saving past the size limit succeeded";
        } catch (const EFileError& e) {
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
        }
    }

    // The old file keeps its bytes, and no temporary file remains beside it.
    EXPECT_EQ(ReadBytes(name), before);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"favorites.dat"}) << "temporary file left";
    // A missing folder also throws EFileError.
    EXPECT_THROW(big.SaveToFile(folder.File("no-such-folder/x.fav")), EFileError);
}

TEST(ListFile, SaveKeepsPermissionsAndFollowsLinks) {
    TTempFolder folder;
    const std::string real = folder.File("real.ilst");
    const std::string link = folder.File("link.ilst");
    TListFile d;
    d.Add("a", "b");
    d.SaveToFile(real);
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    std::filesystem::create_symlink(real, link);

    d.Add("c", "d");
    // Saving through the link writes the real file, and both the link and the real file's mode
    // 0640 must remain.
    d.SaveToFile(link);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(Loaded(real).Get("c"), "d");
    struct stat st {};
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}
