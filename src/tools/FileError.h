#pragma once

#include <stdexcept>
#include <string>

namespace vz {

// A file of the organiser tools (list files, rewritten photos) could not be opened,
// read or written; the message names the file and the system's reason.
class EFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "<what> "<fileName>": <text of errno>", for the error just reported by the system.
std::string SystemFileErrorText(const std::string& what, const std::string& fileName);

} // namespace vz
