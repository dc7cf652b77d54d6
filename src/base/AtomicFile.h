#pragma once

#include "base/FileStamp.h"

#include <cstdint>
#include <span>
#include <string>

namespace vz {

// Replaces a file so that it is at every moment either wholly old or wholly new.
// The new contents go to a temporary file in the folder of the file being replaced;
// for a symbolic link that is the file the link ends at, so the link stays and every
// name of that file sees the new contents. Commit() flushes the temporary file to the
// disk, gives it the permissions (and, as far as the user may, the owner and group)
// of the file it replaces, optionally given times, and renames it over that file; a
// new file gets 0666 less the umask. Without Commit() the temporary file is removed,
// so a failing writer leaves the old file as it was. A file the user write-protected,
// a folder, a device or a pipe is refused rather than renamed over. Every failure
// raises EFileError naming the file and the reason.
class TAtomicFile {
public:
    explicit TAtomicFile(std::string fileName);
    ~TAtomicFile();
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    // The temporary file, for writers that fill a file by its name.
    const std::string& TempName() const { return tempName_; }
    // Appends the bytes to the temporary file.
    void Write(std::span<const std::uint8_t> bytes);
    // Puts the temporary file in place; `keepStamp` gives it those times.
    void Commit(const TFileStamp* keepStamp = nullptr);

    // The path every temporary file for `fileName` starts with, so that a writer
    // holding the file's lock can remove the leftovers of one that crashed.
    static std::string TempPrefix(const std::string& fileName);

private:
    void SetAttributes(int fd, const TFileStamp* keepStamp) const;

    std::string fileName_; // as the caller named it, for the messages
    std::string target_;   // the file that is really replaced
    std::string tempName_;
    int fd_ = -1;
    bool committed_ = false;
};

// Replaces the contents of `fileName` with `bytes` through a TAtomicFile.
void ReplaceFileContents(const std::string& fileName, std::span<const std::uint8_t> bytes,
                         const TFileStamp* keepStamp = nullptr);

} // namespace vz
