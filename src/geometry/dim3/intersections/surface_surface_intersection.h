#pragma once

#include <optional>

#include "geometry/interval.h"
#include "geometry/point2.h"
#include "geometry/point3.h"

namespace vorel::geometry::dim3::intersections {

// The point and coincidence records of a surface-surface answer; the branch
// record and the tagged hit (point, branch, coincident, in that order) sit
// beside them.

// The surfaces meet at an isolated point.
struct SurfaceSurfacePoint {
    Point3 point;
    // (u, v) on the first and on the second surface.
    Point2 uv_a;
    Point2 uv_b;
    // Distance (mm) between the two surfaces' points; 0 for a closed-form point.
    double gap = 0.0;
    // True for a touching point found in closed form; absent for an isolated
    // start point whose trace failed.
    std::optional<bool> tangent;

    friend constexpr bool operator==(const SurfaceSurfacePoint&, const SurfaceSurfacePoint&) = default;
};

// A rectangle of a surface's parameter plane.
struct UvDomain {
    Interval u;
    Interval v;

    friend constexpr bool operator==(const UvDomain&, const UvDomain&) = default;
};

// The surfaces coincide over these domains.
struct SurfaceSurfaceCoincident {
    UvDomain domain_a;
    UvDomain domain_b;

    friend constexpr bool operator==(const SurfaceSurfaceCoincident&, const SurfaceSurfaceCoincident&) = default;
};

}  // namespace vorel::geometry::dim3::intersections
