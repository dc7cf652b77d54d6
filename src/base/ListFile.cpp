/*
 * Keeps a list file's entries in memory and reads and writes their length-prefixed format. Loading
 * goes through TListFileReader, whose remaining-byte count from the file size caps every read, so
 * a corrupt length field cannot request a huge buffer. Saving serializes into one byte buffer
 * handed to ReplaceFileContents. Edits find entries by linear search on the key, and only entries
 * in state 1 change.
 */
#include "base/ListFile.h"

#include "base/AtomicFile.h"
#include "base/SystemFileError.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <sys/stat.h>

namespace vz {

namespace {

// Sequential reading of a list file that never asks for more memory than the file
// has bytes left, whatever its length fields claim.
class TListFileReader {
public:
    explicit TListFileReader(const std::string& fileName) : fileName_(fileName) {
        file_.reset(std::fopen(fileName.c_str(), "rb"));
        if (!file_) throw EFileError(SystemFileErrorText("Cannot open file", fileName));
        struct stat st {};
        if (::fstat(::fileno(file_.get()), &st) != 0 || !S_ISREG(st.st_mode))
            throw EFileError("Not a regular file: \"" + fileName + "\"");
        // Starts at the file size and shrinks with each read, bounding every buffer that follows.
        left_ = std::uint64_t(st.st_size);
    }

    // Up to `count` bytes; fewer at the end of the file.
    std::string Read(std::uint64_t count) {
        // The clamp bounds memory: a length field claiming 4 GB in a 10-byte file allocates only
        // 10 bytes.
        std::string bytes(std::size_t(std::min(count, left_)), '\0');
        const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file_.get());
        if (std::ferror(file_.get()))
            throw EFileError(SystemFileErrorText("Cannot read file", fileName_));
        bytes.resize(got);
        left_ -= got;
        return bytes;
    }

    // Combines only the bytes given, least significant first, so bytes 01 02 00 00 give 513 and a
    // short string gives a smaller number.
    static std::uint32_t LittleEndian32(const std::string& b) {
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < b.size(); ++i)
            v |= std::uint32_t(std::uint8_t(b[i])) << (8 * i);
        return v;
    }

private:
    struct TCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, TCloser> file_;
    std::string fileName_;
    std::uint64_t left_ = 0;
};

// Writes the low four bytes, least significant first: 300 becomes 2C 01 00 00.
void AppendLittleEndian32(std::vector<std::uint8_t>& out, std::size_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(value >> (8 * i)));
}

void AppendText(std::vector<std::uint8_t>& out, const std::string& text) {
    // Length fields hold 32 bits, so longer text cannot be written; the message quotes at most its
    // first 40 characters.
    if (text.size() > 0xFFFFFFFFu) throw EFileError("List entry too long: " + text.substr(0, 40));
    AppendLittleEndian32(out, text.size());
    out.insert(out.end(), text.begin(), text.end());
}

} // namespace

std::vector<std::string> TListFile::KeyList() const {
    std::vector<std::string> keys;
    keys.reserve(items_.size());
    for (const TListFileEntry& item : items_)
        keys.push_back(item.key);
    return keys;
}

int TListFile::IndexOf(const std::string& key) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].key == key) return int(i);
    return -1;
}

std::string TListFile::Get(const std::string& key) const {
    const int i = IndexOf(key);
    if (i < 0 || items_[i].state == kStateNoValue) return kMissing;
    return items_[i].value;
}

void TListFile::Add(const std::string& key, const std::string& value) {
    const int i = IndexOf(key);
    if (i < 0) {
        items_.push_back({key, value, kStateNormal});
    } else if (items_[i].state == kStateNormal) {
        items_[i].value = value;
    }
}

bool TListFile::Delete(const std::string& key) {
    const int i = IndexOf(key);
    if (i < 0 || items_[i].state != kStateNormal) return false;
    items_.erase(items_.begin() + i);
    return true;
}

bool TListFile::Rename(const std::string& oldKey, const std::string& newKey) {
    const int position = IndexOf(oldKey);
    if (position < 0 || items_[position].state != kStateNormal) return false;
    // An existing newKey that cannot take the value would make the entry vanish.
    const int other = IndexOf(newKey);
    if (other >= 0 && other != position && items_[other].state != kStateNormal) return false;

    const std::string value = items_[position].value;
    items_.erase(items_.begin() + position);
    // Add either appends newKey at the end or overwrites a state-1 entry already holding it, which
    // IndexOf then finds wherever it sits.
    Add(newKey, value);
    const int from = IndexOf(newKey);
    // Merging into another entry shortens the list: renaming C onto A in [A, B, C] leaves [A, B],
    // so `to` becomes 1 and the result is [B, A].
    const int to = std::min(position, Count() - 1);
    TListFileEntry moved = std::move(items_[from]);
    items_.erase(items_.begin() + from);
    items_.insert(items_.begin() + to, std::move(moved));
    return true;
}

bool TListFile::MoveUp(const std::string& key) {
    const int i = IndexOf(key);
    if (i <= 0) return false;
    std::swap(items_[i], items_[i - 1]);
    return true;
}

bool TListFile::MoveDown(const std::string& key) {
    const int i = IndexOf(key);
    if (i < 0 || i + 1 >= Count()) return false;
    std::swap(items_[i], items_[i + 1]);
    return true;
}

void TListFile::LoadFromFile(const std::string& fileName) {
    struct stat st {};
    // Only a missing file is skipped; other stat failures go on to the reader's own checks.
    if (::stat(fileName.c_str(), &st) != 0 && errno == ENOENT) return;

    TListFileReader reader(fileName);
    // Entries collect here and replace items_ only after the whole file is read, so a read error
    // leaves the old list.
    std::vector<TListFileEntry> loaded;
    for (;;) {
        // A length field cut short carries no part of a key: the list ends there.
        const std::string keyLength = reader.Read(4);
        if (keyLength.size() < 4) break;
        TListFileEntry item;
        item.key = reader.Read(TListFileReader::LittleEndian32(keyLength));
        item.value = reader.Read(TListFileReader::LittleEndian32(reader.Read(4)));
        const std::string state = reader.Read(1);
        item.state = state.empty() ? kStateNormal : std::uint8_t(state[0]);
        loaded.push_back(std::move(item));
    }
    items_ = std::move(loaded);
}

void TListFile::SaveToFile(const std::string& fileName) const {
    std::vector<std::uint8_t> bytes;
    for (const TListFileEntry& item : items_) {
        AppendText(bytes, item.key);
        AppendText(bytes, item.value);
        // The state byte is written as held, so entries in other states are written back
        // unchanged.
        bytes.push_back(item.state);
    }
    ReplaceFileContents(fileName, bytes);
}

} // namespace vz
