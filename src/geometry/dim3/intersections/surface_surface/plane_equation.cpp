#include "geometry/dim3/intersections/surface_surface/plane_equation.h"

#include <cmath>

namespace vorel::geometry::dim3::intersections::surface_surface {
namespace {

std::optional<Vector3> first_normal(std::span<const nurbs::HPoint> points, const Point3& p0, double tolerance) {
    for (std::size_t i = 1; i < points.size(); ++i) {
        // A point on the first one makes no pair longer than zero: skipping it
        // keeps nets with a collapsed first row linear here.
        if (points[i].cartesian() == p0) continue;
        for (std::size_t j = i + 1; j < points.size(); ++j) {
            const Vector3 n = cross(points[i].cartesian() - p0, points[j].cartesian() - p0);
            const double length = n.length();
            if (length > tolerance) return n / length;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<PlaneEquation> plane_equation(std::span<const nurbs::HPoint> points, double tolerance) {
    if (points.size() < 2) return std::nullopt;
    const Point3 p0 = points.front().cartesian();
    const auto normal = first_normal(points, p0, tolerance);
    if (!normal) return std::nullopt;
    const PlaneEquation plane{p0, *normal};
    for (const nurbs::HPoint& p : points) {
        if (!(std::fabs(plane.distance_to(p.cartesian())) <= tolerance)) return std::nullopt;
    }
    return plane;
}

}  // namespace vorel::geometry::dim3::intersections::surface_surface
