#pragma once

#include <vector>

#include "geometry/dim3/intersections/curve_curve_intersections.h"

namespace vorel::geometry::dim3::intersections::curve_curve {

// The hits with duplicates merged, in the order of first appearance. A point
// joins the first kept point that lies within max(10·sqrt(linear_tolerance),
// linear_tolerance) (mm) of it and whose parameters on both curves each
// agree within max(sqrt(linear_tolerance), 10·step_tolerance); the kept
// point becomes the running mean of the points it absorbed. Points at one
// place but far apart in parameter, such as the two ends of a closed curve,
// stay apart. An overlap joins the first kept overlap whose ranges agree
// end by end within `step_tolerance` (smaller end with smaller end, larger
// with larger, on both curves) and leaves it unchanged.
[[nodiscard]] std::vector<CurveCurveIntersection> dedup_intersections(const std::vector<CurveCurveIntersection>& hits,
                                                                      double linear_tolerance, double step_tolerance);

}  // namespace vorel::geometry::dim3::intersections::curve_curve
