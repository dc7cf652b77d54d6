#pragma once

#include <cstdint>

namespace vz {

// The one process-wide pseudo-random generator of the grain effects: a 32-bit
// linear congruential generator, seed := seed * 134775813 + 1, a draw in 0..n-1
// is (seed * n) >> 32. Not thread-safe; the effects use it from one thread.
std::uint32_t RandomSeed();
void SetRandomSeed(std::uint32_t seed);
// A draw in 0..n-1; n = 0 gives 0 (the seed still advances).
std::uint32_t Random(std::uint32_t n);

} // namespace vz
