#pragma once

#include <cstddef>
#include <expected>

#include "geometry/dim3/nurbs/nurbs_curve.h"
#include "geometry/dim3/plane.h"
#include "geometry/nurbs/nurbs_error.h"
#include "geometry/point3.h"
#include "geometry/vector3.h"

namespace vorel::geometry {
struct Rigid;
}

namespace vorel::geometry::dim3 {

using geometry::nurbs::NurbsError;

// A circle of `radius` (mm) about the origin O of its plane's frame, in the
// plane of X and Y: it starts at O + radius X (angle 0) and turns from X
// towards Y, counter-clockwise about Z. Its natural domain is [0, 2pi]; the
// angle is not wrapped, so any t evaluates. Nothing is validated.
struct Circle {
    Plane plane;
    double radius = 0.0;

    friend constexpr bool operator==(const Circle&, const Circle&) = default;

    // O + radius R(t) X, where R(t) X = cos t X + sin t (Z x X) + (1 - cos t)
    // (Z . X) Z is X turned about Z by t (Rodrigues), and X itself at t = 0
    // exactly. Y is not read. One sine and one cosine.
    [[nodiscard]] Point3 point_at(double t) const;
    // radius (cos b X + sin b Y) with b = t + order pi/2: the tangent for
    // order 1, and for order 0 the radial vector from O, not the point.
    [[nodiscard]] Vector3 derivative_at(double t, std::size_t order) const;
    // The angle atan2(d . Y, d . X) of d = p - O, in [-pi, pi]; callers move
    // it by whole turns next to the interval they use.
    [[nodiscard]] double parameter_at(const Point3& p) const;
    // The circle point nearest to `p`; O + radius X for a point on the axis
    // (radial distance at most 1e-9).
    [[nodiscard]] Point3 project(const Point3& p) const;

    [[nodiscard]] Circle moved(const Rigid& motion) const;
    // The circle with the frame from_xz(O, X, -Z): y_dir becomes -Y, and the
    // point at t is this circle's point at -t. A frame that breaks its
    // invariant ends in an internal failure with the FrameError text.
    [[nodiscard]] Circle reversed() const;

    // The full circle as a degree-2 curve of 9 control points (the corners of
    // the circumscribed square with weight sqrt(2)/2 between the quadrant
    // points) with knots 0, 0, 0, pi/2, pi/2, pi, pi, 3pi/2, 3pi/2, 2pi, 2pi,
    // 2pi: the NURBS parameter equals the angle at the multiples of pi/2.
    [[nodiscard]] std::expected<nurbs::NurbsCurve, NurbsError> to_nurbs() const;
    // The arc from angle a to angle b as a rational quadratic curve with
    // knots in angle units (see `conic_arc_nurbs`).
    [[nodiscard]] std::expected<nurbs::NurbsCurve, NurbsError> arc_nurbs(double a, double b) const;
};

}  // namespace vorel::geometry::dim3
