#include "imaging/files/FileIO.h"

#include "base/AtomicFile.h"
#include "base/FileError.h"
#include "imaging/core/ImageError.h"

#include <optional>

namespace vz {

namespace {

// The readers and writers report every failure as EImageError, the error their
// callers show; the file helper below them raises EFileError with the same kind of
// message.
template <typename TStep> void AsImageError(TStep&& step) {
    try {
        step();
    } catch (const EFileError& e) {
        throw EImageError(e.what());
    }
}

} // namespace

void RefuseEmptyPicture(const TPicture& picture) {
    if (picture.Empty()) throw EImageError("Cannot write an empty picture");
}

std::unique_ptr<TRegularFile> OpenPictureFile(const std::string& fileName) {
    std::unique_ptr<TRegularFile> file;
    AsImageError([&] { file = std::make_unique<TRegularFile>(fileName); });
    return file;
}

std::vector<std::uint8_t> ReadFileBytes(const std::string& fileName) {
    const std::unique_ptr<TRegularFile> file = OpenPictureFile(fileName);
    std::vector<std::uint8_t> bytes;
    AsImageError([&] { bytes = file->ReadAll(); });
    return bytes;
}

void WriteThroughTempFile(const std::string& fileName,
                          const std::function<void(const std::string& tempName)>& write) {
    std::optional<TAtomicFile> file;
    AsImageError([&] { file.emplace(fileName); });
    write(file->TempName());
    AsImageError([&] { file->Commit(); });
}

void WriteFileBytes(const std::string& fileName, std::span<const std::uint8_t> bytes) {
    AsImageError([&] { ReplaceFileContents(fileName, bytes); });
}

} // namespace vz
