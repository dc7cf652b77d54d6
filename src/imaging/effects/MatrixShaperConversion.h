#pragma once

#include "imaging/core/Bitmap32.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace vz {

// The conversion between two matrix-shaper RGB profiles (what cameras, phones and
// screens use: a tone curve per channel and a 3 x 3 matrix to the profile space) done
// with three input tables, one matrix and three output tables: several times faster
// than the general pipeline for the same colours within a level or so. Alpha is kept.
class TMatrixShaperConversion {
public:
    // Built from two open Little CMS profiles; nothing when either is not a usable
    // matrix-shaper RGB profile (then the general pipeline must be used).
    static std::optional<TMatrixShaperConversion> Between(void* sourceProfile, void* targetProfile);

    void Apply(TColor32* pixels, std::size_t count) const;

private:
    // Linear light in [0, 1] is looked up in this many steps; the general pipeline's own
    // 8-bit shortcut uses the same resolution.
    static constexpr int kOutputSteps = 16384;

    TMatrixShaperConversion() = default;

    std::array<std::array<float, 256>, 3> toLinear_{};    // red, green, blue
    std::array<std::array<float, 4>, 3> matrixColumns_{}; // linear source to linear target
    std::array<std::array<std::uint8_t, kOutputSteps + 1>, 3> fromLinear_{};
};

} // namespace vz
