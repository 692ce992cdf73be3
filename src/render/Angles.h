#pragma once
// Degrees to radians in extended precision, for sines and cosines taken in double.

namespace kelvane {

inline double radians(long double degrees) {
    constexpr long double kDegToRad = 3.14159265358979323846264338327950288L / 180.0L;
    return static_cast<double>(degrees * kDegToRad);
}

} // namespace kelvane
