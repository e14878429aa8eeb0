#pragma once

#include <optional>
#include <span>
#include <vector>

#include "geometry/dim2/nurbs_curve2.h"
#include "geometry/dim2/trimmed_curve2.h"
#include "geometry/dim3/curve.h"
#include "geometry/interval.h"
#include "geometry/point2.h"
#include "geometry/point3.h"

namespace vorel::geometry::dim3::intersections::surface_surface::fitting {

// An analytic curve through the points of a branch: the curve, one
// parameter per point normalised to [0, 1], and the native interval of the
// curve onto which [0, 1] maps.
struct RecognizedCurve {
    Curve curve;
    std::vector<double> parameters;
    Interval interval;
};

// The straight line through the end points, when every point projects into
// [-tolerance, 1 + tolerance] of the chord in order (a step back of at most
// `tolerance`) and lies within `tolerance` (mm) of its projection. The line
// runs from the first point over [0, 1]; the parameters are the
// projections. Absent for coincident end points.
[[nodiscard]] std::optional<RecognizedCurve> recognize_line(std::span<const Point3> points, double tolerance);

// The circle through the points of a closed branch, when they go once
// around one within `tolerance` (`recognize_circle_3d`), over [0, 2pi].
[[nodiscard]] std::optional<RecognizedCurve> recognize_circle(std::span<const Point3> points, bool closed,
                                                              double tolerance);

// The fitted pcurve as a straight line or a circle of the parameter plane
// when its points lie on one within `tolerance` (`simplify_curve_2d`),
// else the pcurve over its knot domain.
[[nodiscard]] dim2::TrimmedCurve2 simplified_pcurve(const dim2::NurbsCurve2& pcurve, std::span<const Point2> uv,
                                                    std::span<const double> parameters, double tolerance);

}  // namespace vorel::geometry::dim3::intersections::surface_surface::fitting
