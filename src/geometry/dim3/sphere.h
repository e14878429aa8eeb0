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

// The sphere P(u, v) = O + radius (cos v e(u) + sin v Z) about its frame's
// origin: u the longitude (rad) from X towards Y, v the latitude (rad) from
// the equator towards Z. Fields are not validated.
struct Sphere {
    Frame frame;
    double radius = 0.0;

    friend constexpr bool operator==(const Sphere&, const Sphere&) = default;

    [[nodiscard]] Point3 point_at(double u, double v) const;
    // dP/du = radius cos v e'(u), dP/dv = radius (cos v Z - sin v e(u)).
    [[nodiscard]] SurfaceDerivatives point_and_derivative_at(double u, double v) const;
    // The outward unit normal cos v e(u) + sin v Z; defined on the poles too.
    [[nodiscard]] Vector3 normal_at(double u, double v) const;
    // u over [0, 2pi], v over [-pi/2, pi/2].
    [[nodiscard]] SurfaceDomain domain() const;
    [[nodiscard]] Sphere moved(const Rigid& motion) const;
    // A box in the sphere's frame holding the surface over [u0, u1] x [v0,
    // v1] (ends in either order): the points at every pair of a longitude and
    // a latitude sample, each the ends and the quarter-turn angles of its
    // range (so a window reaching a pole samples it). Nothing when an end is
    // not finite.
    [[nodiscard]] std::optional<BBox> bbox_over(double u0, double u1, double v0, double v1) const;
    // The exact NURBS form over the native window [u0, u1] x [v0, v1]: a
    // unit-circle arc from u0 to u1 along u turned over the meridian arc
    // from latitude v0 to v1 along v, both rational quadratic with knots at
    // angles. DegenerateInterval when |u1 - u0| <= 1e-9 or |v1 - v0| <=
    // 1e-9. A window reaching a pole has its end row collapsed onto it.
    [[nodiscard]] std::expected<nurbs::NurbsSurface, NurbsError> to_nurbs_over(double u0, double u1, double v0,
                                                                               double v1) const;
    // (u, v) of the sphere point nearest to p: u in [0, 2pi], v in
    // [-pi/2, pi/2]. On the polar axis u = 0, and at the centre (0, 0).
    [[nodiscard]] Point2 param_at(const Point3& p) const;
};

static_assert(SurfaceGeometry<Sphere>);

}  // namespace vorel::geometry::dim3
