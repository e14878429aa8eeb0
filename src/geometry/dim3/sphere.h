#pragma once

#include "geometry/dim3/frame.h"
#include "geometry/dim3/surface_domain.h"
#include "geometry/point2.h"
#include "geometry/point3.h"
#include "geometry/surface_geometry.h"
#include "geometry/vector3.h"

namespace vorel::geometry {
struct Rigid;
}

namespace vorel::geometry::dim3 {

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
    // (u, v) of the sphere point nearest to p: u in [0, 2pi], v in
    // [-pi/2, pi/2]. On the polar axis u = 0, and at the centre (0, 0).
    [[nodiscard]] Point2 param_at(const Point3& p) const;
};

static_assert(SurfaceGeometry<Sphere>);

}  // namespace vorel::geometry::dim3
