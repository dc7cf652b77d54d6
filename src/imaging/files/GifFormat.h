#pragma once

#include "imaging/core/Picture.h"

#include <string>

namespace vz {

// Reads the first image of a GIF file (giflib) as an 8-bit palette picture of the
// logical screen's size; parts the image does not cover, and its transparent
// colour, show the background colour.
void ReadGif(const std::string& fileName, TPicture& picture);

} // namespace vz
