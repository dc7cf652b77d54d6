#pragma once

// The scanner library's "test" driver, which makes up pictures, switched on in a
// configuration folder of the test's own. Must be set up before the library is first
// initialised in the process.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>

namespace vz::test {

class TTestBackend {
public:
    TTestBackend() {
        folder_ = std::filesystem::temp_directory_path() /
                  ("vz-sane-config-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        std::ofstream(folder_ / "dll.conf") << "test\n";
        // Without a trailing colon the library reads this folder only.
        ::setenv("SANE_CONFIG_DIR", folder_.c_str(), 1);
    }
    ~TTestBackend() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

private:
    std::filesystem::path folder_;
};

// Call before any use of the scanner library.
inline void UseTestBackend() {
    static TTestBackend backend;
}

} // namespace vz::test
