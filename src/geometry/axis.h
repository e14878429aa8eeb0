#pragma once

#include "geometry/point3.h"
#include "geometry/vector3.h"

namespace vorel::geometry {

struct Rigid;

// A directed line. Wherever the kernel builds one its direction has unit
// length; an axis read from outside is taken as it is.
struct Axis {
    Point3 origin;
    Vector3 direction;

    friend constexpr bool operator==(const Axis&, const Axis&) = default;

    // The axis through `start` directed towards `end`: the difference divided
    // by its length, without a test (equal points give a NaN direction).
    [[nodiscard]] static Axis from_points(const Point3& start, const Point3& end);

    // Foot of the perpendicular from `p` onto the line; the origin when the
    // direction's squared length is below 1e-18.
    [[nodiscard]] Point3 project(const Point3& p) const;

    // The axis carried by a rigid motion.
    [[nodiscard]] Axis moved(const Rigid& motion) const;
};

}  // namespace vorel::geometry
