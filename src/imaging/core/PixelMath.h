#pragma once

#include <cmath>
#include <cstdint>

namespace vz {

// Rounding to nearest with halves to the even neighbour (2.5 -> 2, 3.5 -> 4),
// the rounding of all pixel arithmetic. Independent of the FPU rounding mode.
inline long long RoundHalfEven(double v) {
    double f = std::floor(v);
    double diff = v - f;
    long long r = static_cast<long long>(f);
    if (diff > 0.5 || (diff == 0.5 && (r & 1))) ++r;
    return r;
}
inline long long RoundHalfEven(float v) {
    return RoundHalfEven(static_cast<double>(v));
}

inline int Clamp255(long long v) {
    return v < 0 ? 0 : (v > 255 ? 255 : static_cast<int>(v));
}
inline int Clamp255(int v) {
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// Integer division truncating toward zero, spelled out where the sign of the
// dividend can be negative so the intent is visible.
constexpr int TruncDiv(int a, int b) {
    return a / b;
}

} // namespace vz
