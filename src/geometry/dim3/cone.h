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

// The cone P(u, v) = O + (R + v sin a) e(u) + v cos a Z, with R the
// `reference_radius` (mm, the radius of the section at v = 0) and a the
// `half_angle` (rad, between the generators and Z). v runs along a generator
// in mm; the apex lies at v = -R / sin a, and beyond it the radius R + v sin a
// turns negative (the far nappe). Fields are not validated.
struct Cone {
    Frame frame;
    double reference_radius = 0.0;
    double half_angle = 0.0;

    friend constexpr bool operator==(const Cone&, const Cone&) = default;

    [[nodiscard]] Point3 point_at(double u, double v) const;
    // dP/du = (R + v sin a) e'(u), dP/dv = sin a e(u) + cos a Z.
    [[nodiscard]] SurfaceDerivatives point_and_derivative_at(double u, double v) const;
    // The unit normal cos a e(u) - sin a Z, negated beyond the apex (where
    // R + v sin a < -1e-9) so that it keeps the orientation of dP/du x dP/dv.
    [[nodiscard]] Vector3 normal_at(double u, double v) const;
    // u over [0, 2pi], v unbounded.
    [[nodiscard]] SurfaceDomain domain() const;
    // The v of the apex, -R / sin a, or none when |sin a| <= 1e-9 (the cone
    // is a cylinder).
    [[nodiscard]] std::optional<double> apex_parameter() const;
    [[nodiscard]] Cone moved(const Rigid& motion) const;
    // A box in the cone's frame holding the surface over [u0, u1] x [v0, v1]
    // (ends in either order): the points of the two end sections at the ends
    // of the arc and at its quarter-turn angles; the cone is linear in v, so
    // they bound an apex inside the window too. Nothing when an end is not
    // finite.
    [[nodiscard]] std::optional<BBox> bbox_over(double u0, double u1, double v0, double v1) const;
    // The exact NURBS form over the native window [u0, u1] x [v0, v1]: a
    // unit-circle arc from u0 to u1 along u, scaled into the sections at v0
    // and v1, two rows of degree 1 with knots [v0, v0, v1, v1]; a window
    // across the apex passes through it. UnsortedKnots when v0 > v1 (v0 = v1
    // collapses the patch onto one circle); DegenerateInterval when |u1 -
    // u0| <= 1e-9.
    [[nodiscard]] std::expected<nurbs::NurbsSurface, NurbsError> to_nurbs_over(double u0, double u1, double v0,
                                                                               double v1) const;
    // (u, v) of the cone point nearest to p, u in [0, 2pi]: of the two
    // generators in the meridian plane of p, the nearer one (the one at the
    // angle of p on a tie). A point beyond the apex gets the v of the far
    // nappe with the u of the generator that carries it; at the apex u = 0.
    [[nodiscard]] Point2 param_at(const Point3& p) const;
};

static_assert(SurfaceGeometry<Cone>);

}  // namespace vorel::geometry::dim3
