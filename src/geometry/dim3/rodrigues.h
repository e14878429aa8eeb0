#pragma once

#include <cmath>

#include "geometry/vector3.h"

namespace vorel::geometry::dim3 {

// `v` turned by `angle` (rad, right-handed) about the direction `k` with
// Rodrigues' formula cos t v + sin t (k x v) + (1 - cos t)(k . v) k, using
// k as stored (it should be of unit length). An angle of exactly 0 returns
// `v` unchanged, so that evaluation at the start of a turn is exact.
[[nodiscard]] inline Vector3 rodrigues_rotate(const Vector3& k, double angle, const Vector3& v) {
    if (angle == 0.0) return v;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return c * v + s * cross(k, v) + ((1.0 - c) * dot(k, v)) * k;
}

}  // namespace vorel::geometry::dim3
