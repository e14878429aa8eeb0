#pragma once

#include <expected>
#include <optional>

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

// The surface swept by a profile curve moved along a straight vector:
// P(u, v) = C(u) + v D, with C the profile at its native parameter u and D
// the `direction`, not normalised, so that v = 1 is the far end of the
// extrusion. A plain value that owns its profile; copies are deep.
struct RuledSurface {
    Curve curve;
    Vector3 direction;

    friend bool operator==(const RuledSurface&, const RuledSurface&) = default;

    // C(u) + v D, for any v (not limited to [0, 1]).
    [[nodiscard]] Point3 point_at(double u, double v) const;
    // dP/du = C'(u), dP/dv = D.
    [[nodiscard]] SurfaceDerivatives point_and_derivative_at(double u, double v) const;
    // The unit direction of C'(u) x D, or (0, 0, 1) where that product
    // vanishes (|n|^2 <= 1e-18: the profile runs along D there).
    [[nodiscard]] Vector3 normal_at(double u, double v) const;
    // The profile's domain in u, [0, 1] in v.
    [[nodiscard]] SurfaceDomain domain() const;
    // The profile carried by the motion and the direction rotated only.
    [[nodiscard]] RuledSurface moved(const Rigid& motion) const;
    // A box holding the surface over [u0, u1] x [v0, v1]: a box of the
    // profile over [u0, u1] (a line's two end points; a circle's, ellipse's
    // or helix's points at the ends and quarter-turn angles, in its own
    // frame; a NURBS profile's control points, whatever the range) swept by
    // its eight corners to v0 D and v1 D. Nothing when an end is not finite,
    // a NURBS profile has a weight that is not positive and finite, or the
    // profile box is empty.
    [[nodiscard]] std::optional<BBox> bbox_over(double u0, double u1, double v0, double v1) const;
    // The whole surface as a NURBS surface: the profile's NURBS form
    // (Curve::to_nurbs, native parameter range kept) along u, and along v
    // the profile moved by D, degree 1 over [0, 1]. The errors of the
    // profile's conversion (UnsupportedCurveRepresentation for a helix).
    [[nodiscard]] std::expected<nurbs::NurbsSurface, NurbsError> to_nurbs() const;
    // (u, v) of the point nearest to p: the profile parameter of p and its
    // offset along D, refined by at most 16 Gauss-Newton steps on the
    // distance. The steps stop quietly on a singular system (profile tangent
    // along D) with the last iterate; u is not wrapped and v not clamped.
    [[nodiscard]] Point2 param_at(const Point3& p) const;
};

static_assert(SurfaceGeometry<RuledSurface>);

}  // namespace vorel::geometry::dim3
