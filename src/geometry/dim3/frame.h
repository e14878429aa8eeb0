#pragma once

#include <expected>

#include "geometry/dim3/frame_error.h"
#include "geometry/point3.h"
#include "geometry/unit_vector3.h"
#include "geometry/vector3.h"

namespace vorel::geometry {
struct Rigid;
}

namespace vorel::geometry::dim3 {

// A right-handed orthonormal placement. Every constructor below makes the
// axes unit, pairwise perpendicular within 1e-9 and z_dir = x_dir x y_dir; a
// frame read from outside is taken as it is.
//
// The `from_` constructors are for directions that the caller has built
// perpendicular: a failure there is a broken invariant and ends the call
// with an internal failure whose text is the FrameError sentence. Directions
// from outside go through the `try_from_` forms.
struct Frame {
    Point3 origin;
    Vector3 x_dir;
    Vector3 y_dir;
    Vector3 z_dir;

    friend constexpr bool operator==(const Frame&, const Frame&) = default;

    // The world frame: origin (0, 0, 0) with the coordinate axes.
    [[nodiscard]] static constexpr Frame xyz() {
        return {{0.0, 0.0, 0.0}, {1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}};
    }

    // Frame from its x and z directions, both tested for zero and
    // normalised; y = z x x. Fails with the first of Zero (x tested first),
    // Parallel, NotPerpendicular.
    [[nodiscard]] static std::expected<Frame, FrameError> try_from_xz(const Point3& origin, const Vector3& x,
                                                                      const Vector3& z);
    // Frame from its x and y directions, both tested for zero and normalised;
    // z = x x y. The normalised y is kept as given, not re-orthogonalised.
    [[nodiscard]] static std::expected<Frame, FrameError> try_from_xy(const Point3& origin, const Vector3& x,
                                                                      const Vector3& y);

    // Frame from its y and z directions, both tested for zero and
    // normalised; x = y x z.
    [[nodiscard]] static std::expected<Frame, FrameError> try_from_yz(const Point3& origin, const Vector3& y,
                                                                      const Vector3& z);
    // try_from_xy, with a failure as internal failure.
    [[nodiscard]] static Frame from_xy(const Point3& origin, const Vector3& x, const Vector3& y);
    // from_xy with a unit x direction, used unchanged without a zero test;
    // y is tested for zero and normalised.
    [[nodiscard]] static Frame from_xy(const Point3& origin, const UnitVector3& x, const Vector3& y);
    // try_from_xz, with a failure as internal failure. Unit directions are
    // used unchanged, without a zero test; vectors are tested and normalised.
    [[nodiscard]] static Frame from_xz(const Point3& origin, const Vector3& x, const Vector3& z);
    [[nodiscard]] static Frame from_xz(const Point3& origin, const UnitVector3& x, const Vector3& z);
    [[nodiscard]] static Frame from_xz(const Point3& origin, const Vector3& x, const UnitVector3& z);
    [[nodiscard]] static Frame from_xz(const Point3& origin, const UnitVector3& x, const UnitVector3& z);

    // The point at local coordinates `c` (mm along x_dir, y_dir, z_dir).
    [[nodiscard]] Point3 point_at(const Vector3& c) const;
    // The local coordinates of `p`; the inverse of point_at for an orthonormal frame.
    [[nodiscard]] Vector3 coordinates_of(const Point3& p) const;
    // The frame carried by a rigid motion: origin moved as a point, the axes
    // rotated as vectors, without re-orthonormalisation.
    [[nodiscard]] Frame moved(const Rigid& motion) const;
};

}  // namespace vorel::geometry::dim3
