#include "geometry/dim3/intersections/analytic/cylinder_cylinder.h"

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "geometry/dim3/ellipse.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/line.h"

namespace vorel::geometry::dim3::intersections::analytic {

namespace {

using Answer = std::expected<std::optional<AnalyticSurfaceIntersection>, IntersectionError>;

constexpr double pi = std::numbers::pi;

// The part of `v` across the unit direction `axis`.
Vector3 across_axis(const Vector3& v, const Vector3& axis) { return v - dot(v, axis) * axis; }

// The lines through `origins` along `direction`, each over one unit, with
// their pcurves on `a` and `b`.
Answer line_sections(const std::vector<Point3>& origins, const Vector3& direction, const Cylinder& a, const Cylinder& b,
                     bool tangential, const IntersectionOptions& options) {
    std::vector<AnalyticSection> all;
    for (const Point3& origin : origins) {
        const Curve line = Line{Axis{origin, direction}, 1.0};
        auto sections = sections_for(line, a, b, options, 1.0);
        if (!sections) return std::unexpected(std::move(sections.error()));
        for (AnalyticSection& section : *sections) {
            section.tangential = tangential;
            all.push_back(std::move(section));
        }
    }
    return AnalyticSurfaceIntersection{AnalyticSurfaceIntersection::Sections{std::move(all)}};
}

// Parallel axes: the circles of the cross-section through `a`'s origin,
// radii ra about that origin and rb at distance d along `toward`, meet in
// the points that the lines pass through.
Answer parallel_axes(const Cylinder& a, const Cylinder& b, const IntersectionOptions& options) {
    const double lin = options.linear_tolerance;
    const Vector3& axis = a.frame.z_dir;
    const Point3& qa = a.frame.origin;
    const Vector3 offset = across_axis(b.frame.origin - qa, axis);
    const double d = offset.length();
    const double ra = a.radius;
    const double rb = b.radius;
    if (d <= lin) {
        if (std::fabs(ra - rb) <= lin) return AnalyticSurfaceIntersection{AnalyticSurfaceIntersection::Coincident{}};
        return AnalyticSurfaceIntersection{AnalyticSurfaceIntersection::Empty{}};
    }
    const double inner = std::fabs(ra - rb);
    if (d > ra + rb + lin || d < inner - lin) return AnalyticSurfaceIntersection{AnalyticSurfaceIntersection::Empty{}};
    const Vector3 toward = offset / d;
    if (std::fabs(d - (ra + rb)) <= lin || std::fabs(d - inner) <= lin) {
        // Outside each other `a` touches towards `b`; inside, the smaller
        // touches the larger on the side away from the larger's axis.
        const double side = (d * d + ra * ra - rb * rb) < 0.0 ? -1.0 : 1.0;
        return line_sections({qa + (side * ra) * toward}, axis, a, b, true, options);
    }
    const double along = (d * d + ra * ra - rb * rb) / (2.0 * d);
    const double half = std::sqrt(std::fmax(ra * ra - along * along, 0.0));
    const Vector3 side = cross(axis, toward);
    const Point3 middle = qa + along * toward;
    return line_sections({middle + half * side, middle - half * side}, axis, a, b, false, options);
}

// Equal radii r, axes meeting at `centre`: the points at distance r from
// both axes lie in the planes whose normals are the sum and the difference
// of the axis directions. Each plane cuts `a` in an ellipse about `centre`
// with its minor radius r along the axes' common perpendicular, where the
// two ellipses cross: the arcs run between those crossings.
Answer crossing_axes(const Cylinder& a, const Cylinder& b, const Point3& centre, const IntersectionOptions& options) {
    const Vector3& za = a.frame.z_dir;
    const Vector3& zb = b.frame.z_dir;
    const double r = a.radius;
    const Vector3 minor = cross(za, zb).normalized();
    std::vector<AnalyticSection> all;
    for (const Vector3& normal : {(za - zb).normalized(), (za + zb).normalized()}) {
        const double g = std::fabs(dot(normal, za));
        const Vector3 major = cross(minor, normal).normalized();
        // The ellipse's parameter pi/2 and 3pi/2 fall on the crossings.
        const Curve ellipse = Ellipse{Frame::from_xy(centre, major, minor), r / g, r};
        for (const double start : {-0.5 * pi, 0.5 * pi}) {
            auto sections = sections_between(ellipse, a, b, options, start, start + pi);
            if (!sections) return std::unexpected(std::move(sections.error()));
            for (AnalyticSection& section : *sections) all.push_back(std::move(section));
        }
    }
    return AnalyticSurfaceIntersection{AnalyticSurfaceIntersection::Sections{std::move(all)}};
}

// The point where the axes of `a` and `b` meet, when their nearest points
// lie within `tolerance` of each other; the axes must not be parallel.
std::optional<Point3> axes_meeting_point(const Cylinder& a, const Cylinder& b, double tolerance) {
    const auto [on_a, on_b] = nearest_axis_points(a, b);
    if (!(distance(on_a, on_b) <= tolerance)) return std::nullopt;
    return on_a + 0.5 * (on_b - on_a);
}

}  // namespace

std::expected<std::optional<AnalyticSurfaceIntersection>, IntersectionError> cylinder_cylinder(
    const Cylinder& a, const Cylinder& b, const IntersectionOptions& options) {
    if (!options.is_valid()) return std::unexpected(IntersectionError::InvalidOptions{});
    const double sine = cross(a.frame.z_dir, b.frame.z_dir).length();
    if (sine <= options.angular_tolerance) return parallel_axes(a, b, options);
    if (!(std::fabs(a.radius - b.radius) <= options.linear_tolerance)) return std::nullopt;
    const auto centre = axes_meeting_point(a, b, options.linear_tolerance);
    if (!centre) return std::nullopt;
    return crossing_axes(a, b, *centre, options);
}

AxisPoints nearest_axis_points(const Cylinder& a, const Cylinder& b) {
    const Vector3& za = a.frame.z_dir;
    const Vector3& zb = b.frame.z_dir;
    const Vector3 w = a.frame.origin - b.frame.origin;
    const double c = dot(za, zb);
    const double denominator = 1.0 - c * c;
    const double s = (c * dot(w, zb) - dot(w, za)) / denominator;
    const double t = (dot(w, zb) - c * dot(w, za)) / denominator;
    return {a.frame.origin + s * za, b.frame.origin + t * zb};
}

}  // namespace vorel::geometry::dim3::intersections::analytic
