#pragma once

#include <expected>
#include <span>

#include "geometry/dim3/frame.h"
#include "geometry/dim3/nurbs/degree.h"
#include "geometry/dim3/nurbs/knot_vector.h"
#include "geometry/dim3/nurbs/nurbs_curve.h"
#include "geometry/dim3/nurbs/surface.h"
#include "geometry/nurbs/nurbs_error.h"
#include "geometry/point3.h"
#include "geometry/vector3.h"

// Exact NURBS forms of surfaces that turn a profile about an axis: every
// profile control point sweeps a rational quadratic arc of the unit circle,
// scaled into its own circle of turning, with the product of the two weights.
namespace vorel::geometry::dim3::detail {

using geometry::nurbs::NurbsError;

// One control point of a profile with the circle it turns on: the point at
// angle t is centre + cos t at_zero + sin t at_quarter, so `at_zero` is the
// radial vector of the profile point itself and `at_quarter` the same vector
// a quarter turn further. `weight` is the profile point's weight.
struct TurnedPoint {
    Point3 centre;
    Vector3 at_zero;
    Vector3 at_quarter;
    double weight = 1.0;
};

// The parameter that the angle of turning runs along.
enum class TurnAlong { U, V };

// The unit circle (centre at the world origin, in the world X-Y plane) from
// angle a to angle b as a rational quadratic curve with knots in angle
// units: the ready nine-point circle over [0, 2pi] when |a| <= 1e-9 and
// |b - 2pi| <= 1e-9, the arc of `conic_arc_nurbs` otherwise, with its
// errors (DegenerateInterval for |b - a| <= 1e-9).
[[nodiscard]] std::expected<nurbs::NurbsCurve, NurbsError> unit_circle_turn(double a, double b);

// The surface whose control point for turn index i and profile index j is
// centre_j + cx_i at_zero_j + cy_i at_quarter_j with weight wc_i weight_j,
// (cx_i, cy_i) and wc_i being the cartesian control point and weight of
// `turn` (a unit-circle arc of `unit_circle_turn`). The turn's degree and
// knots go along `along`, the profile's degree and knots along the other
// parameter. The net is allocated once at its final size. The errors of
// ControlNet and NurbsSurface::create, which a profile whose knots fit its
// points never meets.
[[nodiscard]] std::expected<nurbs::NurbsSurface, NurbsError> turned_surface(const nurbs::NurbsCurve& turn,
                                                                            std::span<const TurnedPoint> profile,
                                                                            nurbs::Degree profile_degree,
                                                                            const nurbs::KnotVector& profile_knots,
                                                                            TurnAlong along);

// The surface O + rho e(u) + h Z turned about the z axis of `frame` from
// angle u0 to angle u1 (along u), e(u) = cos u X + sin u Y, over a meridian
// curve whose control points hold rho as x and h as z (y is not read); its
// degree and knots go along v. The errors of `unit_circle_turn` (u0, u1).
[[nodiscard]] std::expected<nurbs::NurbsSurface, NurbsError> turned_about_z(const Frame& frame, double u0, double u1,
                                                                            const nurbs::NurbsCurve& meridian);

// The straight meridian from (rho0, 0, h0) at v0 to (rho1, 0, h1) at v1:
// degree 1, weights 1, knots [v0, v0, v1, v1]. UnsortedKnots when v0 > v1;
// v0 = v1 is accepted and collapses the meridian onto its start.
[[nodiscard]] std::expected<nurbs::NurbsCurve, NurbsError> straight_meridian(double v0, double rho0, double h0,
                                                                             double v1, double rho1, double h1);

}  // namespace vorel::geometry::dim3::detail
