#pragma once

#include <cstdint>
#include <span>

namespace vz {

// Turns rows of CMYK pixels into sRGB through the picture's CMYK colour profile
// (Little CMS, perceptual), so that a print-ready photo shows the colours its profile
// promises rather than those of a plain ink formula. Rows come out as blue, green,
// red (3 bytes a pixel) or blue, green, red, opaque alpha (4 bytes).
class TCmykConversion {
public:
    // `inverted`: the file stores 255 for no ink (as Adobe's CMYK JPEGs do). EImageError
    // when `profile` is not a usable CMYK profile.
    TCmykConversion(std::span<const std::uint8_t> profile, bool inverted, int outputBytes);
    ~TCmykConversion();
    TCmykConversion(const TCmykConversion&) = delete;
    TCmykConversion& operator=(const TCmykConversion&) = delete;

    void Row(const std::uint8_t* cmyk, std::uint8_t* out, int width) const;

private:
    void* transform_ = nullptr; // cmsHTRANSFORM
    int outputBytes_;
};

} // namespace vz
