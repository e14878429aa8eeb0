#include "geometry/dim3/surface_of_revolution.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/angle.h"
#include "geometry/dim3/control_bounds.h"
#include "geometry/dim3/detail/polar.h"
#include "geometry/dim3/detail/turned_surface.h"
#include "geometry/dim3/rodrigues.h"
#include "geometry/rigid.h"
#include "geometry/tolerance.h"
#include "support/float_order.h"

namespace vorel::geometry::dim3 {

namespace {

// Samples of the profile that find its meridian direction: 16 intervals.
constexpr int meridian_intervals = 16;

// The control-point box of a converted surface; nothing when the
// conversion failed.
std::optional<BBox> control_bounds_of(const std::expected<nurbs::NurbsSurface, NurbsError>& converted) {
    if (!converted) return std::nullopt;
    return positive_surface_control_bounds(converted->control_points().points());
}

// u moved by whole lengths of the profile's domain into that domain where
// the profile closes, the period that `periodicity` reports: the chart of a
// band whose loops wrap round the profile is laid out past the domain's end,
// and a NURBS profile does not repeat there by itself.
double profile_parameter(const Curve& curve, double u) {
    const auto [start, end] = curve.domain();
    if (!(u < start || u > end) || !std::isfinite(start) || !std::isfinite(end)) return u;
    const double period = end - start;
    if (!(period > tolerance::parameter) ||
        distance_squared(curve.point_at(start), curve.point_at(end)) > tolerance::squared_length) {
        return u;
    }
    const double wrapped = start + std::fmod(u - start, period);
    return wrapped < start ? wrapped + period : wrapped;
}

}  // namespace

Point3 SurfaceOfRevolution::point_at(double u, double v) const {
    const Point3 c = curve.point_at(profile_parameter(curve, u));
    const Point3 foot = axis.project(c);
    return foot + rodrigues_rotate(axis.direction, v, c - foot);
}

SurfaceDerivatives SurfaceOfRevolution::point_and_derivative_at(double u, double v) const {
    const Point3 p = point_at(u, v);
    return {
        p,
        rodrigues_rotate(axis.direction, v, curve.derivative_at(profile_parameter(curve, u), 1)),
        cross(axis.direction, p - axis.project(p)),
    };
}

Vector3 SurfaceOfRevolution::normal_at(double u, double v) const {
    const SurfaceDerivatives d = point_and_derivative_at(u, v);
    const Vector3 n = cross(d.d_u, d.d_v);
    const double length_squared = n.length_squared();
    if (length_squared > tolerance::squared_length) return n / std::sqrt(length_squared);
    return axis.direction;
}

SurfaceDomain SurfaceOfRevolution::domain() const {
    const auto [start, end] = curve.domain();
    return {{{start}, {end}}, full_turn_range()};
}

SurfaceOfRevolution SurfaceOfRevolution::moved(const Rigid& motion) const {
    return {curve.moved(motion), axis.moved(motion)};
}

Vector3 SurfaceOfRevolution::meridian_direction() const {
    auto [start, end] = curve.domain();
    if (std::isinf(start)) start = -1.0;
    if (std::isinf(end)) end = 1.0;
    Vector3 longest;
    double longest_length = 0.0;
    for (int j = 0; j <= meridian_intervals; ++j) {
        const double t = start + j * (1.0 / meridian_intervals) * (end - start);
        const Point3 c = curve.point_at(t);
        const Vector3 radial = c - axis.project(c);
        const double length = radial.length();
        if (j == 0 || support::total_cmp(length, longest_length) >= 0) {
            longest = radial;
            longest_length = length;
        }
    }
    return longest;
}

Point2 SurfaceOfRevolution::param_at(const Point3& p) const {
    const Point3 foot = axis.project(p);
    const Vector3 w = p - foot;
    const Vector3 m = meridian_direction();
    double v = 0.0;
    Point3 q = p;
    if (m.length() > tolerance::length) {
        v = detail::wrapped_angle(std::atan2(dot(cross(axis.direction, m), w), dot(m, w)));
        // Turn p back into the profile's half-plane.
        if (v != 0.0) q = foot + rodrigues_rotate(axis.direction, -v, w);
    }
    return {curve.parameter_at(q), v};
}

std::expected<nurbs::NurbsSurface, NurbsError> SurfaceOfRevolution::to_nurbs() const {
    return to_nurbs_over(0.0, 0.0, 0.0, full_turn);
}

std::expected<nurbs::NurbsSurface, NurbsError> SurfaceOfRevolution::to_nurbs_over(double /*u0*/, double /*u1*/,
                                                                                  double v0, double v1) const {
    const auto profile = curve.to_nurbs();
    if (!profile) return std::unexpected(profile.error());
    const double span = std::fabs(v1 - v0);
    const bool whole = !(span > tolerance::parameter) || span >= full_turn - tolerance::parameter;
    const auto turn = whole ? detail::unit_circle_turn(0.0, full_turn) : detail::unit_circle_turn(v0, v1);
    if (!turn) return std::unexpected(turn.error());
    std::vector<detail::TurnedPoint> points;
    points.reserve(profile->control_points().size());
    for (const nurbs::HPoint& h : profile->control_points()) {
        const Point3 c = h.cartesian();
        const Point3 foot = axis.project(c);
        // r is perpendicular to the axis, so Rodrigues' turn of r by t is
        // cos t r + sin t (k x r): the circle of the turned point.
        const Vector3 r = c - foot;
        points.push_back({foot, r, cross(axis.direction, r), h.w});
    }
    return detail::turned_surface(*turn, points, profile->degree(), profile->knots(), detail::TurnAlong::V);
}

std::optional<BBox> SurfaceOfRevolution::bbox_over(double u0, double u1, double /*v0*/, double /*v1*/) const {
    if (!curve.is<Line>()) return control_bounds_of(to_nurbs());
    // A line runs on without end and its NURBS form covers [0, 1] only, so
    // the piece over the window is turned instead.
    if (!std::isfinite(u0) || !std::isfinite(u1)) return std::nullopt;
    const auto piece = curve.trimmed_native(u0, u1);
    if (!piece) return std::nullopt;
    return control_bounds_of(SurfaceOfRevolution{*piece, axis}.to_nurbs());
}

}  // namespace vorel::geometry::dim3
