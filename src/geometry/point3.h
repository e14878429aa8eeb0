#pragma once

#include "geometry/vector3.h"

namespace vorel::geometry {

// A position in space, in mm. Points differ to vectors and move by vectors;
// they are not added to each other.
struct Point3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    friend constexpr bool operator==(const Point3&, const Point3&) = default;

    // The vector from the origin to this point.
    [[nodiscard]] constexpr Vector3 to_vector() const { return {x, y, z}; }
    // The point at the tip of `v` placed at the origin.
    [[nodiscard]] static constexpr Point3 from_vector(const Vector3& v) { return {v.x, v.y, v.z}; }
};

[[nodiscard]] constexpr Vector3 operator-(const Point3& a, const Point3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
[[nodiscard]] constexpr Point3 operator+(const Point3& p, const Vector3& v) {
    return {p.x + v.x, p.y + v.y, p.z + v.z};
}
[[nodiscard]] constexpr Point3 operator-(const Point3& p, const Vector3& v) {
    return {p.x - v.x, p.y - v.y, p.z - v.z};
}

[[nodiscard]] constexpr double distance_squared(const Point3& a, const Point3& b) { return (a - b).length_squared(); }
[[nodiscard]] inline double distance(const Point3& a, const Point3& b) { return (a - b).length(); }
// The point halfway between a and b.
[[nodiscard]] constexpr Point3 midpoint(const Point3& a, const Point3& b) {
    return {(a.x + b.x) * 0.5, (a.y + b.y) * 0.5, (a.z + b.z) * 0.5};
}

}  // namespace vorel::geometry
