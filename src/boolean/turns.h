#pragma once

#include <numbers>

// Arithmetic of whole turns for the angle parameters of circles, ellipses
// and periodic surface directions (rad). The number of turns is computed in
// double and never cast to an integer, so huge or non-finite angles pass
// through without undefined behaviour.
namespace vorel::builders::boolean {

inline constexpr double full_turn = 2.0 * std::numbers::pi;

// The distance of two angles around the circle, min(d, 2pi - d) with d =
// |a - b| modulo 2pi; NaN for a non-finite input.
[[nodiscard]] double periodic_distance(double a, double b);

// `angle` moved by the nearest whole number of turns towards `reference`
// (halves away from zero); unchanged when either is not finite.
[[nodiscard]] double nearest_turn_to(double angle, double reference);

// `angle` wrapped into (-pi, pi]; NaN stays NaN, an infinity becomes NaN.
[[nodiscard]] double wrapped_angle(double angle);

// `angle` raised by whole turns until it is at least `lo`, then lowered by
// whole turns while it is above `hi`; unchanged when any input is not finite.
[[nodiscard]] double angle_into(double angle, double lo, double hi);

}  // namespace vorel::builders::boolean
