#pragma once

#include <cmath>

#include "geometry/point2.h"
#include "geometry/tolerance.h"
#include "geometry/vector2.h"

namespace vorel::geometry::dim2 {

// A straight line in a face's parameter plane: origin + (t scale)
// direction, the direction expected of unit length (not validated).
struct Line2 {
    Point2 origin;
    Vector2 direction;
    double scale = 0.0;

    friend constexpr bool operator==(const Line2&, const Line2&) = default;

    [[nodiscard]] Point2 point_at(double t) const { return origin + (t * scale) * direction; }
    // scale direction.
    [[nodiscard]] Vector2 derivative_at(double /*t*/) const { return scale * direction; }
    // ((p - origin) . direction) / scale, or 0 when |scale| <= 1e-9.
    [[nodiscard]] double parameter_at(const Point2& p) const {
        if (std::fabs(scale) <= tolerance::length) return 0.0;
        return dot(p - origin, direction) / scale;
    }
    // The foot of `p` on the line at `parameter_at` (p); the origin when
    // |scale| <= 1e-9.
    [[nodiscard]] Point2 project(const Point2& p) const {
        if (std::fabs(scale) <= tolerance::length) return origin;
        return origin + (scale * parameter_at(p)) * direction;
    }
};

}  // namespace vorel::geometry::dim2
