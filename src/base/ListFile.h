#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vz {

// One entry of a TListFile. Every value the program stores is text.
struct TListFileEntry {
    std::string key;
    std::string value;
    std::uint8_t state = 1;

    bool operator==(const TListFileEntry&) const = default;
};

// An ordered list of named text entries that is saved to and loaded from a list file
// (the favorites, exported favorites and image lists). The file has no header: each
// entry is a 32-bit little-endian key length, the key bytes, a 32-bit little-endian
// value length, the value bytes and one state byte, until the end of the file.
//
// State 1 is a normal entry (every entry the program creates); an entry in state 2
// has no value (Get answers as for a missing key); entries in any state other than 1
// cannot be changed, removed or renamed and are written back exactly as read. Keys
// are matched exactly (case-sensitive); the first entry of a key wins.
class TListFile {
public:
    // Get's answer for a missing key or an entry without value: the text of false.
    static constexpr const char* kMissing = "False";
    static constexpr std::uint8_t kStateNormal = 1;
    static constexpr std::uint8_t kStateNoValue = 2;

    void Clear() { items_.clear(); }
    int Count() const { return int(items_.size()); }

    // The entries in list order: the order the dialogs show and the file holds.
    const std::vector<TListFileEntry>& Items() const { return items_; }
    std::vector<std::string> KeyList() const;

    // The value of the first entry with this key; kMissing when there is none or the
    // entry is in state 2.
    std::string Get(const std::string& key) const;

    // Replaces the value of an existing entry in state 1 (other states: no change), or
    // appends a new entry in state 1.
    void Add(const std::string& key, const std::string& value);

    // Removes the entry when it is in state 1; whether it was removed.
    bool Delete(const std::string& key);

    // Gives the entry a new key at the same position with the same value. Refused
    // (false, nothing changes) when oldKey is missing or not in state 1, or when
    // another entry already has newKey but could not take the value (state other
    // than 1). When another entry in state 1 has newKey, it takes the value and the
    // position of oldKey, as Delete followed by Add would make it.
    bool Rename(const std::string& oldKey, const std::string& newKey);

    // Swap the entry with its neighbour before / after it; false at the list's end.
    bool MoveUp(const std::string& key);
    bool MoveDown(const std::string& key);

    // Reads the list file, replacing the entries; a file that does not exist leaves
    // the entries as they are, an empty file gives an empty list. A truncated last
    // entry is read short (what is there of its key and value, state 1 when its state
    // byte is missing). EFileError when the file exists but cannot be read, the
    // entries then staying as they were.
    void LoadFromFile(const std::string& fileName);

    // Writes the list file through a temporary file renamed over it, so a failure
    // (EFileError) leaves the previous file whole.
    void SaveToFile(const std::string& fileName) const;

    void Assign(const TListFile& other) { items_ = other.items_; }

private:
    int IndexOf(const std::string& key) const;

    std::vector<TListFileEntry> items_;
};

} // namespace vz
