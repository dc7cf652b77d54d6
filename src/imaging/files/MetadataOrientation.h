#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace vz {

// The EXIF Orientation tag of a file, or of a file's bytes: 1 to 8 as stored, 1 when
// there is none. A value outside 1 to 8 and metadata the library cannot read are
// ignored (the result is 1) and named on standard error with `fileName`.
int ReadOrientation(const std::string& fileName);
int ReadOrientation(std::span<const std::uint8_t> bytes, const std::string& fileName);

} // namespace vz
