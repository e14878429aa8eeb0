#pragma once

#include <span>
#include <vector>

namespace vorel::geometry::dim3::intersections::surface_surface {

// Each fraction of a full turn as an angle (rad), in order: the fraction
// times 2pi, with no wrapping into [0, 2pi). Circle recognition samples its
// candidate circles at these angles.
[[nodiscard]] std::vector<double> turn_angles(std::span<const double> fractions);

}  // namespace vorel::geometry::dim3::intersections::surface_surface
