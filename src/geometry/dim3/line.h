#pragma once

#include <cstddef>

#include "geometry/axis.h"
#include "geometry/point3.h"
#include "geometry/vector3.h"

namespace vorel::geometry {
struct Rigid;
}

namespace vorel::geometry::dim3 {

// A straight line whose parameter counts in units of `scale` (mm) along a
// unit axis direction: the point at t is origin + (t scale) direction. A
// straight edge from A to B has origin A, direction (B - A) / |B - A|, scale
// |B - A| and runs over [0, 1]. Nothing is validated.
struct Line {
    Axis axis;
    double scale = 0.0;

    friend constexpr bool operator==(const Line&, const Line&) = default;

    // origin + (t scale) direction, for any t.
    [[nodiscard]] Point3 point_at(double t) const { return axis.origin + (t * scale) * axis.direction; }
    // scale direction for order 1, the zero vector for every other order.
    [[nodiscard]] Vector3 derivative_at(double t, std::size_t order) const;
    // The parameter of the foot point of `p`: ((p - origin) . D) / (|D|^2
    // scale), or 0 when the direction D is zero (|D|^2 < 1e-18). A zero scale
    // gives a non-finite value.
    [[nodiscard]] double parameter_at(const Point3& p) const;
    // The foot of `p` on the unbounded line (the scale plays no part).
    [[nodiscard]] Point3 project(const Point3& p) const { return axis.project(p); }

    // The line carried by a rigid motion; the scale unchanged.
    [[nodiscard]] Line moved(const Rigid& motion) const;
    // The line through the same origin with the direction -D / |D|: its point
    // at t is this line's point at -t.
    [[nodiscard]] Line reversed() const;
};

}  // namespace vorel::geometry::dim3
