#pragma once

#include <algorithm>

#include "geometry/point2.h"
#include "geometry/point3.h"

namespace vorel::geometry {

// The point of the segment from `a` to `b` nearest to `p`: the foot of `p`
// on the segment's line, clamped to the segment; `a` when the segment has
// no length (or its squared length is not a number).
[[nodiscard]] inline Point2 nearest_on_segment(const Point2& p, const Point2& a, const Point2& b) {
    const Vector2 ab = b - a;
    const double length_squared = ab.length_squared();
    if (!(length_squared > 0.0)) return a;
    return a + std::clamp(dot(p - a, ab) / length_squared, 0.0, 1.0) * ab;
}

[[nodiscard]] inline Point3 nearest_on_segment(const Point3& p, const Point3& a, const Point3& b) {
    const Vector3 ab = b - a;
    const double length_squared = ab.length_squared();
    if (!(length_squared > 0.0)) return a;
    return a + std::clamp(dot(p - a, ab) / length_squared, 0.0, 1.0) * ab;
}

// The distance from `p` to the segment from `a` to `b` (to `a` when the
// segment has no length).
[[nodiscard]] inline double distance_to_segment(const Point2& p, const Point2& a, const Point2& b) {
    return distance(p, nearest_on_segment(p, a, b));
}

[[nodiscard]] inline double distance_to_segment(const Point3& p, const Point3& a, const Point3& b) {
    return distance(p, nearest_on_segment(p, a, b));
}

}  // namespace vorel::geometry
