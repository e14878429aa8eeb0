#pragma once

#include <cmath>
#include <limits>

namespace vorel::tessellate::detail {

// Whether sqrt(a) <= sqrt(b), the rounded roots compared, for two squared
// distances, mostly without taking the roots: a <= b implies it, and for a
// normal b, a > fl(b (1 + 8u)) puts the exact sqrt(a) above sqrt(b) (1 +
// 3.4u), farther than the two roundings (u each) can close, so the rounded
// roots differ too. Otherwise, NaN included, the roots are compared.
[[nodiscard]] inline bool root_not_above(double a, double b) {
    if (a <= b) return true;
    constexpr double widening = 1.0 + 0x1p-50;
    if (b >= std::numeric_limits<double>::min() && a > b * widening) return false;
    return std::sqrt(a) <= std::sqrt(b);
}

}  // namespace vorel::tessellate::detail
