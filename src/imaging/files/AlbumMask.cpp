/*
 * Decides whether an album item passes a filter's mask list by searching for the upper-cased
 * extension in the upper-cased list. The free function builds a one-off TAlbumMask for a single
 * check.
 */
#include "imaging/files/AlbumMask.h"

#include "imaging/files/FormatTable.h"

#include <algorithm>
#include <cctype>

namespace vz {

bool AlbumShowsItem(const std::string& path, bool isFolder, const std::string& maskList) {
    return TAlbumMask(maskList).Shows(path, isFolder);
}

TAlbumMask::TAlbumMask(const std::string& maskList)
    : any_(maskList == kAnyFileMask), upperMasks_(maskList) {
    std::transform(upperMasks_.begin(), upperMasks_.end(), upperMasks_.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
}

bool TAlbumMask::Shows(const std::string& path, bool isFolder) const {
    if (any_ || isFolder) return true;
    const std::string extension = ExtensionOf(path); // upper case already
    // This is a plain substring test, so ".PN" is found in "*.PNG;*.BMP" and passes as well.
    return !extension.empty() && upperMasks_.find(extension) != std::string::npos;
}

} // namespace vz
