#pragma once

#include "imaging/files/RawImage.h"

namespace vz {

// The simple "MIFF" picture (".MIF"): text header lines with "columns" and "rows",
// a line ":" and then RGB pixels top down.

// Accepts the header when the columns, rows and ":" lines are all found; numbers
// beyond int raise EImageError.
bool ReadMiffHeader(const TBytes& file, TRawImage& raw);
TBytes MiffHeader(int width, int height);

} // namespace vz
