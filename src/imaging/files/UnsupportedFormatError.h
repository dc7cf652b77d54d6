#pragma once

#include "imaging/core/ImageError.h"

namespace vz {

// Raised for a format the program has no reader or writer for (in this build), so
// that callers can tell it from a damaged file.
class EUnsupportedFormatError : public EImageError {
public:
    EUnsupportedFormatError() : EImageError("Unsupported file format") {}
};

} // namespace vz
