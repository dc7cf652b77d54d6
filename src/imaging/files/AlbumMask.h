#pragma once

#include <string>

namespace vz {

// The mask list that lets every item through.
inline constexpr char kAnyFileMask[] = "*.*";

// Whether the album lists an item under a filter entry's mask list ("*.png" or
// "*.a;*.b"). Every item passes "*.*" and folders always pass. Otherwise the
// upper-cased extension of the path, with its dot, must occur somewhere in the
// upper-cased mask list: a file without extension never does, and an extension that
// begins a listed one (".JP" in "*.jpg") does.
bool AlbumShowsItem(const std::string& path, bool isFolder, const std::string& maskList);

// The same rule with the mask list prepared once, for checking a whole folder.
class TAlbumMask {
public:
    explicit TAlbumMask(const std::string& maskList);
    bool Shows(const std::string& path, bool isFolder) const;

private:
    bool any_;
    std::string upperMasks_;
};

} // namespace vz
