#pragma once

#include "geometry/vector3.h"

namespace vorel::geometry {

// A rotation quaternion, stored vector part first: (i, j, k, w). No
// operation renormalises it; a quaternion that is not of unit length
// rotates and scales.
struct Quaternion {
    double i = 0.0;
    double j = 0.0;
    double k = 0.0;
    double w = 1.0;

    friend constexpr bool operator==(const Quaternion&, const Quaternion&) = default;

    [[nodiscard]] static constexpr Quaternion identity() { return {0.0, 0.0, 0.0, 1.0}; }

    [[nodiscard]] constexpr Vector3 vector_part() const { return {i, j, k}; }
    // The inverse rotation of a unit quaternion: (-i, -j, -k, w).
    [[nodiscard]] constexpr Quaternion conjugate() const { return {-i, -j, -k, w}; }

    // R v computed as s = 2 (u x v); R v = v + w s + u x s, with u = (i, j, k).
    [[nodiscard]] constexpr Vector3 rotate(const Vector3& v) const {
        const Vector3 u = vector_part();
        const Vector3 s = 2.0 * cross(u, v);
        return v + w * s + cross(u, s);
    }
};

// Hamilton product a (x) b: the rotation b followed by a.
[[nodiscard]] constexpr Quaternion operator*(const Quaternion& a, const Quaternion& b) {
    return {
        a.w * b.i + a.i * b.w + a.j * b.k - a.k * b.j,
        a.w * b.j - a.i * b.k + a.j * b.w + a.k * b.i,
        a.w * b.k + a.i * b.j - a.j * b.i + a.k * b.w,
        a.w * b.w - a.i * b.i - a.j * b.j - a.k * b.k,
    };
}

}  // namespace vorel::geometry
