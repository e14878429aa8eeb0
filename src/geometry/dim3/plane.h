#pragma once

#include <expected>
#include <optional>

#include "geometry/dim3/bbox.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/nurbs/surface.h"
#include "geometry/nurbs/nurbs_error.h"
#include "geometry/point3.h"
#include "geometry/vector3.h"

namespace vorel::geometry {
struct Rigid;
}

namespace vorel::geometry::dim3 {

using geometry::nurbs::NurbsError;

// A plane surface: the points O + u X + v Y of its frame, with u and v
// unbounded (mm). It is also the placement of a circle, whose frame it
// carries. The frame is taken as stored, without a test.
struct Plane {
    Frame frame;

    friend constexpr bool operator==(const Plane&, const Plane&) = default;

    // The plane through `origin` with the frame of Frame::from_xz (x
    // direction, normal); directions that the frame rejects end in an
    // internal failure with the FrameError text.
    [[nodiscard]] static Plane create(const Point3& origin, const Vector3& x, const Vector3& normal);

    // O + u X + v Y.
    [[nodiscard]] Point3 point_at(double u, double v) const { return frame.origin + u * frame.x_dir + v * frame.y_dir; }
    // The point with dP/du = X and dP/dv = Y.
    [[nodiscard]] nurbs::SurfaceDerivatives point_and_derivative_at(double u, double v) const {
        return {point_at(u, v), frame.x_dir, frame.y_dir};
    }
    // Z as stored, not renormalised; the same at every (u, v).
    [[nodiscard]] Vector3 normal_at(double /*u*/, double /*v*/) const { return frame.z_dir; }

    // The bilinear patch of the native window [u0, u1] x [v0, v1]: the
    // corners P(u0, v0), P(u1, v0), P(u0, v1), P(u1, v1), weights 1, degree 1
    // with knots [u0, u0, u1, u1] and [v0, v0, v1, v1], so that its
    // parameters are the plane's. UnsortedKnots when u0 > u1 or v0 > v1; an
    // empty range collapses the patch onto a segment or a point.
    [[nodiscard]] std::expected<nurbs::NurbsSurface, NurbsError> to_nurbs_over(double u0, double u1, double v0,
                                                                               double v1) const;

    // The box of the window [u0, u1] x [v0, v1] in the plane's frame: flat,
    // with the extents of the window. Nothing when an end is not finite.
    [[nodiscard]] std::optional<BBox> bbox_over(double u0, double u1, double v0, double v1) const;
    // The plane carried by a rigid motion (its frame through Frame::moved).
    [[nodiscard]] Plane moved(const Rigid& motion) const;
};

}  // namespace vorel::geometry::dim3
