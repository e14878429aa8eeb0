#include "geometry/dim3/intersections/analytic/sphere_torus.h"

#include <cmath>

#include "geometry/dim3/intersections/analytic/plane_torus.h"

namespace vorel::geometry::dim3::intersections::analytic {

namespace {

// The meridian circle of the tube about the point `centre - O` (the torus's
// centre O) of its centre circle, where a ball of the tube's radius about
// that point touches the torus all round; elsewhere the ball lies inside
// the tube, as a point's distance from the centre circle is at most its
// distance from that point, equal only across the tube's section there.
std::expected<std::optional<AnalyticSurfaceIntersection>, IntersectionError> groove_circle(
    const Sphere& sphere, const Torus& torus, const Vector3& to_centre, bool torus_first,
    const IntersectionOptions& options) {
    const Vector3 out = to_centre.normalized();
    const Frame frame = Frame::from_xz(torus.frame.origin + to_centre, out, cross(torus.frame.z_dir, out));
    const Surface sphere_surface{sphere};
    const Surface torus_surface{torus};
    const Surface& first = torus_first ? torus_surface : sphere_surface;
    const Surface& second = torus_first ? sphere_surface : torus_surface;
    return circle_sections({{frame, torus.minor_radius}}, true, first, second, options);
}

}  // namespace

std::expected<std::optional<AnalyticSurfaceIntersection>, IntersectionError> sphere_torus(
    const Sphere& sphere, const Torus& torus, bool torus_first, const IntersectionOptions& options) {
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
    if (!(from_circle > lin) && std::fabs(radius - minor) <= lin && across > lin) {
        return groove_circle(sphere, torus, (major / across) * out, torus_first, options);
    }
    if (std::fabs(radius - nearest) > lin || !(across > lin) || !(from_circle > lin)) return std::nullopt;
    const Point3 on_circle = torus.frame.origin + (major / across) * out;
    const Point3 touching = on_circle + (minor / from_circle) * (sphere.frame.origin - on_circle);
    return AnalyticSurfaceIntersection{AnalyticSurfaceIntersection::Point{touching}};
}

}  // namespace vorel::geometry::dim3::intersections::analytic
