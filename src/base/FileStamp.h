#pragma once

#include <string>
#include <sys/stat.h>

namespace vz {

// Last-access and last-write times of a file, as the system keeps them.
struct TFileStamp {
    timespec Accessed{};
    timespec Modified{};
};

// The times of an existing file; EFileError when it cannot be examined.
TFileStamp ReadFileStamp(const std::string& fileName);

} // namespace vz
