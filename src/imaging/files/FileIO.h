#pragma once

#include "base/RegularFile.h"
#include "imaging/core/Picture.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace vz {

// Whole-file reading and crash-safe writing shared by the readers and writers.

// The file opened once for reading, only if it is a regular file
// (base/RegularFile.h); its errors are raised as EImageError naming the file.
std::unique_ptr<TRegularFile> OpenPictureFile(const std::string& fileName);

// The bytes of a regular file, read through OpenPictureFile.
std::vector<std::uint8_t> ReadFileBytes(const std::string& fileName);
// The same in pixel memory (core/PixelAllocator.h) that is not cleared before the
// file fills it: for the readers of large pictures.
TPixelBytes ReadFileBuffer(const std::string& fileName);

// Every writer refuses a picture without pixels the same way, before it creates
// anything: EImageError("Cannot write an empty picture").
void RefuseEmptyPicture(const TPicture& picture);

// Writes through a TAtomicFile (base/AtomicFile.h): `write` fills the temporary file
// it is given by name, and only when it returns is the file put in place, so a
// writer that fails leaves the old file untouched (and a symbolic link stays one).
// Errors of the file itself are raised as EImageError.
void WriteThroughTempFile(const std::string& fileName,
                          const std::function<void(const std::string& tempName)>& write);

// Writes the bytes to the file in the same safe way.
void WriteFileBytes(const std::string& fileName, std::span<const std::uint8_t> bytes);

// The same for a file made in pieces, so that a large picture is never copied whole
// into one buffer: `fill` hands the pieces in order to the sink it is given.
using TBytesSink = std::function<void(std::span<const std::uint8_t>)>;
void WriteFilePieces(const std::string& fileName,
                     const std::function<void(const TBytesSink& put)>& fill);

} // namespace vz
