#pragma once

#include <expected>
#include <optional>

#include "geometry/axis.h"
#include "geometry/dim3/bbox.h"
#include "geometry/dim3/curve.h"
#include "geometry/dim3/nurbs/surface.h"
#include "geometry/dim3/surface_domain.h"
#include "geometry/nurbs/nurbs_error.h"
#include "geometry/point2.h"
#include "geometry/point3.h"
#include "geometry/surface_geometry.h"
#include "geometry/vector3.h"

namespace vorel::geometry {
struct Rigid;
}

namespace vorel::geometry::dim3 {

using geometry::nurbs::NurbsError;

// The surface swept by a profile curve turned about an axis: P(u, v) is the
// profile point C(u) turned by the angle v (rad, right-handed about the axis
// direction k, used as stored). The profile is expected to lie in a
// half-plane bounded by the axis; at v = 0 the surface is the profile
// itself. A plain value that owns its profile; copies are deep.
struct SurfaceOfRevolution {
    Curve curve;
    Axis axis;

    friend bool operator==(const SurfaceOfRevolution&, const SurfaceOfRevolution&) = default;

    // F + Rot(k, v)(C - F), with C = C(u) and F its foot on the axis (the
    // axis origin when |k|^2 < 1e-18).
    [[nodiscard]] Point3 point_at(double u, double v) const;
    // dP/du = Rot(k, v) C'(u), dP/dv = k x (P - F), F the foot of P.
    [[nodiscard]] SurfaceDerivatives point_and_derivative_at(double u, double v) const;
    // The unit direction of dP/du x dP/dv, or the axis direction as stored
    // where that product vanishes (|n|^2 <= 1e-18: a profile point on the
    // axis, or a profile tangent along the circle of turning).
    [[nodiscard]] Vector3 normal_at(double u, double v) const;
    // The profile's domain in u, [0, 2pi] in v.
    [[nodiscard]] SurfaceDomain domain() const;
    // The profile and the axis carried by the motion.
    [[nodiscard]] SurfaceOfRevolution moved(const Rigid& motion) const;

    // The control-point box of the whole surface (`to_nurbs`); the window is
    // not read, except for a line profile, which has no end: there the piece
    // of the surface over [u0, u1] is boxed, and an end of [u0, u1] that is
    // not finite gives nothing. Nothing also for a profile without a NURBS
    // form (a helix) or with a weight that is not positive and finite.
    [[nodiscard]] std::optional<BBox> bbox_over(double u0, double u1, double v0, double v1) const;
    // The whole surface as a NURBS surface: the profile's NURBS form
    // (Curve::to_nurbs) along u, and along v each profile control point
    // turned a full turn about the axis as the nine-point circle (knots at
    // the multiples of pi/2 from 0 to 2pi, the corners of the circumscribed
    // square with the weight sqrt(2)/2 between the quadrant points). A
    // profile point on the axis stays there. The errors of the profile's
    // conversion (UnsupportedCurveRepresentation for a helix).
    [[nodiscard]] std::expected<nurbs::NurbsSurface, NurbsError> to_nurbs() const;
    // The surface turned over [v0, v1] (rad) only, as `to_nurbs` but with
    // each profile control point on the unit-circle arc from v0 to v1
    // (`detail::unit_circle_turn`, pieces of at most pi/2, knots at angles),
    // so that a face turned part of a turn is searched over its own span:
    // the rest of the turn may touch or cross what the face never reaches.
    // The whole turn of `to_nurbs` when [v0, v1] spans a full turn or more,
    // or no more than 1e-9 rad. u0 and u1 are not read: the profile is
    // taken whole. The errors of `to_nurbs`.
    [[nodiscard]] std::expected<nurbs::NurbsSurface, NurbsError> to_nurbs_over(double u0, double u1, double v0,
                                                                               double v1) const;

    // The radial direction of the profile, which fixes the half-plane of
    // v = 0: of 17 even samples over the profile's domain (an infinite end
    // replaced by -1 or 1), the longest vector from its foot on the axis,
    // the later sample winning a tie.
    [[nodiscard]] Vector3 meridian_direction() const;
    // (u, v) of p: v the angle (in [0, 2pi]) from the meridian direction to
    // p about the axis, u the profile parameter of p turned back by v. A
    // profile on the axis gives v = 0. u is the profile's own inversion and
    // is not wrapped.
    [[nodiscard]] Point2 param_at(const Point3& p) const;
};

static_assert(SurfaceGeometry<SurfaceOfRevolution>);

}  // namespace vorel::geometry::dim3
