#pragma once

#include <cstddef>
#include <expected>

#include "geometry/dim3/frame.h"
#include "geometry/dim3/nurbs/nurbs_curve.h"
#include "geometry/nurbs/nurbs_error.h"
#include "geometry/point3.h"
#include "geometry/vector3.h"

namespace vorel::geometry {
struct Rigid;
}

namespace vorel::geometry::dim3 {

using geometry::nurbs::NurbsError;

// An ellipse about the origin O of its frame, with `major_radius` along X
// and `minor_radius` along Y (mm): O + a cos t X + b sin t Y, starting on X
// and turning towards Y. Its parameter is the eccentric angle, natural
// domain [0, 2pi]; any t evaluates. Nothing is validated.
struct Ellipse {
    Frame frame;
    double major_radius = 0.0;
    double minor_radius = 0.0;

    friend constexpr bool operator==(const Ellipse&, const Ellipse&) = default;

    // O + a cos t X + b sin t Y.
    [[nodiscard]] Point3 point_at(double t) const;
    // a cos b X + b sin b Y with b = t + order pi/2 (order 0 gives the
    // vector from O, not the point).
    [[nodiscard]] Vector3 derivative_at(double t, std::size_t order) const;
    // The angle of the ellipse point nearest to `p`, in [0, 2pi): the nearest
    // of 64 even samples of the turn (the first on a tie), refined by at most
    // 16 Newton steps on (P(t) - p) . P'(t), which stop at a derivative of at
    // most 1e-14 or a step of at most 1e-13. Where these settle on a point
    // farther than the nearest point (near a vertex of a thin ellipse), the
    // angle of the nearest point, found by bisection, instead.
    [[nodiscard]] double parameter_at(const Point3& p) const;
    // The ellipse point at `parameter_at` (p).
    [[nodiscard]] Point3 project(const Point3& p) const { return point_at(parameter_at(p)); }

    [[nodiscard]] Ellipse moved(const Rigid& motion) const;
    // The ellipse with the frame {O, X, -Y / |Y|, X x -Y^}: its point at t is
    // this ellipse's point at -t. A frame that breaks its invariant ends in an
    // internal failure with the FrameError text.
    [[nodiscard]] Ellipse reversed() const;

    // The arc from angle a to angle b as a rational quadratic curve with
    // knots in angle units (see `conic_arc_nurbs`); over [0, 2pi] the whole
    // ellipse in four quarter pieces.
    [[nodiscard]] std::expected<nurbs::NurbsCurve, NurbsError> arc_nurbs(double a, double b) const;
};

}  // namespace vorel::geometry::dim3
