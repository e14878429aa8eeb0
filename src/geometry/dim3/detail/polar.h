#pragma once

#include <cmath>

#include "geometry/angle.h"
#include "geometry/dim3/frame.h"
#include "geometry/vector3.h"

// Polar helpers shared by the surfaces that turn about their frame's z axis.
namespace vorel::geometry::dim3::detail {

// e(u) = cos u X + sin u Y, the radial direction at angle u (rad).
[[nodiscard]] inline Vector3 radial(const Frame& frame, double u) {
    return std::cos(u) * frame.x_dir + std::sin(u) * frame.y_dir;
}

// e'(u) = -sin u X + cos u Y, the derivative of `radial` in u.
[[nodiscard]] inline Vector3 radial_derivative(const Frame& frame, double u) {
    return -std::sin(u) * frame.x_dir + std::cos(u) * frame.y_dir;
}

// An angle from atan2 brought into [0, 2pi]: fmod by a turn, plus a turn
// when negative. A tiny negative angle thus comes back as exactly 2pi; the
// inversions keep that answer, on the seam's far side, rather than snapping
// it to 0.
[[nodiscard]] inline double wrapped_angle(double angle) {
    double wrapped = std::fmod(angle, full_turn);
    if (wrapped < 0.0) wrapped += full_turn;
    return wrapped;
}

}  // namespace vorel::geometry::dim3::detail
