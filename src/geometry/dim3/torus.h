#pragma once

#include <expected>
#include <optional>

#include "geometry/dim3/bbox.h"
#include "geometry/dim3/frame.h"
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

// The torus P(u, v) = O + (R + r cos v) e(u) + r sin v Z, with R the
// `major_radius` (mm, from the axis to the centre of the tube) and r the
// `minor_radius` (mm, of the tube): u turns about Z, v about the tube's
// centre circle, both in rad. Fields are not validated.
struct Torus {
    Frame frame;
    double major_radius = 0.0;
    double minor_radius = 0.0;

    friend constexpr bool operator==(const Torus&, const Torus&) = default;

    [[nodiscard]] Point3 point_at(double u, double v) const;
    // dP/du = (R + r cos v) e'(u), dP/dv = r (cos v Z - sin v e(u)).
    [[nodiscard]] SurfaceDerivatives point_and_derivative_at(double u, double v) const;
    // The unit normal cos v e(u) + sin v Z, away from the tube's centre.
    [[nodiscard]] Vector3 normal_at(double u, double v) const;
    // u and v over [0, 2pi].
    [[nodiscard]] SurfaceDomain domain() const;
    [[nodiscard]] Torus moved(const Rigid& motion) const;
    // A box holding the surface over [u0, u1] x [v0, v1]: the control-point
    // box of `to_nurbs_over` (positive weights, so it holds the patch).
    // Nothing when an end is not finite or the conversion fails (an arc of at
    // most 1e-9 rad).
    [[nodiscard]] std::optional<BBox> bbox_over(double u0, double u1, double v0, double v1) const;
    // The exact NURBS form over the native window [u0, u1] x [v0, v1]: a
    // unit-circle arc from u0 to u1 along u turned over the tube circle's
    // arc from v0 to v1 along v, both rational quadratic with knots at
    // angles. DegenerateInterval when |u1 - u0| <= 1e-9 or |v1 - v0| <= 1e-9.
    [[nodiscard]] std::expected<nurbs::NurbsSurface, NurbsError> to_nurbs_over(double u0, double u1, double v0,
                                                                               double v1) const;
    // (u, v) of the torus point nearest to p, both in [0, 2pi]. A point on
    // the axis gets u = 0.
    [[nodiscard]] Point2 param_at(const Point3& p) const;
};

static_assert(SurfaceGeometry<Torus>);

}  // namespace vorel::geometry::dim3
