#pragma once

#include <stdexcept>

namespace vz {

// A scanner or its library failed; the message says what went wrong and is shown to
// the user as it is.
class EScannerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The scanner library cannot be loaded (missing, or not the library we expect).
class EScannerNotInstalledError : public EScannerError {
public:
    using EScannerError::EScannerError;
};

} // namespace vz
