#include "geometry/dim3/intersections/analytic/plane_torus.h"

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "geometry/dim3/circle.h"
#include "geometry/dim3/frame.h"

namespace vorel::geometry::dim3::intersections::analytic {

namespace {

using Answer = std::expected<std::optional<AnalyticSurfaceIntersection>, IntersectionError>;

// The surfaces in the caller's operand order.
std::pair<Surface, Surface> ordered(Surface torus, Surface plane, bool torus_first) {
    if (torus_first) return {std::move(torus), std::move(plane)};
    return {std::move(plane), std::move(torus)};
}

}  // namespace

Answer circle_sections(const std::vector<CircleSpec>& circles, bool tangential, const Surface& first,
                       const Surface& second, const IntersectionOptions& options) {
    std::vector<AnalyticSection> all;
    for (const CircleSpec& spec : circles) {
        const Curve circle = Circle{Plane{spec.frame}, spec.radius};
        auto sections = sections_for(circle, first, second, options, 2.0 * std::numbers::pi);
        if (!sections) return std::unexpected(std::move(sections.error()));
        for (AnalyticSection& section : *sections) {
            section.tangential = tangential;
            all.push_back(std::move(section));
        }
    }
    return AnalyticSurfaceIntersection{AnalyticSurfaceIntersection::Sections{std::move(all)}};
}

namespace {

// A plane square to the axis at `height` from the centre: the circles about
// the axis where it meets the tube, or the ring it touches.
Answer across_axis(const Plane& plane, const Torus& torus, double height, bool torus_first,
                   const IntersectionOptions& options) {
    const double lin = options.linear_tolerance;
    const double r = torus.minor_radius;
    const double big = torus.major_radius;
    const double reach = r - std::fabs(height);
    if (reach < -lin) return AnalyticSurfaceIntersection{AnalyticSurfaceIntersection::Empty{}};
    const Vector3& axis = torus.frame.z_dir;
    const Frame frame = Frame::from_xz(torus.frame.origin + height * axis, torus.frame.x_dir, axis);
    const auto [first, second] = ordered(torus, plane, torus_first);
    if (reach <= lin) return circle_sections({{frame, big}}, true, first, second, options);
    const double half_chord = std::sqrt(r * r - height * height);
    return circle_sections({{frame, big + half_chord}, {frame, big - half_chord}}, false, first, second, options);
}

// A plane through the axis: the tube's two meridian circles.
Answer through_axis(const Plane& plane, const Torus& torus, bool torus_first, const IntersectionOptions& options) {
    const Vector3& n = plane.frame.z_dir;
    const Vector3& axis = torus.frame.z_dir;
    const Vector3 out = cross(axis, n).normalized();
    const Point3& c = torus.frame.origin;
    // The centre is within tolerance of the plane; the circles lie in it.
    const Point3 on_plane = c - dot(c - plane.frame.origin, n) * n;
    std::vector<CircleSpec> circles;
    for (const double side : {1.0, -1.0}) {
        const Vector3 x = side * out;
        circles.push_back({Frame::from_xz(on_plane + torus.major_radius * x, x, n), torus.minor_radius});
    }
    const auto [first, second] = ordered(torus, plane, torus_first);
    return circle_sections(circles, false, first, second, options);
}

}  // namespace

Answer plane_torus(const Plane& plane, const Torus& torus, bool torus_first, const IntersectionOptions& options) {
    if (!options.is_valid()) return std::unexpected(IntersectionError::InvalidOptions{});
    const double lin = options.linear_tolerance;
    const double ang = options.angular_tolerance;
    if (!(torus.major_radius > torus.minor_radius + lin)) return std::nullopt;
    const Vector3& n = plane.frame.z_dir;
    const Vector3& axis = torus.frame.z_dir;
    if (cross(n, axis).length() <= ang) {
        const double height = dot(plane.frame.origin - torus.frame.origin, axis);
        return across_axis(plane, torus, height, torus_first, options);
    }
    const double offset = dot(torus.frame.origin - plane.frame.origin, n);
    if (std::fabs(dot(n, axis)) > ang) return std::nullopt;
    if (std::fabs(offset) <= lin) return through_axis(plane, torus, torus_first, options);
    // A plane along the axis, off it: past the outer equator it misses the
    // tube; touching the equator it meets it at the foot of the centre,
    // where marching finds no direction.
    const double reach = torus.major_radius + torus.minor_radius;
    if (std::fabs(offset) > reach + lin) return AnalyticSurfaceIntersection{AnalyticSurfaceIntersection::Empty{}};
    if (std::fabs(offset) >= reach - lin) {
        return AnalyticSurfaceIntersection{AnalyticSurfaceIntersection::Point{torus.frame.origin - offset * n}};
    }
    return std::nullopt;
}

}  // namespace vorel::geometry::dim3::intersections::analytic
