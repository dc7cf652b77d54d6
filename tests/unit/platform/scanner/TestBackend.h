#pragma once

// The scanner library's "test" driver, which makes up pictures, switched on in a
// configuration folder of the test's own. Must be set up before the library is first
// initialised in the process.

#include "support/TempFolder.h"

#include <cstdlib>
#include <fstream>

namespace vz::test {

class TTestBackend {
public:
    TTestBackend() {
        std::ofstream(folder_ / "dll.conf") << "test\n";
        // Without a trailing colon the library reads this folder only.
        ::setenv("SANE_CONFIG_DIR", folder_.Path().c_str(), 1);
    }

private:
    TTempFolder folder_;
};

// Call before any use of the scanner library.
inline void UseTestBackend() {
    static TTestBackend backend;
}

} // namespace vz::test
