#pragma once

#include "imaging/core/Picture.h"
#include "imaging/files/ByteOrder.h"

#include <string>

namespace vz {

// X Window pixmap (".XPM").

// Reads the pixmap: up to 256 colours give an 8-bit palette picture, more a 24-bit
// one. Colours are "#" hex values (#RGB, #RRGGBB, #RRRRGGGGBBBB) or X11 colour
// names; unknown names and "None" read as black; a pixel code that is not defined
// takes the last defined colour. EImageError for a missing or invalid header,
// absurd sizes, and far less pixel text than the header promises.
void ParseXpm(const std::string& fileName, TPicture& picture);
TPicture DecodeXpm(const TBytes& file);

// Writes the top-left 180 x 180 pixels without transparency, one colour entry per
// distinct colour in order of first appearance; the C array is named after the
// file name up to its first ".".
void WriteXpm(const std::string& fileName, const TPicture& picture);
TBytes EncodeXpm(const std::string& arrayName, const TPicture& picture);

} // namespace vz
