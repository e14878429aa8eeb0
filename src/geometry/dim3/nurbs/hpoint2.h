#pragma once

#include "geometry/point2.h"

namespace vorel::geometry::dim3::nurbs {

// A homogeneous control point in a face's parameter plane (w x, w y, w).
struct HPoint2 {
    // The cartesian types the point stands for.
    using Point = Point2;
    using Vector = Vector2;

    double x = 0.0;
    double y = 0.0;
    double w = 1.0;

    friend constexpr bool operator==(const HPoint2&, const HPoint2&) = default;

    // (w x, w y, w) of a parameter-plane point; any weight is stored.
    [[nodiscard]] static constexpr HPoint2 from_cartesian(const Point2& p, double weight) {
        return {weight * p.x, weight * p.y, weight};
    }

    // (0, 0, 0), the start of a weighted sum.
    [[nodiscard]] static constexpr HPoint2 zero() { return {0.0, 0.0, 0.0}; }

    [[nodiscard]] constexpr double weight() const { return w; }
    // The weighted coordinates (X, Y) as a vector.
    [[nodiscard]] constexpr Vector2 weighted() const { return {x, y}; }
    // (X / W, Y / W), without a guard against a zero weight.
    [[nodiscard]] constexpr Point2 cartesian() const { return {x / w, y / w}; }
};

[[nodiscard]] constexpr HPoint2 operator+(const HPoint2& a, const HPoint2& b) {
    return {a.x + b.x, a.y + b.y, a.w + b.w};
}
[[nodiscard]] constexpr HPoint2 operator-(const HPoint2& a, const HPoint2& b) {
    return {a.x - b.x, a.y - b.y, a.w - b.w};
}
[[nodiscard]] constexpr HPoint2 operator*(const HPoint2& a, double s) { return {a.x * s, a.y * s, a.w * s}; }
[[nodiscard]] constexpr HPoint2 operator*(double s, const HPoint2& a) { return {s * a.x, s * a.y, s * a.w}; }

}  // namespace vorel::geometry::dim3::nurbs
