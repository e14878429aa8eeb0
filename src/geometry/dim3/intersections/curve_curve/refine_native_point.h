#pragma once

#include <cstddef>
#include <optional>

#include "geometry/dim3/curve.h"
#include "geometry/point3.h"

namespace vorel::geometry::dim3::intersections::curve_curve {

// A point where two curves meet, in native parameters: `a`'s s, `b`'s t,
// and the point on `a`.
struct NativeCurveCurvePoint {
    double s = 0.0;
    double t = 0.0;
    Point3 point;
};

// Gauss-Newton on A(s) = B(t) over the native parameters of `a` and `b`,
// from (s, t), at most `max_iterations` steps: the point where the gap
// |A(s) - B(t)| is at most `tolerance` (mm) once the steps stop shrinking
// it. None when the curves run along each other there (a singular step) or
// the gap stays wider. Made for settling a crossing known only roughly onto
// both curves where no surface that one of them pierces fixes it, as where
// an edge lies on the surface whose section crosses it.
[[nodiscard]] std::optional<NativeCurveCurvePoint> refine_native_point(const Curve& a, const Curve& b, double s,
                                                                       double t, double tolerance,
                                                                       std::size_t max_iterations);

}  // namespace vorel::geometry::dim3::intersections::curve_curve
