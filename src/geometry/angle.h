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

// `angle` (rad) wrapped into [0, 2pi): fmod by a turn, plus a turn when
// negative. A tiny negative angle, whose wrap would round to exactly 2pi, and
// -0 both give 0.
[[nodiscard]] inline double normalized_angle(double angle) {
    double wrapped = std::fmod(angle, full_turn);
    if (wrapped < 0.0) wrapped += full_turn;
    if (wrapped >= full_turn) return 0.0;
    if (wrapped == 0.0) return 0.0;
    return wrapped;
}

}  // namespace vorel::geometry
