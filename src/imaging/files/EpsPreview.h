#pragma once

#include "imaging/core/Picture.h"
#include "imaging/files/ByteOrder.h"

#include <string>

namespace vz {

// Encapsulated PostScript with a binary header (C5 D0 D3 C6): the TIFF preview it
// embeds is read in its stored depth; the PostScript itself is not rendered.
// EImageError for a file without that header or without a TIFF preview, and for
// sections that lie beyond the end of the file.
TPicture DecodeEpsPreview(const TBytes& file);
void ReadEpsPreview(const std::string& fileName, TPicture& picture);

} // namespace vz
