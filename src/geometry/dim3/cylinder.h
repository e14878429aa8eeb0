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
    // A box in the cylinder's frame holding the surface over [u0, u1] x
    // [v0, v1] (ends in either order): the points of both end circles at the
    // ends of the arc and at its quarter-turn angles. Nothing when an end is
    // not finite.
    [[nodiscard]] std::optional<BBox> bbox_over(double u0, double u1, double v0, double v1) const;
    // The exact NURBS form over the native window [u0, u1] x [v0, v1]: the
    // base circle's arc from u0 to u1 along u (the ready nine-point circle
    // for a full turn from 0 to 2pi), moved to the heights v0 and v1 as two
    // rows of degree 1 with knots [v0, v0, v1, v1]. UnsortedKnots when v0 >
    // v1; DegenerateInterval when |u1 - u0| <= 1e-9 other than the full turn.
    // u1 < u0 turns the other way. The base circle's frame is
    // Frame::from_xz (O, X, Z): a stored frame that it rejects ends in an
    // internal failure with the FrameError text.
    [[nodiscard]] std::expected<nurbs::NurbsSurface, NurbsError> to_nurbs_over(double u0, double u1, double v0,
                                                                               double v1) const;
    // (u, v) of the cylinder point nearest to p: u = the angle of p about Z in
    // [0, 2pi], v = its height. A point on the axis gets u = 0.
    [[nodiscard]] Point2 param_at(const Point3& p) const;
};

static_assert(SurfaceGeometry<Cylinder>);

}  // namespace vorel::geometry::dim3
