#pragma once

#include <expected>

#include "geometry/dim3/curve.h"
#include "geometry/dim3/intersections/curve_curve_intersections.h"
#include "geometry/dim3/intersections/intersection_error.h"
#include "geometry/dim3/intersections/intersection_options.h"

namespace vorel::geometry::dim3::intersections::curve_curve {

// Where two 3D curves meet: crossing or touching points and stretches where
// they coincide. Two curves that are each a line or a circle are solved in
// closed form on the whole curves, with native parameters (circle angles in
// [0, 2pi)) and no reasons; two circles that are one circle overlap over
// their whole NURBS domains, cut at the seams, and two lines on one line
// over their unit segments (a line's native t in [0, 1]). Every other pair
// is searched over the Bezier spans of the curves' NURBS forms, within a
// budget of 4096 piece pairs; its parameters are those of the NURBS forms,
// and an exhausted budget leaves the hits found so far with
// SearchLimitReached.
// Errors: InvalidOptions before anything else; Nurbs when a curve has no
// NURBS form (a helix) or it does not split into spans.
[[nodiscard]] std::expected<CurveCurveIntersections, IntersectionError> intersect_curves_with_options(
    const Curve& a, const Curve& b, const IntersectionOptions& options);

}  // namespace vorel::geometry::dim3::intersections::curve_curve
