#include "geometry/dim3/intersections/analytic/cone_sections.h"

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
std::pair<Surface, Surface> ordered(Surface cone, Surface other, bool cone_first) {
    if (cone_first) return {std::move(cone), std::move(other)};
    return {std::move(other), std::move(cone)};
}

// Whether the cone has circles about its axis at finite heights that move
// with the height: neither a cylinder (sin a ~ 0) nor a plane (cos a ~ 0).
// Either limit must be marched, since a height from a radius (or a radius
// from a height) would blow up.
bool has_sloping_generators(const Cone& cone, const IntersectionOptions& options) {
    const double s = std::fabs(std::sin(cone.half_angle));
    const double c = std::fabs(std::cos(cone.half_angle));
    return s > options.angular_tolerance && c > options.angular_tolerance;
}

// The circles about the cone's axis at `heights` (mm along the axis from
// the cone's origin), each of the cone's radius there, with their pcurves
// on `first` and `second`.
Answer axial_circles(const Cone& cone, const std::vector<double>& heights, const Surface& first, const Surface& second,
                     const IntersectionOptions& options) {
    const Vector3& axis = cone.frame.z_dir;
    const double slope = std::tan(cone.half_angle);
    std::vector<AnalyticSection> all;
    for (const double height : heights) {
        const double radius = std::fabs(cone.reference_radius + height * slope);
        const Frame frame = Frame::from_xz(cone.frame.origin + height * axis, cone.frame.x_dir, axis);
        const Curve circle = Circle{Plane{frame}, radius};
        auto sections = sections_for(circle, first, second, options, 2.0 * std::numbers::pi);
        if (!sections) return std::unexpected(std::move(sections.error()));
        for (AnalyticSection& section : *sections) all.push_back(std::move(section));
    }
    return AnalyticSurfaceIntersection{AnalyticSurfaceIntersection::Sections{std::move(all)}};
}

}  // namespace

Answer plane_cone(const Plane& plane, const Cone& cone, bool cone_first, const IntersectionOptions& options) {
    if (!options.is_valid()) return std::unexpected(IntersectionError::InvalidOptions{});
    const Vector3& axis = cone.frame.z_dir;
    if (cross(plane.frame.z_dir, axis).length() > options.angular_tolerance) return std::nullopt;
    if (!has_sloping_generators(cone, options)) return std::nullopt;
    const double height = dot(plane.frame.origin - cone.frame.origin, axis);
    const double radius = cone.reference_radius + height * std::tan(cone.half_angle);
    if (std::fabs(radius) <= options.linear_tolerance) {
        return AnalyticSurfaceIntersection{AnalyticSurfaceIntersection::Point{cone.frame.origin + height * axis}};
    }
    const auto [first, second] = ordered(cone, plane, cone_first);
    return axial_circles(cone, {height}, first, second, options);
}

Answer cone_cylinder(const Cone& cone, const Cylinder& cylinder, bool cone_first, const IntersectionOptions& options) {
    if (!options.is_valid()) return std::unexpected(IntersectionError::InvalidOptions{});
    const Vector3& axis = cone.frame.z_dir;
    if (cross(cylinder.frame.z_dir, axis).length() > options.angular_tolerance) return std::nullopt;
    const Vector3 offset = cylinder.frame.origin - cone.frame.origin;
    if ((offset - dot(offset, axis) * axis).length() > options.linear_tolerance) return std::nullopt;
    if (!has_sloping_generators(cone, options)) return std::nullopt;
    // The cone's radius about the axis at height z is R + z tan a on the
    // near nappe and its negative beyond the apex.
    const double slope = std::tan(cone.half_angle);
    const double r = cylinder.radius;
    const std::vector<double> heights = {(r - cone.reference_radius) / slope, (-r - cone.reference_radius) / slope};
    const auto [first, second] = ordered(cone, cylinder, cone_first);
    return axial_circles(cone, heights, first, second, options);
}

}  // namespace vorel::geometry::dim3::intersections::analytic
