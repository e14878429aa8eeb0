#pragma once

#include <span>

#include "geometry/point3.h"

namespace vorel::geometry::dim3::intersections::surface_surface::detail {

// The sum over consecutive points of ((P_i - O) x (P_(i+1) - O)) . N: twice
// the area the trace sweeps about `center` as seen along `normal`, positive
// when the trace turns counter-clockwise about it. Every step counts by its
// area, so a few noisy points cannot flip the sign of a whole trace.
[[nodiscard]] double turning_sum(std::span<const Point3> points, const Point3& center, const Vector3& normal);

}  // namespace vorel::geometry::dim3::intersections::surface_surface::detail
