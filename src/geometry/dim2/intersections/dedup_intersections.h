#pragma once

#include <vector>

#include "geometry/dim2/intersections/curve_intersections2.h"

namespace vorel::geometry::dim2::intersections {

// The hits with duplicates merged, in the order of first appearance. A point
// joins the first kept point within max(sqrt(linear_tolerance),
// 10 linear_tolerance) of it whose parameters on both pcurves each agree
// within max(sqrt(linear_tolerance), 10 step_tolerance); the kept point
// becomes the running mean of the points it absorbed. An overlap joins the
// first kept overlap whose four ends agree end for end within
// `step_tolerance`, and leaves it unchanged.
[[nodiscard]] std::vector<CurveIntersection2> dedup_intersections(const std::vector<CurveIntersection2>& hits,
                                                                  double linear_tolerance, double step_tolerance);

}  // namespace vorel::geometry::dim2::intersections
