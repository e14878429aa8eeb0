#include "geometry/dim3/intersections/analytic/cylinder_cylinder.h"

#include <algorithm>
#include <cmath>
#include <limits>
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
// Within `reach` of `centre` only the points of the ellipse whose angle
// lies within the returned half width of a crossing (pi/2 for all of it):
// its point at angle t lies sqrt(A² cos² t + B² sin² t) from the centre.
double half_width_within(double major_radius, double minor_radius, double reach) {
    if (!(reach < major_radius)) return 0.5 * pi;
    const double k = (reach * reach - minor_radius * minor_radius) /
                     ((major_radius - minor_radius) * (major_radius + minor_radius));
    return std::asin(std::sqrt(std::clamp(k, 0.0, 1.0)));
}

Answer crossing_axes(const Cylinder& a, const Cylinder& b, const Point3& centre, const IntersectionOptions& options,
                     double reach) {
    const Vector3& za = a.frame.z_dir;
    const Vector3& zb = b.frame.z_dir;
    const double r = a.radius;
    const Vector3 minor = cross(za, zb).normalized();
    std::vector<AnalyticSection> all;
    const auto add = [&](const Curve& ellipse, double from, double to) -> std::expected<void, IntersectionError> {
        auto sections = sections_between(ellipse, a, b, options, from, to);
        if (!sections) return std::unexpected(std::move(sections.error()));
        for (AnalyticSection& section : *sections) all.push_back(std::move(section));
        return {};
    };
    for (const Vector3& normal : {(za - zb).normalized(), (za + zb).normalized()}) {
        const double g = std::fabs(dot(normal, za));
        const Vector3 major = cross(minor, normal).normalized();
        // The ellipse's parameter pi/2 and 3pi/2 fall on the crossings.
        const Curve ellipse = Ellipse{Frame::from_xy(centre, major, minor), r / g, r};
        const double half = half_width_within(r / g, r, reach);
        if (!(half > 0.0)) continue;
        for (const double start : {-0.5 * pi, 0.5 * pi}) {
            // Whole arcs from crossing to crossing, or their two ends near
            // the crossings.
            const bool whole = half >= 0.5 * pi;
            const double first_end = whole ? start + pi : start + half;
            if (auto added = add(ellipse, start, first_end); !added) return std::unexpected(std::move(added.error()));
            if (whole) continue;
            if (auto added = add(ellipse, start + pi - half, start + pi); !added) {
                return std::unexpected(std::move(added.error()));
            }
        }
    }
    return AnalyticSurfaceIntersection{AnalyticSurfaceIntersection::Sections{std::move(all)}};
}

// The point where the axes of `a` and `b` meet, when a's point nearest b's
// axis lies within `tolerance` of that axis; the axes must not be parallel.
// Axes at a small angle s fix that point along them only to within the
// rounding over s squared, far beyond the tolerance, so the two nearest
// points may lie apart along the axes; but a point of a's axis that far
// along lies off b's axis by that distance times s only, within rounding.
std::optional<Point3> axes_meeting_point(const Cylinder& a, const Cylinder& b, double tolerance) {
    const Point3 on_a = nearest_axis_points(a, b).on_a;
    const Vector3& zb = b.frame.z_dir;
    const Point3 foot = b.frame.origin + dot(on_a - b.frame.origin, zb) * zb;
    if (!(distance(on_a, foot) <= tolerance)) return std::nullopt;
    return on_a + 0.5 * (foot - on_a);
}

}  // namespace

std::expected<std::optional<AnalyticSurfaceIntersection>, IntersectionError> cylinder_cylinder(
    const Cylinder& a, const Cylinder& b, const IntersectionOptions& options) {
    return cylinder_cylinder(a, b, options, SectionBound{a.frame.origin, std::numeric_limits<double>::infinity()});
}

std::expected<std::optional<AnalyticSurfaceIntersection>, IntersectionError> cylinder_cylinder(
    const Cylinder& a, const Cylinder& b, const IntersectionOptions& options, const SectionBound& bound) {
    if (!options.is_valid()) return std::unexpected(IntersectionError::InvalidOptions{});
    const double sine = cross(a.frame.z_dir, b.frame.z_dir).length();
    if (sine <= options.angular_tolerance) return parallel_axes(a, b, options);
    if (!(std::fabs(a.radius - b.radius) <= options.linear_tolerance)) return std::nullopt;
    const auto centre = axes_meeting_point(a, b, options.linear_tolerance);
    if (!centre) return std::nullopt;
    return crossing_axes(a, b, *centre, options, distance(*centre, bound.centre) + bound.radius);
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
