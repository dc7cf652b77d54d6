#pragma once

#include "base/FileError.h"

#include <string>

namespace vz {

// "<what> "<fileName>": <text of errno>", for the error just reported by the system;
// the organiser tools raise it as EFileError.
std::string SystemFileErrorText(const std::string& what, const std::string& fileName);

} // namespace vz
