#pragma once

#include <expected>

#include "geometry/dim3/circle.h"
#include "geometry/dim3/intersections/curve_curve_intersections.h"
#include "geometry/dim3/intersections/intersection_error.h"

namespace vorel::geometry::dim3::intersections::curve_curve {

// The overlap of two circles that are one circle (same plane, centre and
// radius within tolerance, either orientation), in the parameters of their
// NURBS forms and given end for end. With their start points within
// `linear_tolerance` (mm) of each other it is one overlap of both whole
// domains; otherwise the seam of each circle cuts it in two: a from its
// start to b's start, then from there to its end. No reasons.
//
// The span search cannot give this: spans that start at different angles
// never coincide as wholes, so it would halve them down to a row of points.
// Errors: Nurbs when a circle has no NURBS form.
[[nodiscard]] std::expected<CurveCurveIntersections, IntersectionError> coincident_circle_overlaps(
    const Circle& a, const Circle& b, double linear_tolerance);

}  // namespace vorel::geometry::dim3::intersections::curve_curve
