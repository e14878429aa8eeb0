#pragma once

#include <cmath>

#include "geometry/tolerance.h"

namespace vorel::geometry {

// A displacement in space, in mm.
struct Vector3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    friend constexpr bool operator==(const Vector3&, const Vector3&) = default;

    [[nodiscard]] constexpr double length_squared() const { return x * x + y * y + z * z; }
    // The length, finite unless it exceeds the largest double: when the squared length
    // leaves the normal range (components beyond about 1e154 or below about
    // 1e-154) it is measured on the vector scaled by its largest component.
    [[nodiscard]] double length() const {
        const double squared = length_squared();
        if (squared > 1e-290 && squared < 1e290) return std::sqrt(squared);
        return scaled_length(squared);
    }
    // The vector divided by its length; no test for zero (a zero vector gives NaN).
    [[nodiscard]] Vector3 normalized() const;
    // True when |v|^2 <= 1e-18, the squared form of the length tolerance.
    [[nodiscard]] constexpr bool is_zero() const { return length_squared() <= tolerance::squared_length; }

private:
    [[nodiscard]] double scaled_length(double squared) const;
};

[[nodiscard]] constexpr Vector3 operator+(const Vector3& a, const Vector3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
[[nodiscard]] constexpr Vector3 operator-(const Vector3& a, const Vector3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
[[nodiscard]] constexpr Vector3 operator-(const Vector3& a) { return {-a.x, -a.y, -a.z}; }
[[nodiscard]] constexpr Vector3 operator*(const Vector3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
[[nodiscard]] constexpr Vector3 operator*(double s, const Vector3& a) { return {s * a.x, s * a.y, s * a.z}; }
[[nodiscard]] constexpr Vector3 operator/(const Vector3& a, double s) { return {a.x / s, a.y / s, a.z / s}; }

[[nodiscard]] constexpr double dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
[[nodiscard]] constexpr Vector3 cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline Vector3 Vector3::normalized() const { return *this / length(); }

// Slow path of `length`: |v| = m |v / m| with m the largest magnitude, so
// that neither the squares overflow nor tiny components vanish.
// A zero, infinite or NaN vector keeps the plain formula's answer.
inline double Vector3::scaled_length(double squared) const {
    const double largest = std::fmax(std::fabs(x), std::fmax(std::fabs(y), std::fabs(z)));
    if (!(largest > 0.0) || std::isinf(largest) || std::isnan(squared)) return std::sqrt(squared);
    const Vector3 unit_scale{x / largest, y / largest, z / largest};
    return largest * std::sqrt(unit_scale.length_squared());
}

// Parallel test on normalised directions: |a x b| <= 1e-9.
[[nodiscard]] inline bool is_parallel(const Vector3& a, const Vector3& b) {
    return cross(a, b).length() <= tolerance::angle;
}
// Perpendicular test on normalised directions: |a . b| <= 1e-9.
[[nodiscard]] inline bool is_perpendicular(const Vector3& a, const Vector3& b) {
    return std::fabs(dot(a, b)) <= tolerance::angle;
}

}  // namespace vorel::geometry
