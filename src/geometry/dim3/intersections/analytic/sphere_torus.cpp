#include "geometry/dim3/intersections/analytic/sphere_torus.h"

#include <cmath>

namespace vorel::geometry::dim3::intersections::analytic {

std::expected<std::optional<AnalyticSurfaceIntersection>, IntersectionError> sphere_torus(
    const Sphere& sphere, const Torus& torus, const IntersectionOptions& options) {
    if (!options.is_valid()) return std::unexpected(IntersectionError::InvalidOptions{});
    const double lin = options.linear_tolerance;
    const double major = torus.major_radius;
    const double minor = torus.minor_radius;
    if (!(major > minor + lin)) return std::nullopt;
    const Vector3& axis = torus.frame.z_dir;
    const Vector3 w = sphere.frame.origin - torus.frame.origin;
    const double height = dot(w, axis);
    const Vector3 out = w - height * axis;
    const double across = out.length();
    const double from_circle = std::hypot(across - major, height);
    const double nearest = std::fabs(from_circle - minor);
    const double farthest = std::hypot(across + major, height) + minor;
    const double radius = sphere.radius;
    if (radius < nearest - lin || radius > farthest + lin) {
        return AnalyticSurfaceIntersection{AnalyticSurfaceIntersection::Empty{}};
    }
    if (std::fabs(radius - nearest) > lin || !(across > lin) || !(from_circle > lin)) return std::nullopt;
    const Point3 on_circle = torus.frame.origin + (major / across) * out;
    const Point3 touching = on_circle + (minor / from_circle) * (sphere.frame.origin - on_circle);
    return AnalyticSurfaceIntersection{AnalyticSurfaceIntersection::Point{touching}};
}

}  // namespace vorel::geometry::dim3::intersections::analytic
