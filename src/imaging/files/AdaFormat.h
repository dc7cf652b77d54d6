#pragma once

#include "imaging/core/Picture.h"
#include "imaging/files/SaveOptions.h"

#include <iosfwd>
#include <string>

namespace vz {

class TAdaMultiImage;

// Loading and saving a picture as an ADA file: the main image is the entry "MAIN"
// and its alpha channel, when saved, a grey "ALPI" entry of the same name after it.

// Reads the first image of the file; when the next entry is the alpha image of the
// same name, the picture becomes 32-bit with that alpha. A file that is not an ADA
// file gives an empty picture; damaged entries raise EImageError.
void ReadAda(const std::string& fileName, TPicture& picture);
void ReadAdaStream(std::istream& stream, TPicture& picture);
// The same, on an object that has opened the file (or failed to).
void ReadAdaImages(TAdaMultiImage& ada, TPicture& picture);

// Writes the picture with the record's ADA header, JPEG quality and progressive flag,
// and the alpha entry when the record asks for it. With the record's preview flag
// the file is written into memory instead and the picture replaced by the decoded
// main image (opaque), at its former depth. The file is replaced only once it is
// complete.
void WriteAda(const std::string& fileName, TPicture& picture, const TSaveOptions& options);

} // namespace vz
