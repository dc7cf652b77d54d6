/*
 * Reads whole files and writes them through a temporary file, turning every EFileError from the
 * base file helpers into an EImageError with the same message. Readers open through
 * OpenPictureFile. Writers create a TAtomicFile, let the caller fill it, then Commit it.
 */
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
        // Only EFileError is converted; any other exception passes through unchanged.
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

TPixelBytes ReadFileBuffer(const std::string& fileName) {
    const std::unique_ptr<TRegularFile> file = OpenPictureFile(fileName);
    TPixelBytes bytes;
    AsImageError([&] {
        bytes.resize(std::size_t(file->Size()));
        // The buffer is sized from the reported size, then cut to the bytes actually read.
        bytes.resize(file->ReadInto(0, bytes));
    });
    return bytes;
}

void WriteThroughTempFile(const std::string& fileName,
                          const std::function<void(const std::string& tempName)>& write) {
    std::optional<TAtomicFile> file;
    AsImageError([&] { file.emplace(fileName); });
    // The callback runs outside AsImageError, so its own exceptions pass unchanged and Commit is
    // never reached.
    write(file->TempName());
    AsImageError([&] { file->Commit(); });
}

void WriteFileBytes(const std::string& fileName, std::span<const std::uint8_t> bytes) {
    AsImageError([&] { ReplaceFileContents(fileName, bytes); });
}

void WriteFilePieces(const std::string& fileName,
                     const std::function<void(const TBytesSink& put)>& fill) {
    std::optional<TAtomicFile> file;
    AsImageError([&] { file.emplace(fileName); });
    // Each piece's write errors are converted as it is written.
    fill([&](std::span<const std::uint8_t> piece) { AsImageError([&] { file->Write(piece); }); });
    AsImageError([&] { file->Commit(); });
}

} // namespace vz
