#include "geometry/dim3/intersections/analytic/plane_pcurve.h"

#include <cmath>

#include "geometry/dim3/surface_periodicity.h"
#include "geometry/tolerance.h"

namespace vorel::geometry::dim3::intersections::analytic {

namespace {

// Samples of the plane pcurve checked against the curve: the fractions i/16.
constexpr int check_intervals = 16;

Point2 chart_point(const Frame& plane, const Point3& p) {
    const Vector3 d = p - plane.origin;
    return {dot(d, plane.x_dir), dot(d, plane.y_dir)};
}

Point3 plane_point(const Frame& plane, const Point2& uv) {
    return plane.origin + uv.x * plane.x_dir + uv.y * plane.y_dir;
}

dim2::TrimmedCurve2 chart_line(const Point2& from, const Point2& to) {
    const Vector2 d = to - from;
    const double length = d.length();
    dim2::Line2 line{from, {1.0, 0.0}, 0.0};
    if (length > tolerance::length) line = {from, d / length, length};
    return {line, Interval{{0.0}, {1.0}}};
}

// The chart axes of a conic about `center` whose start lies at `start`: the
// unit vector towards the start and that vector turned by +90 degrees. A
// start on the centre gives NaN axes, which the check then rejects.
std::pair<Vector2, Vector2> chart_axes(const Point2& center, const Point2& start) {
    const Vector2 x = (start - center).normalized();
    return {x, {-x.y, x.x}};
}

double chart_sweep(const Frame& plane, const Vector3& curve_normal, double a, double b) {
    return dot(curve_normal, plane.z_dir) >= 0.0 ? b - a : -(b - a);
}

std::optional<dim2::TrimmedCurve2> unchecked_pcurve(const Frame& plane, const Curve& curve, double a, double b) {
    if (curve.is<Line>())
        return chart_line(chart_point(plane, curve.point_at(a)), chart_point(plane, curve.point_at(b)));
    if (const Circle* circle = curve.get_if<Circle>()) {
        const Frame& frame = circle->plane.frame;
        const Point2 center = chart_point(plane, frame.origin);
        const auto [x, y] = chart_axes(center, chart_point(plane, curve.point_at(a)));
        const double sweep = chart_sweep(plane, frame.z_dir, a, b);
        return dim2::TrimmedCurve2{dim2::Circle2{center, x, y, circle->radius}, Interval{{0.0}, {sweep}}};
    }
    if (const Ellipse* ellipse = curve.get_if<Ellipse>()) {
        const Point2 center = chart_point(plane, ellipse->frame.origin);
        const auto [x, y] = chart_axes(center, chart_point(plane, curve.point_at(a)));
        const double sweep = chart_sweep(plane, ellipse->frame.z_dir, a, b);
        return dim2::TrimmedCurve2{dim2::Ellipse2{center, x, y, ellipse->major_radius, ellipse->minor_radius},
                                   Interval{{0.0}, {sweep}}};
    }
    return std::nullopt;
}

}  // namespace

std::optional<dim2::TrimmedCurve2> plane_pcurve(const Frame& plane, const Curve& curve, double a, double b,
                                                double tolerance) {
    auto pcurve = unchecked_pcurve(plane, curve, a, b);
    if (!pcurve) return std::nullopt;
    for (int i = 0; i <= check_intervals; ++i) {
        const double s = i == check_intervals ? 1.0 : static_cast<double>(i) / check_intervals;
        const Point3 on_plane = plane_point(plane, pcurve->point_at(s));
        if (!(distance(on_plane, curve.point_at(a + s * (b - a))) <= tolerance)) return std::nullopt;
    }
    return pcurve;
}

std::expected<dim2::TrimmedCurve2, NurbsError> shifted_into_period(dim2::TrimmedCurve2 pcurve,
                                                                   std::optional<double> u_period) {
    if (!u_period) return pcurve;
    const double period = *u_period;
    // A period that is not finite and positive (a collapsed closed domain) has
    // no base range to move into; the whole number of periods stays a double
    // so that no integer conversion can overflow.
    if (!is_usable_period(period)) return pcurve;
    const double shift = -std::floor(pcurve.point_at(0.5).x / period) * period;
    if (!std::isfinite(shift) || shift == 0.0) return pcurve;
    return pcurve.translated(shift, 0.0);
}

}  // namespace vorel::geometry::dim3::intersections::analytic
