#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace vz {

// Weighted sums of byte samples under a symmetric kernel of non-negative
// single-precision weights K(0..Size), done in whole numbers: each weight is
// K(j) * 2^Shift exactly, cut into 15-bit parts that the processor's 16-bit
// multiply-add takes, and the parts' sums are carried into one another. The
// result is the exact value of K(0) * c + sum K(j) * (b_j + a_j), truncated and
// limited to 255: what any exact summation gives, whatever its order.
//
// Usable() only when the processor has AVX2 and the weights fit: all are whole
// multiples of 2^-44 and they add up to at most 2 over -Size..Size (so that a
// double-precision sum of the same products is exact too). Otherwise the caller
// sums in its own way.
class TIntegerGaussSums {
public:
    TIntegerGaussSums() = default; // fits nothing
    // `weights` are K(0..size).
    TIntegerGaussSums(const std::vector<double>& weights, int size);

    bool Usable() const { return usable_; }

    // out[q] = min(255, floor(K(0) * centre[q] + sum over j = 1..Size of
    // K(j) * (before[j][q] + after[j][q]))) for q < n. Requires Usable().
    void Sum(const std::uint8_t* centre, const std::uint8_t* const* before,
             const std::uint8_t* const* after, int n, std::uint8_t* out) const;

    // The same sums one sample at a time, for any processor; Sum uses it for the
    // samples after the last whole vector. Requires the weights to fit.
    void SumScalar(const std::uint8_t* centre, const std::uint8_t* const* before,
                   const std::uint8_t* const* after, int first, int n, std::uint8_t* out) const;

    // True when the weights fit the whole-number sums (whether or not AVX2 is there).
    bool WeightsFit() const { return fit_; }

private:
    static constexpr int kPartBits = 15;
    static constexpr int kMaxParts = 3;

    int size_ = 0;
    int shift_ = 0;      // K(j) = whole_[j] / 2^shift_
    int parts_ = 1;      // 15-bit parts per weight
    int finalShift_ = 0; // shift_ - 15 * (parts_ - 1)
    std::vector<std::int64_t> whole_;
    // Per part, the weights of taps 2p and 2p + 1 side by side as two 16-bit
    // numbers (tap 2p in the low half), the layout of the multiply-add.
    std::array<std::vector<std::int32_t>, kMaxParts> pairWeights_;
    bool fit_ = false;
    bool usable_ = false;
};

} // namespace vz
