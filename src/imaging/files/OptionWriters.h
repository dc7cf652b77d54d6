#pragma once

#include "imaging/core/Picture.h"
#include "imaging/files/FormatKinds.h"
#include "imaging/files/SaveOptions.h"

#include <functional>
#include <string>

namespace vz {

// The writers of the formats with save options. Each writes the picture to the
// file with the record's options, or, when the record's Preview flag is set,
// encodes into memory and replaces the picture by the decoded result so that a
// dialog can show what the saved file will look like (formats without a preview
// empty the picture instead).
void WriteAdaWithOptions(const std::string& fileName, TPicture& picture,
                         const TSaveOptions& options);
void WriteJpegWithOptions(const std::string& fileName, TPicture& picture,
                          const TSaveOptions& options);
void WriteJpeg2000WithOptions(const std::string& fileName, TPicture& picture,
                              const TSaveOptions& options);
void WriteTiffWithOptions(const std::string& fileName, TPicture& picture,
                          const TSaveOptions& options);

// Runs the option writer of write kind Ada, Jpeg, Jpeg2000 or Tiff; other kinds raise
// EImageError.
void RunOptionWriter(TWriteKind writeKind, const std::string& fileName, TPicture& picture,
                     const TSaveOptions& options);

// What a save options dialog calls to write the file once the user confirms: by
// default RunOptionWriter; a save hands one that also carries the metadata.
using TOptionWriter = std::function<void(TWriteKind writeKind, const std::string& fileName,
                                         TPicture& picture, const TSaveOptions& options)>;

} // namespace vz
