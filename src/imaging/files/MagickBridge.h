#pragma once

#include "imaging/core/Picture.h"
#include "imaging/files/ByteOrder.h"

#include <string>

namespace vz {

// The general image library (ImageMagick) behind the less common formats. The
// coder is always named by the caller (from the file's extension); the library is
// never asked to guess a format from the content, and it only ever sees bytes in
// memory, never a file name. Resource limits are set before the first use.
// Library errors become EImageError with the library's message.

// What a read gives back: the file's own depth (an indexed file 1-bit or 8-bit
// palette, grey 8-bit grey palette, with alpha 32-bit, otherwise 24-bit), or the
// same without alpha (8-bit palette or grey, else 24-bit).
enum class TMagickDepth { Stored, WithoutAlpha };

TPicture DecodeWithMagick(const TBytes& bytes, const std::string& coder, TMagickDepth depth);
void ReadWithMagick(const std::string& fileName, const std::string& coder, TPicture& picture,
                    TMagickDepth depth);

// Writes 8 bits per channel: "SUN" and "TGA" keep a 32-bit picture's alpha, every
// other coder gets 24 bits.
// "GIF" is first reduced to 256 colours with Floyd-Steinberg dithering; Targa rows
// are stored with a header that says where they start.
TBytes EncodeWithMagick(const TPicture& picture, const std::string& coder);
void WriteWithMagick(const std::string& fileName, const std::string& coder,
                     const TPicture& picture);

} // namespace vz
