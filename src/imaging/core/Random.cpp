/*
 * Keeps the shared seed; each Random call steps it once, then scales the new seed into 0..n-1.
 */
#include "imaging/core/Random.h"

namespace vz {

namespace {
std::uint32_t gSeed = 0;
}

std::uint32_t RandomSeed() {
    return gSeed;
}
void SetRandomSeed(std::uint32_t seed) {
    gSeed = seed;
}

std::uint32_t Random(std::uint32_t n) {
    gSeed = gSeed * 134775813u + 1u;
    return static_cast<std::uint32_t>((std::uint64_t(gSeed) * n) >> 32);
}

} // namespace vz
