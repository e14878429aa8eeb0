#pragma once

#include "geometry/axis.h"
#include "geometry/point3.h"
#include "geometry/quaternion.h"
#include "geometry/vector3.h"

namespace vorel::geometry {

namespace dim3 {
struct Frame;
}

// A rigid motion: a rotation followed by a translation. A point p moves to
// R p + t, a vector v to R v.
struct Rigid {
    Quaternion rotation = Quaternion::identity();
    Vector3 translation;

    friend constexpr bool operator==(const Rigid&, const Rigid&) = default;

    // The motion that changes nothing.
    [[nodiscard]] static constexpr Rigid identity() { return {}; }
    // Translation by `offset` (mm).
    [[nodiscard]] static constexpr Rigid translation_by(const Vector3& offset) {
        return {Quaternion::identity(), offset};
    }
    // Rotation by `angle` (rad, right-handed about the direction) about the
    // axis line; points on the line stay in place. The axis direction is
    // used as stored and should be of unit length.
    [[nodiscard]] static Rigid rotation_about(const Axis& axis, double angle);
    // The motion that carries `from` onto `to`: each axis of `from` onto the
    // same axis of `to`, and from.origin onto to.origin. Never fails; frames
    // that are not orthonormal give a quaternion that is not of unit length.
    [[nodiscard]] static Rigid between_frames(const dim3::Frame& from, const dim3::Frame& to);

    // The motion that applies this one first and `other` second.
    [[nodiscard]] constexpr Rigid compose(const Rigid& other) const {
        return {other.rotation * rotation, other.rotation.rotate(translation) + other.translation};
    }
    // The motion that undoes this one.
    [[nodiscard]] constexpr Rigid inverse() const {
        const Quaternion back = rotation.conjugate();
        return {back, -back.rotate(translation)};
    }

    // R p + t.
    [[nodiscard]] constexpr Point3 apply(const Point3& p) const {
        return Point3::from_vector(rotation.rotate(p.to_vector()) + translation);
    }
    // R v; the translation does not apply to vectors.
    [[nodiscard]] constexpr Vector3 apply_vector(const Vector3& v) const { return rotation.rotate(v); }
};

}  // namespace vorel::geometry
