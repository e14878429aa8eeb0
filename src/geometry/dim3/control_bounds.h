#pragma once

#include <optional>
#include <span>

#include "geometry/dim3/bbox.h"
#include "geometry/dim3/nurbs/hpoint.h"

namespace vorel::geometry::dim3 {

// The principal-axis box (BBox::fit_points) of control points taken as
// cartesian points, or nothing when any weight is not a positive finite
// number (zero, negative, infinite or NaN). With positive weights a rational
// B-spline lies in the convex hull of its control points, so the box holds
// the whole surface or curve; `Empty` for no points.
[[nodiscard]] std::optional<BBox> positive_surface_control_bounds(std::span<const nurbs::HPoint> control_points);

}  // namespace vorel::geometry::dim3
