#pragma once

#include "imaging/core/Bitmap32.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace vz {

class TMatrixShaperConversion;

// A perceptual conversion of 0xAARRGGBB pixels from one ICC profile to another
// (Little CMS; between two matrix-shaper profiles by a shortcut checked against it).
// Alpha is carried over untouched. One conversion may run on several threads at once.
class TColourTransform {
public:
    // An empty profile stands for sRGB; a greyscale profile describes pixels with red =
    // green = blue. EImageError when a profile cannot be used (damaged, neither RGB nor
    // greyscale, no perceptual conversion between the two).
    TColourTransform(std::span<const std::uint8_t> source, std::span<const std::uint8_t> target);
    ~TColourTransform();
    TColourTransform(const TColourTransform&) = delete;
    TColourTransform& operator=(const TColourTransform&) = delete;

    void Apply(TColor32* pixels, std::size_t count) const;
    void Apply(TBitmap32& bitmap) const;

    // True when the matrix-shaper shortcut converts (for tests and benchmarks).
    bool UsesShortcut() const { return shortcut_ != nullptr; }

private:
    void ApplyGeneral(TColor32* pixels, std::size_t count) const;
    bool ShortcutAgrees() const;

    void* transform_ = nullptr; // cmsHTRANSFORM
    std::unique_ptr<TMatrixShaperConversion> shortcut_;
};

} // namespace vz
