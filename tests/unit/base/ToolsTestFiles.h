#pragma once

// Temporary folders and whole-file helpers for the tests of the organiser tools.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace vz::test {

using TBytes = std::vector<std::uint8_t>;

// A fresh folder under the test home, removed with everything in it at the end.
class TTempFolder {
public:
    TTempFolder() {
        const char* home = std::getenv("HOME");
        std::string pattern = std::string(home != nullptr ? home : "/tmp") + "/vz-tools-XXXXXX";
        std::filesystem::create_directories(std::filesystem::path(pattern).parent_path());
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TTempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    std::string File(const std::string& name) const { return (path_ / name).string(); }

    // Names of everything in the folder, to catch temporary files left behind.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_))
            names.push_back(entry.path().filename().string());
        return names;
    }

private:
    std::filesystem::path path_;
};

inline TBytes ReadBytes(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + fileName);
    return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& fileName, const TBytes& bytes) {
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + fileName);
}

inline TBytes BytesOf(const std::string& text) {
    return TBytes(text.begin(), text.end());
}

inline void Append(TBytes& out, const TBytes& more) {
    out.insert(out.end(), more.begin(), more.end());
}

} // namespace vz::test
