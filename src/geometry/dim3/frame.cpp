/*
 * Builds right-handed frames from two directions and converts points between world and local
 * coordinates. Both construction families share the same checks: normalise each direction, reject
 * parallel and then non-perpendicular pairs, and derive the third axis by a cross product. The
 * try_from_ forms return the FrameError, while the from_ forms pass the same result through
 * or_fail.
 */
#include "geometry/dim3/frame.h"

#include <cmath>

#include "geometry/rigid.h"
#include "geometry/tolerance.h"
#include "support/check.h"

namespace vorel::geometry::dim3 {

namespace {

using Result = std::expected<Frame, FrameError>;

// Zero test and normalisation of a direction that comes as a plain vector.
// Written as "not greater" so that a NaN direction counts as zero rather
// than yielding a NaN frame. The length is measured without squaring large
// components, so that a huge finite direction is not read as infinite.
std::expected<Vector3, FrameError> normalized_direction(const Vector3& v) {
    const double length = v.length();
    // A length equal to the tolerance still counts as zero, so the division below never has a zero
    // divisor.
    if (!(length > tolerance::length)) return std::unexpected(FrameError{FrameError::Kind::Zero});
    return v / length;
}

// Overload for directions already known to be unit: it cannot fail and returns expected only so
// that the templates below can treat both kinds of direction alike.
std::expected<Vector3, FrameError> normalized_direction(const UnitVector3& v) { return v.vector(); }

// The frame from normalised x and z: Parallel, then NotPerpendicular, then
// y = (z x x) / |z x x|.
Result complete_from_xz(const Point3& origin, const Vector3& x, const Vector3& z) {
    // Parallel has to be tested first, because such a pair is not perpendicular either and would
    // be reported under the wrong kind. For x = (1, 0, 0), z = (1, 0, 0) gives Parallel and z =
    // (0.6, 0, 0.8) gives NotPerpendicular.
    if (is_parallel(x, z)) return std::unexpected(FrameError{FrameError::Kind::Parallel});
    if (!is_perpendicular(x, z)) return std::unexpected(FrameError{FrameError::Kind::NotPerpendicular});
    // The order of the factors fixes the handedness: z = (0, 0, 1) and x = (1, 0, 0) give y = (0,
    // 1, 0), while x cross z would give its opposite.
    const Vector3 y = cross(z, x);
    // x and z are perpendicular only within a tolerance, so their cross product can be slightly
    // shorter than 1 and is normalised again.
    return Frame{origin, x, y / y.length(), z};
}

// X and Z are each Vector3 or UnitVector3; overload resolution on normalized_direction decides
// whether a direction is tested and scaled or taken as it is.
template <class X, class Z>
Result checked_from_xz(const Point3& origin, const X& x, const Z& z) {
    const auto x_hat = normalized_direction(x);
    if (!x_hat) return std::unexpected(x_hat.error());
    const auto z_hat = normalized_direction(z);
    if (!z_hat) return std::unexpected(z_hat.error());
    return complete_from_xz(origin, *x_hat, *z_hat);
}

template <class X, class Y>
Result checked_from_xy(const Point3& origin, const X& x, const Y& y) {
    const auto x_hat = normalized_direction(x);
    if (!x_hat) return std::unexpected(x_hat.error());
    const auto y_hat = normalized_direction(y);
    if (!y_hat) return std::unexpected(y_hat.error());
    if (is_parallel(*x_hat, *y_hat)) return std::unexpected(FrameError{FrameError::Kind::Parallel});
    if (!is_perpendicular(*x_hat, *y_hat)) return std::unexpected(FrameError{FrameError::Kind::NotPerpendicular});
    const Vector3 z = cross(*x_hat, *y_hat);
    return Frame{origin, *x_hat, *y_hat, z / z.length()};
}

// Relies on support::fail not returning, since dereferencing a result that holds an error is
// undefined.
Frame or_fail(const Result& result) {
    if (!result) support::fail(result.error().message());
    return *result;
}

}  // namespace

Result Frame::try_from_xz(const Point3& origin, const Vector3& x, const Vector3& z) {
    return checked_from_xz(origin, x, z);
}

Result Frame::try_from_xy(const Point3& origin, const Vector3& x, const Vector3& y) {
    return checked_from_xy(origin, x, y);
}

Result Frame::try_from_yz(const Point3& origin, const Vector3& y, const Vector3& z) {
    const auto y_hat = normalized_direction(y);
    if (!y_hat) return std::unexpected(y_hat.error());
    const auto z_hat = normalized_direction(z);
    if (!z_hat) return std::unexpected(z_hat.error());
    // For a parallel pair this product is close to zero, so x is divided by its length only after
    // both tests have passed. y = (0, 2, 0) and z = (0, 0, 3) normalise first and give x = (1, 0,
    // 0).
    const Vector3 x = cross(*y_hat, *z_hat);
    if (is_parallel(*y_hat, *z_hat)) return std::unexpected(FrameError{FrameError::Kind::Parallel});
    if (!is_perpendicular(*y_hat, *z_hat)) return std::unexpected(FrameError{FrameError::Kind::NotPerpendicular});
    return Frame{origin, x / x.length(), *y_hat, *z_hat};
}

Point3 Frame::point_at(const Vector3& c) const { return origin + c.x * x_dir + c.y * y_dir + c.z * z_dir; }

Vector3 Frame::coordinates_of(const Point3& p) const {
    const Vector3 d = p - origin;
    // Dot products recover the coordinates only because the axes are unit and perpendicular; with
    // world axes at origin (1, 0, 0), the point (3, 4, 5) gives (2, 4, 5).
    return {dot(d, x_dir), dot(d, y_dir), dot(d, z_dir)};
}

Frame Frame::from_xy(const Point3& origin, const Vector3& x, const Vector3& y) {
    return or_fail(checked_from_xy(origin, x, y));
}

Frame Frame::from_xy(const Point3& origin, const UnitVector3& x, const Vector3& y) {
    return or_fail(checked_from_xy(origin, x, y));
}

Frame Frame::from_xz(const Point3& origin, const Vector3& x, const Vector3& z) {
    return or_fail(checked_from_xz(origin, x, z));
}

Frame Frame::from_xz(const Point3& origin, const UnitVector3& x, const Vector3& z) {
    return or_fail(checked_from_xz(origin, x, z));
}

Frame Frame::from_xz(const Point3& origin, const Vector3& x, const UnitVector3& z) {
    return or_fail(checked_from_xz(origin, x, z));
}

Frame Frame::from_xz(const Point3& origin, const UnitVector3& x, const UnitVector3& z) {
    return or_fail(checked_from_xz(origin, x, z));
}

Frame Frame::moved(const Rigid& motion) const {
    // The axes are directions, so they go through apply_vector rather than being moved as points.
    // Rounding is not corrected here and can add up over repeated moves.
    return {motion.apply(origin), motion.apply_vector(x_dir), motion.apply_vector(y_dir), motion.apply_vector(z_dir)};
}

}  // namespace vorel::geometry::dim3
