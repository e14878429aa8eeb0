#include "geometry/dim3/intersections/analytic/sphere_cylinder.h"

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "geometry/dim3/circle.h"
#include "geometry/dim3/frame.h"

namespace vorel::geometry::dim3::intersections::analytic {

std::expected<std::optional<AnalyticSurfaceIntersection>, IntersectionError> sphere_cylinder(
    const Sphere& sphere, const Cylinder& cylinder, bool cylinder_first, const IntersectionOptions& options) {
    if (!options.is_valid()) return std::unexpected(IntersectionError::InvalidOptions{});
    const double lin = options.linear_tolerance;
    const Vector3& axis = cylinder.frame.z_dir;
    const Vector3 from_origin = sphere.frame.origin - cylinder.frame.origin;
    const double height = dot(from_origin, axis);
    if (!((from_origin - height * axis).length() <= lin)) return std::nullopt;

    const double big = sphere.radius;
    const double r = cylinder.radius;
    if (big < r - lin) return AnalyticSurfaceIntersection{AnalyticSurfaceIntersection::Empty{}};
    // The centre as the foot on the axis, so that every circle lies on the
    // cylinder exactly.
    const Point3 centre = cylinder.frame.origin + height * axis;
    const bool tangential = big <= r + lin;
    std::vector<double> offsets;
    if (tangential) {
        offsets.push_back(0.0);
    } else {
        const double rise = std::sqrt(big * big - r * r);
        offsets.push_back(-rise);
        offsets.push_back(rise);
    }
    const Surface first = cylinder_first ? Surface{cylinder} : Surface{sphere};
    const Surface second = cylinder_first ? Surface{sphere} : Surface{cylinder};
    std::vector<AnalyticSection> all;
    for (const double offset : offsets) {
        const Frame frame = Frame::from_xz(centre + offset * axis, cylinder.frame.x_dir, axis);
        const Curve circle = Circle{Plane{frame}, r};
        auto sections = sections_for(circle, first, second, options, 2.0 * std::numbers::pi);
        if (!sections) return std::unexpected(std::move(sections.error()));
        for (AnalyticSection& section : *sections) {
            section.tangential = tangential;
            all.push_back(std::move(section));
        }
    }
    return AnalyticSurfaceIntersection{AnalyticSurfaceIntersection::Sections{std::move(all)}};
}

}  // namespace vorel::geometry::dim3::intersections::analytic
