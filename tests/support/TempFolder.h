#pragma once

#include <string>
#include <vector>

namespace vz::test {

// A fresh empty folder under the test's home ($HOME, which every test program gets
// of its own; /tmp without it), removed with everything in it when the object goes.
class TTempFolder {
public:
    TTempFolder();
    ~TTempFolder();
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    const std::string& Path() const { return path_; }
    // The path of `name` inside the folder; `folder / name` says the same.
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    std::string operator/(const std::string& name) const { return File(name); }
    // The names of everything in the folder, sorted, to catch files left behind.
    std::vector<std::string> Names() const;

private:
    std::string path_;
};

} // namespace vz::test
