#pragma once

#include "imaging/core/Picture.h"
#include "imaging/files/ByteOrder.h"

#include <cstddef>
#include <cstdint>

namespace vz {

// Device-independent bitmaps as metafiles embed them: a BITMAPINFOHEADER (with its
// colour table) and the rows bottom up, each padded to 4 bytes.

// The 40-byte header of a 24-bit, uncompressed bitmap of the picture's size.
TBytes Dib24Header(const TPicture& picture);
// The picture's rows as 24-bit bottom-up, padded rows.
TBytes Dib24Bits(const TPicture& picture);

// Decodes an embedded bitmap with the program's BMP reader; EImageError when it
// is damaged.
TPicture DecodeDib(const std::uint8_t* info, std::size_t infoSize, const std::uint8_t* bits,
                   std::size_t bitsSize);

} // namespace vz
