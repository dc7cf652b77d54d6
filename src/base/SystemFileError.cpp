/*
 * Formats the current errno, so call it before any other call can change errno.
 */
#include "base/SystemFileError.h"

#include <cerrno>
#include <cstring>

namespace vz {

std::string SystemFileErrorText(const std::string& what, const std::string& fileName) {
    return what + " \"" + fileName + "\": " + std::strerror(errno);
}

} // namespace vz
