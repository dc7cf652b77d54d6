#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <sys/stat.h>

namespace vz {

// Last-access and last-write times of a file, as the system keeps them.
struct TFileStamp {
    timespec accessed{};
    timespec modified{};
};

// The times of an existing file; EFileError when it cannot be examined.
TFileStamp ReadFileStamp(const std::string& fileName);

// Replaces the contents of fileName with bytes so that a crash or a full disk never
// leaves a half-written file: the bytes go to a new file in the same folder, are
// flushed to the disk and then renamed over the target. A symbolic link is followed,
// so the link stays and its target gets the new contents. An existing target keeps
// its permissions (and its owner and group where the system allows); when keepStamp
// is given, the new file also gets those access and modification times. On any
// failure EFileError is raised and the target is left as it was.
void ReplaceFileContents(const std::string& fileName, std::span<const std::uint8_t> bytes,
                         const TFileStamp* keepStamp = nullptr);

} // namespace vz
