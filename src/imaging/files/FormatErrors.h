#pragma once

#include "imaging/core/ImageErrors.h"

namespace vz {

// Raised for a format the program has no reader or writer for (in this build), so
// that callers can tell it from a damaged file.
class EUnsupportedFormat : public EImageError {
public:
    EUnsupportedFormat() : EImageError("Unsupported file format") {}
};

} // namespace vz
