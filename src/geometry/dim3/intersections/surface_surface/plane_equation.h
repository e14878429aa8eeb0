#pragma once

#include <optional>
#include <span>

#include "geometry/dim3/nurbs/hpoint.h"
#include "geometry/point3.h"
#include "geometry/vector3.h"

namespace vorel::geometry::dim3::intersections::surface_surface {

// The plane that holds a planar surface's control points.
struct PlaneEquation {
    // The first control point, divided by its weight.
    Point3 origin;
    // Unit length.
    Vector3 normal;

    friend constexpr bool operator==(const PlaneEquation&, const PlaneEquation&) = default;

    // The signed distance (mm) of `p` from the plane, positive on the side
    // the normal points to.
    [[nodiscard]] double distance_to(const Point3& p) const { return dot(p - origin, normal); }
};

// The plane of the points (divided by their weights) when all of them lie
// within `tolerance` (mm) of it: through the first point, with the normal of
// the first pair (P_i - P_0) x (P_j - P_0), i < j in order, longer than
// `tolerance`. Nothing for fewer than three points, points all coincident or
// collinear, a point off the plane, or a distance that is not a number.
[[nodiscard]] std::optional<PlaneEquation> plane_equation(std::span<const nurbs::HPoint> points, double tolerance);

}  // namespace vorel::geometry::dim3::intersections::surface_surface
