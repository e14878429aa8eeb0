#pragma once

#include <expected>
#include <vector>

#include "geometry/dim3/intersections/curve_surface_intersections.h"
#include "geometry/dim3/intersections/intersection_error.h"
#include "geometry/dim3/intersections/intersection_options.h"
#include "geometry/dim3/intersections/prepared_curve.h"
#include "geometry/dim3/intersections/prepared_surface.h"

namespace vorel::geometry::dim3::intersections::curve_surface {

// Where a prepared curve meets a prepared surface, by subdivision of every
// span against every patch with Newton refinement, within a budget of 4096
// pairs: crossing and touching points first, in the order found, then the
// merged curve intervals that lie on the surface in increasing order. Points
// within the step tolerance of an overlap are left out. t is the parameter
// of the curve's NURBS form (a line's native t, restricted to [0, 1]);
// (u, v) are those of the surface's NURBS form, which along a circular
// direction equal the native angle at the knots only. An operand weight
// that is not finite and positive leaves the answer empty with
// InvalidWeights; an exhausted budget leaves the hits so far with
// SearchLimitReached. Errors: InvalidOptions, checked first.
[[nodiscard]] std::expected<CurveSurfaceIntersections, IntersectionError> intersect_prepared_curve_surface(
    const PreparedCurve& curve, const PreparedSurface& surface, const IntersectionOptions& options);

// The intervals, each with its ends in order, sorted by their lower end and
// merged where the next one starts at most `step_tolerance` after the end of
// the one before.
[[nodiscard]] std::vector<CurveSurfaceIntersection::Overlap> merge_overlaps(
    std::vector<CurveSurfaceIntersection::Overlap> overlaps, double step_tolerance);

}  // namespace vorel::geometry::dim3::intersections::curve_surface
