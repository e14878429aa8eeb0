#pragma once

#include <cstddef>
#include <optional>

#include "geometry/dim3/curve.h"
#include "geometry/dim3/surface.h"
#include "geometry/point2.h"
#include "geometry/point3.h"

namespace vorel::geometry::dim3::intersections::curve_surface {

// A point where a curve meets a surface, in native parameters: the curve's
// t, the surface's (u, v), and the point on the curve.
struct NativeCurveSurfacePoint {
    double t = 0.0;
    Point2 uv;
    Point3 point;
};

// Newton's method on C(t) = S(u, v) over the native parameters of `curve`
// and `surface`, from (t, uv), at most `max_iterations` steps: the point
// where the gap |C(t) - S(u, v)| is at most `tolerance` (mm) once the steps
// stop shrinking it. None when the curve runs along the surface there (a
// singular step) or the gap stays wider. Made for settling a point known
// only roughly (from fitted curves) onto the exact geometry, however small
// the angle between the curve and the surface.
[[nodiscard]] std::optional<NativeCurveSurfacePoint> refine_native_point(const Curve& curve, const Surface& surface,
                                                                         double t, Point2 uv, double tolerance,
                                                                         std::size_t max_iterations);

}  // namespace vorel::geometry::dim3::intersections::curve_surface
