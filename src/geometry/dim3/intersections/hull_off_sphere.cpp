#include "geometry/dim3/intersections/hull_off_sphere.h"

#include <algorithm>

namespace vorel::geometry::dim3::intersections {

bool is_hull_off_sphere(std::span<const nurbs::HPoint> points, const Sphere& sphere, double margin) {
    if (points.empty()) return false;
    const Point3& centre = sphere.frame.origin;
    Vector3 sum{0.0, 0.0, 0.0};
    // Written so that a NaN point counts as outside.
    bool inside = true;
    for (const nurbs::HPoint& point : points) {
        const Vector3 away = point.cartesian() - centre;
        sum = sum + away;
        inside = inside && away.length() < sphere.radius - margin;
    }
    // The ball is convex: a hull of points inside it stays inside.
    if (inside) return true;
    const double length = sum.length();
    // Written so that a NaN sum (a point that is not finite) parts nothing.
    if (!(length > 0.0)) return false;
    const Vector3 facing = sum / length;
    return std::ranges::all_of(points, [&](const nurbs::HPoint& point) {
        return dot(point.cartesian() - centre, facing) > sphere.radius + margin;
    });
}

}  // namespace vorel::geometry::dim3::intersections
