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

// The cylinder P(u, v) = O + radius e(u) + v Z about the z axis of its
// frame, with e(u) = cos u X + sin u Y: u is the angle (rad) from X towards
// Y, v the height (mm) along Z. Fields are not validated; the frame is
// expected orthonormal and the radius positive.
struct Cylinder {
    Frame frame;
    double radius = 0.0;

    friend constexpr bool operator==(const Cylinder&, const Cylinder&) = default;

    // O + radius (X turned by u about Z) + v Z; at u = 0 exactly O + radius X + v Z.
    [[nodiscard]] Point3 point_at(double u, double v) const;
    // The point with dP/du = radius (-sin u X + cos u W) and dP/dv = Z, W = Z x X.
    [[nodiscard]] SurfaceDerivatives point_and_derivative_at(double u, double v) const;
    // The outward unit normal, the radial direction at u (independent of v).
    [[nodiscard]] Vector3 normal_at(double u, double v) const;
    // u over [0, 2pi], v unbounded.
    [[nodiscard]] SurfaceDomain domain() const;
    // The cylinder carried by a rigid motion; the radius is unchanged.
    [[nodiscard]] Cylinder moved(const Rigid& motion) const;
    // (u, v) of the cylinder point nearest to p: u = the angle of p about Z in
    // [0, 2pi], v = its height. A point on the axis gets u = 0.
    [[nodiscard]] Point2 param_at(const Point3& p) const;
};

static_assert(SurfaceGeometry<Cylinder>);

}  // namespace vorel::geometry::dim3
