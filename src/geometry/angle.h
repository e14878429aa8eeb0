#pragma once

#include <cmath>
#include <numbers>

namespace vorel::geometry {

// One full turn, 2pi rad.
inline constexpr double full_turn = 2.0 * std::numbers::pi;

// The representative of `angle` (rad) within half a turn of `reference`:
// angle + 2pi n with n the nearest whole number to (reference - angle) / 2pi,
// halves rounded away from zero. Conic parameters are moved this way next to
// the interval they are used in, and a helix angle onto the turn of its height.
[[nodiscard]] inline double angle_near(double angle, double reference) {
    return angle + full_turn * std::round((reference - angle) / full_turn);
}

}  // namespace vorel::geometry
