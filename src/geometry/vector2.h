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
    // The length, finite unless it exceeds the largest double: when the squared length
    // leaves the normal range (components beyond about 1e154 or below about
    // 1e-154) it is measured on the vector scaled by its largest component.
    [[nodiscard]] double length() const {
        const double squared = length_squared();
        if (squared > 1e-290 && squared < 1e290) return std::sqrt(squared);
        return scaled_length(squared);
    }
    // The vector divided by its length; no test for zero (a zero vector gives NaN).
    [[nodiscard]] Vector2 normalized() const;
    // True when |v|^2 <= 1e-18.
    [[nodiscard]] constexpr bool is_zero() const { return length_squared() <= tolerance::squared_length; }

private:
    [[nodiscard]] double scaled_length(double squared) const;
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

// Slow path of `length`: |v| = m |v / m| with m the larger magnitude, so
// that neither the squares overflow nor tiny components vanish.
// A zero, infinite or NaN vector keeps the plain formula's answer.
inline double Vector2::scaled_length(double squared) const {
    const double largest = std::fmax(std::fabs(x), std::fabs(y));
    if (!(largest > 0.0) || std::isinf(largest) || std::isnan(squared)) return std::sqrt(squared);
    const Vector2 unit_scale{x / largest, y / largest};
    return largest * std::sqrt(unit_scale.length_squared());
}

}  // namespace vorel::geometry
