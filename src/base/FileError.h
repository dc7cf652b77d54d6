#pragma once

#include <stdexcept>

namespace vz {

// A file the program must write (or read before rewriting) could not be handled; the
// message names the file and the system's reason.
class EFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace vz
