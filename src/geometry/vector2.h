#pragma once

#include <cmath>

#include "geometry/tolerance.h"

namespace vorel::geometry {

// A displacement in a face's (u, v) parameter plane.
struct Vector2 {
    double x = 0.0;
    double y = 0.0;

    friend constexpr bool operator==(const Vector2&, const Vector2&) = default;

    [[nodiscard]] constexpr double length_squared() const { return x * x + y * y; }
    [[nodiscard]] double length() const { return std::sqrt(length_squared()); }
    // The vector divided by its length; no test for zero (a zero vector gives NaN).
    [[nodiscard]] Vector2 normalized() const;
    // True when |v|^2 <= 1e-18.
    [[nodiscard]] constexpr bool is_zero() const { return length_squared() <= tolerance::squared_length; }
};

[[nodiscard]] constexpr Vector2 operator+(const Vector2& a, const Vector2& b) { return {a.x + b.x, a.y + b.y}; }
[[nodiscard]] constexpr Vector2 operator-(const Vector2& a, const Vector2& b) { return {a.x - b.x, a.y - b.y}; }
[[nodiscard]] constexpr Vector2 operator-(const Vector2& a) { return {-a.x, -a.y}; }
[[nodiscard]] constexpr Vector2 operator*(const Vector2& a, double s) { return {a.x * s, a.y * s}; }
[[nodiscard]] constexpr Vector2 operator*(double s, const Vector2& a) { return {s * a.x, s * a.y}; }
[[nodiscard]] constexpr Vector2 operator/(const Vector2& a, double s) { return {a.x / s, a.y / s}; }

[[nodiscard]] constexpr double dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
// The z component of the 3D cross product of (a, 0) and (b, 0).
[[nodiscard]] constexpr double cross(const Vector2& a, const Vector2& b) { return a.x * b.y - a.y * b.x; }

inline Vector2 Vector2::normalized() const { return *this / length(); }

}  // namespace vorel::geometry
