#pragma once

#include <cstdint>
#include <string>

namespace vz {

// Refuses a header whose pixel data could not come from the bytes that follow it:
// less than half of `promised` bytes after expanding `available` by the format's
// largest compression ratio `maxExpansion` raises EImageError("<what>: file is
// truncated"). A file cut short a little still loads partly, but a tiny file can
// never make the reader allocate a huge picture.
void CheckDataPresent(std::uint64_t promised, std::uint64_t available, unsigned maxExpansion,
                      const std::string& what);

// Decimal text to int as the header formats use it: optional spaces and sign, then
// digits only. Anything else, or a value beyond int, raises
// EImageError("'<text>' is not a valid integer value").
int StrToInt(const std::string& text);

} // namespace vz
