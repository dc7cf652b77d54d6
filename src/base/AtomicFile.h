#pragma once

#include "base/FileStamp.h"

#include <cstdint>
#include <span>
#include <string>

namespace vz {

// How the new contents are kept until they are put in place.
enum class TTempKind {
    // A file without a name (O_TMPFILE) where the file system allows it: a writer
    // killed before Commit() leaves nothing behind. A named one otherwise.
    Anonymous,
    // Always a named file beside the target.
    Named,
};

// Replaces a file so that it is at every moment either wholly old or wholly new.
// The new contents go to a temporary file in the folder of the file being replaced;
// for a symbolic link that is the file the link ends at, so the link stays and every
// name of that file sees the new contents. Commit() flushes the temporary file to the
// disk, gives it the permissions (and, as far as the user may, the owner and group)
// of the file it replaces, optionally given times, and renames it over that file; a
// new file gets 0666 less the umask. Without Commit() the temporary file is removed,
// so a failing writer leaves the old file as it was. A file the user write-protected
// ("file is read-only"), a folder, a device or a pipe is refused rather than renamed
// over. Every failure raises EFileError naming the file and the reason.
//
// A named temporary file stays locked (flock) by its writer until it is put in place
// or removed; one found unlocked belongs to a writer that died, and the next write of
// the same file removes it.
class TAtomicFile {
public:
    explicit TAtomicFile(std::string fileName, TTempKind kind = TTempKind::Anonymous);
    ~TAtomicFile();
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    // The temporary file by name, for writers that fill a file by its name; it is
    // named beside the target from this call on.
    const std::string& TempName();
    // Appends the bytes to the temporary file.
    void Write(std::span<const std::uint8_t> bytes);
    // Puts the temporary file in place; `keepStamp` gives it those times.
    void Commit(const TFileStamp* keepStamp = nullptr);

    // The path every named temporary file for `fileName` starts with.
    static std::string TempPrefix(const std::string& fileName);
    // Removes the temporary files of `fileName` that no living writer holds; returns
    // how many went.
    static int RemoveStaleTemporaries(const std::string& fileName);

private:
    void GiveName();
    void SetAttributes(int fd, const TFileStamp* keepStamp) const;

    std::string fileName_; // as the caller named it, for the messages
    std::string target_;   // the file that is really replaced
    std::string tempName_; // empty while the temporary file has no name
    bool replacing_ = false;
    int fd_ = -1;
    bool committed_ = false;
};

// Replaces the contents of `fileName` with `bytes` through a TAtomicFile.
void ReplaceFileContents(const std::string& fileName, std::span<const std::uint8_t> bytes,
                         const TFileStamp* keepStamp = nullptr);

} // namespace vz
