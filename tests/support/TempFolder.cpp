/*
 * Makes a fresh folder named vz-test- plus a unique suffix under $HOME, or under /tmp when HOME is
 * unset or empty. The destructor removes it with everything inside, ignoring errors, and Names
 * lists its entries sorted by name.
 */
#include "support/TempFolder.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

namespace vz::test {

TTempFolder::TTempFolder() {
    const char* home = std::getenv("HOME");
    const std::string parent = home != nullptr && *home != '\0' ? home : "/tmp";
    std::filesystem::create_directories(parent);
    std::string pattern = parent + "/vz-test-XXXXXX";
    // mkdtemp replaces the X's in place, so `pattern` then holds the path of the folder made.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary folder in " + parent);
    path_ = pattern;
}

TTempFolder::~TTempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> TTempFolder::Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace vz::test
