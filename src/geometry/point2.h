#pragma once

#include "geometry/vector2.h"

namespace vorel::geometry {

// A position (u, v) in a face's parameter plane.
struct Point2 {
    double x = 0.0;
    double y = 0.0;

    friend constexpr bool operator==(const Point2&, const Point2&) = default;

    // The vector from the origin to this point.
    [[nodiscard]] constexpr Vector2 to_vector() const { return {x, y}; }
    // The point at the tip of `v` placed at the origin.
    [[nodiscard]] static constexpr Point2 from_vector(const Vector2& v) { return {v.x, v.y}; }
};

[[nodiscard]] constexpr Vector2 operator-(const Point2& a, const Point2& b) { return {a.x - b.x, a.y - b.y}; }
[[nodiscard]] constexpr Point2 operator+(const Point2& p, const Vector2& v) { return {p.x + v.x, p.y + v.y}; }
[[nodiscard]] constexpr Point2 operator-(const Point2& p, const Vector2& v) { return {p.x - v.x, p.y - v.y}; }

[[nodiscard]] constexpr double distance_squared(const Point2& a, const Point2& b) { return (a - b).length_squared(); }
[[nodiscard]] inline double distance(const Point2& a, const Point2& b) { return (a - b).length(); }
// The point halfway between a and b.
[[nodiscard]] constexpr Point2 midpoint(const Point2& a, const Point2& b) {
    return {(a.x + b.x) * 0.5, (a.y + b.y) * 0.5};
}

}  // namespace vorel::geometry
