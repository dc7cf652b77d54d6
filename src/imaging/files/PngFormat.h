#pragma once

#include "imaging/core/Picture.h"

#include <string>

namespace vz {

// PNG through libpng. Reading gives: colour with alpha (or a transparency chunk on
// a colour image) 32-bit; grey with alpha 8-bit grey (alpha dropped); palette
// files their palette depth (1, 4 or 8 bit, 2-bit widened to 4); grey files
// 1/4/8-bit grey palettes; other colour files 24-bit. 16-bit samples are cut to 8.
void ReadPng(const std::string& fileName, TPicture& picture);

// Writes 8-bit RGB, plus an alpha channel when the picture is 32-bit.
void WritePng(const std::string& fileName, const TPicture& picture);

} // namespace vz
