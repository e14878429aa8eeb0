#pragma once

#include <expected>
#include <variant>

#include "geometry/dim3/curve.h"
#include "geometry/dim3/intersections/curve_surface_intersections.h"
#include "geometry/dim3/intersections/intersection_error.h"
#include "geometry/dim3/intersections/intersection_options.h"
#include "geometry/dim3/surface.h"

// Closed-form intersection of a line or a circle with the simple analytic
// surfaces. Parameters are native: the line's t with point origin +
// t·scale·direction, the circle's angle in [0, 2pi), the surface's (u, v)
// of `Surface::param_at`.
namespace vorel::geometry::dim3::intersections::analytic {

// The verdict that the pair has no closed form here: another kind of curve
// or surface, a line lying in a plane or on a cylinder, a circle tilted
// against a cylinder's axis or lying on the cylinder, or a cone whose half
// angle has no finite tangent. The caller runs the general search.
struct NoClosedForm {
    friend constexpr bool operator==(const NoClosedForm&, const NoClosedForm&) = default;
};

using AnalyticCurveSurfaceAnswer = std::variant<CurveSurfaceIntersections, NoClosedForm>;

// Where a line meets a plane, cylinder, sphere, (double) cone or a ruled
// surface over a circle (its rulings not in the circle's plane), or a circle
// meets a plane, a sphere, or a cylinder across whose axis it lies, or a
// torus, or a surface of revolution that traces one (a revolved circle, its
// hits at its own parameters), in the placements the torus's closed forms
// cover: point hits in ascending curve parameter, or the
// one overlap [0, 2pi] of a circle lying on its plane or sphere; never any
// reasons. Uses `linear_tolerance` (mm) for touching and lying-on decisions
// and `angular_tolerance` for parallelism. Errors: InvalidOptions when the
// options fail `IntersectionOptions::is_valid`, checked before anything else.
[[nodiscard]] std::expected<AnalyticCurveSurfaceAnswer, IntersectionError> intersect_analytic_curve_surface(
    const Curve& curve, const Surface& surface, const IntersectionOptions& options);

}  // namespace vorel::geometry::dim3::intersections::analytic
