#pragma once

#include <cmath>
#include <cstdint>

namespace vorel::tessellate::detail {

struct SinCos {
    double sin = 0.0;
    double cos = 1.0;
};

// Below this |x| the reduction by multiples of pi/2 keeps its accuracy: k
// stays under 2^20, so k times the 33-bit head of pi/2 is exact.
inline constexpr double sin_cos_reach = 1.0e6;

// sin and cos of `x` (rad) within a few units in the last place of the
// library's, several times cheaper than its sincos: one reduction by
// multiples of pi/2 (a two-part pi/2 for |x| below `sin_cos_reach`) and
// minimax polynomials on [-pi/4, pi/4]. For searches whose comparisons
// need no exact bits; NaN, infinite and far arguments go to the library.
[[nodiscard]] inline SinCos sin_cos(double x) {
    if (!(std::fabs(x) < sin_cos_reach)) return {std::sin(x), std::cos(x)};
    constexpr double two_over_pi = 6.36619772367581382433e-01;
    // pi/2 as a head of 33 bits and the rest.
    constexpr double pi_2_head = 1.57079632673412561417e+00;
    constexpr double pi_2_tail = 6.07710050650619224932e-11;
    // x 2/pi rounded to the nearest integer by the sum with 1.5 * 2^52,
    // which leaves no fraction bits: exact for |x 2/pi| below 2^51.
    constexpr double rounder = 6755399441055744.0;
    const double k = (x * two_over_pi + rounder) - rounder;
    const double r = (x - k * pi_2_head) - k * pi_2_tail;
    const double z = r * r;
    // The classic minimax coefficients of sin and cos on [-pi/4, pi/4].
    const double sin_r = r + r * z *
                                 (-1.66666666666666324348e-01 +
                                  z * (8.33333333332248946124e-03 +
                                       z * (-1.98412698298579493134e-04 +
                                            z * (2.75573137070700676789e-06 +
                                                 z * (-2.50507602534068634195e-08 + z * 1.58969099521155010221e-10)))));
    const double cos_r = 1.0 - 0.5 * z +
                         z * z *
                             (4.16666666666666019037e-02 +
                              z * (-1.38888888888741095749e-03 +
                                   z * (2.48015872894767294178e-05 +
                                        z * (-2.75573143513906633035e-07 +
                                             z * (2.08757232129817482790e-09 + z * -1.13596475577881948265e-11)))));
    switch (static_cast<std::int64_t>(k) & 3) {
        case 0: return {sin_r, cos_r};
        case 1: return {cos_r, -sin_r};
        case 2: return {-sin_r, -cos_r};
        default: return {-cos_r, sin_r};
    }
}

}  // namespace vorel::tessellate::detail
