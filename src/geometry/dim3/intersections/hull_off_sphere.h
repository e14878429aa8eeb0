#pragma once

#include <span>

#include "geometry/dim3/nurbs/hpoint.h"
#include "geometry/dim3/sphere.h"

namespace vorel::geometry::dim3::intersections {

// Whether the hull of the control points of a span or patch, which holds
// it where the weights are positive, lies off the sphere by more than
// `margin` (mm): inside its ball, or beyond the ball's tangent plane facing
// the mean of the points. Searches that part pieces by boxes alone part a
// piece from a sphere that it nearly touches, both curving the same way,
// only once the piece is short beside their gap: a box grows with the
// piece's bulge and tilt, the gap only with the square of the distance
// from the touch. False for no points.
[[nodiscard]] bool is_hull_off_sphere(std::span<const nurbs::HPoint> points, const Sphere& sphere, double margin);

}  // namespace vorel::geometry::dim3::intersections
