#pragma once

#include "geometry/point3.h"

namespace vorel::geometry::dim3::nurbs {

// A homogeneous 3D control point (w x, w y, w z, w): the weighted
// coordinates first, the weight last. Evaluation sums these as plain
// four-vectors and divides by the weight at the end.
struct HPoint {
    // The cartesian types the point stands for.
    using Point = Point3;
    using Vector = Vector3;

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double w = 1.0;

    friend constexpr bool operator==(const HPoint&, const HPoint&) = default;

    // (w x, w y, w z, w) of a cartesian point. Any weight is stored, zero,
    // negative and non-finite ones included.
    [[nodiscard]] static constexpr HPoint from_cartesian(const Point3& p, double weight) {
        return {weight * p.x, weight * p.y, weight * p.z, weight};
    }

    // (0, 0, 0, 0), the start of a weighted sum.
    [[nodiscard]] static constexpr HPoint zero() { return {0.0, 0.0, 0.0, 0.0}; }

    [[nodiscard]] constexpr double weight() const { return w; }
    // The weighted coordinates (X, Y, Z) as a vector.
    [[nodiscard]] constexpr Vector3 weighted() const { return {x, y, z}; }
    // (X / W, Y / W, Z / W), without a guard against a zero weight.
    [[nodiscard]] constexpr Point3 cartesian() const { return {x / w, y / w, z / w}; }
};

[[nodiscard]] constexpr HPoint operator+(const HPoint& a, const HPoint& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
[[nodiscard]] constexpr HPoint operator-(const HPoint& a, const HPoint& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
[[nodiscard]] constexpr HPoint operator*(const HPoint& a, double s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
[[nodiscard]] constexpr HPoint operator*(double s, const HPoint& a) { return {s * a.x, s * a.y, s * a.z, s * a.w}; }

}  // namespace vorel::geometry::dim3::nurbs
