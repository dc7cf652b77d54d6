#pragma once

#include "imaging/core/Picture.h"
#include "imaging/files/ByteOrder.h"
#include "imaging/files/FileIO.h"

#include <string>

namespace vz {

// The simple formats read and written by this program's own code on top of the raw
// engine: ".PAT", ".MTV", ".MIF", ".PIX" and ".IMG" are read; ".PAT", ".MTV",
// ".MIF", ".PSD" and ".RAW" are written. The format is chosen by extension.

// Reads the file into a 24-bit picture. False (picture unchanged) when the header
// is not accepted or the extension is not one of these; EImageError for unreadable
// files, header numbers that are not integers, and pixel data far shorter than the
// header promises. Data cut short a little loads partly (the rest black).
bool ReadSimpleFormat(const std::string& fileName, TPicture& picture);
bool DecodeSimpleFormat(const std::string& upperExtension, const TBytes& file, TPicture& picture);

// Writes a 24-bit copy of the picture; nothing for an empty picture.
void WriteSimpleFormat(const std::string& fileName, const TPicture& picture);
TBytes EncodeSimpleFormat(const std::string& upperExtension, const TPicture& picture);

} // namespace vz
