#pragma once

#include "imaging/core/Picture.h"
#include "imaging/files/ByteOrder.h"

#include <string>

namespace vz {

// Alias/Wavefront RLA pictures (".RLA", ".RPF"): a 740-byte big-endian header,
// a table of scan line offsets (bottom line first), and per scan line each
// channel as run-length packets with its byte count. Three 8-bit colour channels
// give a 24-bit picture, with a matte channel a 32-bit one. EImageError for other
// channel layouts, absurd sizes, and tables or scan lines beyond the end of the
// file. (The general library refuses RLA files that other readers accept.)
TPicture DecodeRla(const TBytes& file);
void ReadRla(const std::string& fileName, TPicture& picture);

} // namespace vz
