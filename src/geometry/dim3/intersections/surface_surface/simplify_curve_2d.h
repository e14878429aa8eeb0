#pragma once

#include <span>

#include "geometry/dim2/nurbs_curve2.h"
#include "geometry/dim2/trimmed_curve2.h"
#include "geometry/point2.h"

namespace vorel::geometry::dim3::intersections::surface_surface {

// A fitted pcurve replaced by a straight line or a circle of the parameter
// plane when its samples allow it. uvs[i] is the sample that the fit placed
// at parameters[i] (in [0, 1]). The result is, in this order of preference:
// the line from the first to the last sample over [0, 1], when every sample
// lies within `tolerance` of the line at its parameter; a circle through the
// samples of a closed pcurve (at least four samples, ends within 10
// tolerance) over [0, 2pi], or over [0, -2pi] when the samples run
// clockwise, when every sample lies within tolerance of the circle at its
// parameter's fraction of the turn; otherwise `pcurve` itself over its knot
// domain. Lists of different lengths, or empty ones, give `pcurve`.
[[nodiscard]] dim2::TrimmedCurve2 simplify_curve_2d(dim2::NurbsCurve2 pcurve, std::span<const Point2> uvs,
                                                    std::span<const double> parameters, double tolerance);

}  // namespace vorel::geometry::dim3::intersections::surface_surface
