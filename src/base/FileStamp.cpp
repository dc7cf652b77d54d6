/*
 * Reads a file's access and modification times with stat, raising EFileError when that fails.
 */
#include "base/FileStamp.h"

#include "base/SystemFileError.h"

namespace vz {

TFileStamp ReadFileStamp(const std::string& fileName) {
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0)
        throw EFileError(SystemFileErrorText("Cannot open file", fileName));
    return {st.st_atim, st.st_mtim};
}

} // namespace vz
