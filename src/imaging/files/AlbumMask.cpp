#include "imaging/files/AlbumMask.h"

#include "imaging/files/FormatTable.h"

#include <algorithm>
#include <cctype>

namespace vz {

bool AlbumShowsItem(const std::string& path, bool isFolder, const std::string& maskList) {
    if (maskList == kAnyFileMask) return true;
    if (isFolder) return true;
    const std::string extension = ExtensionOf(path); // upper case already
    if (extension.empty()) return false;
    std::string masks = maskList;
    std::transform(masks.begin(), masks.end(), masks.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return masks.find(extension) != std::string::npos;
}

} // namespace vz
