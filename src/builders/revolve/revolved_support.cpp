/*
 * Works out which surface a curve sweeps as it turns about an axis, and traces points of the curve
 * on that surface. A line is split into axial and radial parts and then tried in a fixed order as
 * a plane, a cylinder and a cone; whatever fits none of these becomes a surface of revolution. The
 * chosen surface is returned with a map from curve parameter and angle to (u, v), and pcurves are
 * later built by evaluating that map at the start and end angles.
 */
#include "builders/revolve/revolved_support.h"

#include <cmath>

#include "builders/revolve/revolve_angle.h"
#include "geometry/dim2/circle2.h"
#include "geometry/dim2/line2.h"
#include "geometry/dim3/circle.h"
#include "geometry/dim3/cone.h"
#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/line.h"
#include "geometry/dim3/plane.h"
#include "geometry/dim3/surface_of_revolution.h"
#include "geometry/tolerance.h"
#include "support/check.h"

namespace vorel::builders::revolve {
namespace {

using geometry::Point2;
using geometry::Point3;
using geometry::Vector3;
using geometry::dim2::Axis2;
using geometry::dim2::TrimmedCurve2;
namespace dim3 = geometry::dim3;
namespace tolerance = geometry::tolerance;

// A line P(t) = p0 + t D read against the axis {O, d}: the axial position
// a of p0, its radial direction rho at radius r0, and the axial and radial
// rates k and y of D.
struct LineAgainstAxis {
    Point3 p0;
    Vector3 along;
    double a = 0.0;
    Vector3 rho;
    double r0 = 0.0;
    double k = 0.0;
    double y = 0.0;
};

LineAgainstAxis read_line(const dim3::Line& line, const geometry::Axis& axis) {
    const Point3 p0 = line.point_at(0.0);
    // The displacement over one unit of t, so k and y are rates in the line's own parameter. About
    // the z axis through the origin, p0 = (2, 0, 1) and along = (3, 0, 4) give a = 1, r0 = 2, k =
    // 4 and y = 3.
    const Vector3 along = line.point_at(1.0) - p0;
    const Vector3& d = axis.direction;
    const Vector3 radial = p0 - axis_foot(axis, p0);
    const double r0 = radial.length();
    // A start exactly on the axis has no radial direction; the zero vector avoids a division by
    // zero and makes y zero as well.
    const Vector3 rho = r0 > 0.0 ? radial / r0 : Vector3{};
    return {p0, along, dot(d, p0 - axis.origin), rho, r0, dot(d, along), dot(along, rho)};
}

// Whether the line has a part across the plane through the axis and its
// start, so that it sweeps no plane, cylinder or cone.
bool is_skew(const LineAgainstAxis& line, const geometry::Axis& axis) {
    const double squared = axis.direction.length_squared();
    if (squared < tolerance::squared_length || line.r0 <= tolerance::length) return false;
    const Vector3 across = cross(axis.direction / std::sqrt(squared), line.rho);
    return std::fabs(dot(line.along, across)) > tolerance::length;
}

std::optional<RevolvedSupport> planar_revolved_support(const LineAgainstAxis& line, const geometry::Axis& axis) {
    if (std::fabs(line.k) > tolerance::length) return std::nullopt;
    Vector3 rho = line.rho;
    if (line.r0 > tolerance::length) {
        if ((line.along - line.y * rho).length() > tolerance::length) return std::nullopt;
    } else {
        const double length = line.along.length();
        if (length <= tolerance::length) return std::nullopt;
        // From a start on the axis the line itself supplies the radial direction, which the test
        // on k has already shown to be square to the axis.
        rho = line.along / length;
    }
    const Vector3& d = axis.direction;
    const Point3 origin = axis.origin + line.a * d;
    // With y as d x rho, a growing theta in the polar map turns the same way as a positive turn
    // about d.
    const auto frame = dim3::Frame::from_xy(origin, rho, cross(d, rho));
    const double c = dot(rho, line.p0 - origin);
    const double b = dot(rho, line.along);
    return RevolvedSupport{Point2{0.0, 0.0}, dim3::Plane{frame}, {RevolvedMap::Kind::Polar, c, b}};
}

RevolvedSupport line_support(const dim3::Line& source, const geometry::Axis& axis) {
    const auto line = read_line(source, axis);
    // Has to come before the cylinder and cone branches, which look only at y and k: a skew line
    // can have y = 0 at its start and would pass for a cylinder although its distance from the
    // axis changes.
    if (is_skew(line, axis)) return RevolvedSupport::generic(source, axis);
    if (auto plane = planar_revolved_support(line, axis)) return *plane;
    // A line that climbs from the axis has no usable rho to build a cylinder or cone frame from.
    if (line.r0 <= tolerance::length) return RevolvedSupport::generic(source, axis);
    const Vector3& d = axis.direction;
    if (std::fabs(line.y) <= tolerance::length) {
        // The frame stands at the axis origin, not at the foot of p0, so v has to start at a: with
        // a = 1 and k = 4, t = 0.5 maps to v = 3.
        const auto frame = dim3::Frame::from_xz(axis.origin, line.rho, d);
        return {std::nullopt, dim3::Cylinder{frame, line.r0}, {RevolvedMap::Kind::Cylinder, line.a, line.k}};
    }
    // Here the frame is level with p0, so v = 0 at t = 0 and the map needs no offset. For y = 3
    // and k = 4 the speed is 5, and t = 2 maps to v = 10, which is 6 outwards and 8 along the
    // axis.
    const auto frame = dim3::Frame::from_xz(axis.origin + line.a * d, line.rho, d);
    const double speed = std::hypot(line.y, line.k);
    return {std::nullopt,
            dim3::Cone{frame, line.r0, std::atan2(line.y, line.k)},
            {RevolvedMap::Kind::Cone, speed, 0.0}};
}

// Whether the pcurve runs once round `period` in the coordinate `pick`.
template <class Pick>
bool closes_once(const TrimmedCurve2& pcurve, double period, Pick pick) {
    // The inner fabs accepts either running direction. Only the picked coordinate is compared, and
    // two or more rounds do not count.
    const double travelled = pick(pcurve.point_at(1.0)) - pick(pcurve.point_at(0.0));
    return std::fabs(std::fabs(travelled) - period) <= tolerance::length;
}

}  // namespace

Point2 RevolvedMap::operator()(double t, double theta) const {
    switch (kind) {
        case Kind::Identity: return {t, theta};
        case Kind::Polar: {
            // r is signed: with c = 5 and b = -2, t = 3 gives r = -1, a point past the axis, which
            // at theta = 0 lands at (-1, 0) on the far side.
            const double r = c + t * b;
            return {r * std::cos(theta), r * std::sin(theta)};
        }
        case Kind::Cylinder: return {theta, c + t * b};
        case Kind::Cone: return {theta, t * c};
    }
    support::fail("a revolved map has one of four kinds");
}

RevolvedSupport RevolvedSupport::generic(const dim3::Curve& curve, const geometry::Axis& axis) {
    return {std::nullopt, dim3::SurfaceOfRevolution{curve, axis}, {}};
}

TrimmedCurve2 RevolvedSupport::swept(double t, double start, double end) const {
    const Point2 p0 = map(t, start);
    if (center) {
        const auto offset = p0 - *center;
        const double r = offset.length();
        if (r > tolerance::length) {
            const auto x = offset / r;
            // The x direction points at p0, so the start angle is already in the frame and the
            // parameter begins at 0. The second direction is x turned a quarter counterclockwise,
            // which makes the parameter grow with theta.
            const geometry::dim2::Circle2 circle{*center, x, {-x.y, x.x}, r};
            return {circle, {{0.0}, {end - start}}};
        }
    }
    // Off the plane theta is itself a coordinate and t stays fixed, so the trace is straight. A
    // point at the plane's centre also ends here, with its two ends practically together.
    return straight_pcurve(p0, map(t, end));
}

RevolvedSupport revolved_support(const dim3::Curve& curve, const geometry::Axis& axis) {
    if (const auto* line = curve.get_if<dim3::Line>()) return line_support(*line, axis);
    return RevolvedSupport::generic(curve, axis);
}

TrimmedCurve2 straight_pcurve(const Point2& from, const Point2& to) {
    const auto step = to - from;
    const double length = step.length();
    // Only ends that meet collapse: (u, v) is no length, and a piece of
    // 1e-9 in angle at a radius of 2 mm still runs 2e-9 mm in space.
    geometry::dim2::Line2 line{from, {1.0, 0.0}, 0.0};
    // From (0, 0) to (3, 4) this gives direction (0.6, 0.8) and scale 5, so parameter 1 lands on
    // the far end.
    if (length > 0.0) line = {from, step / length, length};
    return {line, {{0.0}, {1.0}}};
}

std::optional<Axis2> swept_period_axis(const dim3::Surface& surface, const TrimmedCurve2& first,
                                       const TrimmedCurve2& second) {
    const auto periods = surface.periodicity();
    const auto u = [](const Point2& p) { return p.x; };
    const auto v = [](const Point2& p) { return p.y; };
    if (const auto pu = periods.period_u(); pu && closes_once(first, *pu, u) && closes_once(second, *pu, u)) {
        return Axis2::U;
    }
    // The identity map puts theta in v and holds u at t, so a whole turn on a surface of
    // revolution is found here.
    if (const auto pv = periods.period_v(); pv && closes_once(first, *pv, v) && closes_once(second, *pv, v)) {
        return Axis2::V;
    }
    return std::nullopt;
}

dim3::Curve revolve_circle_curve(const geometry::Axis& axis, const Point3& point, double angle) {
    const Point3 center = axis_foot(axis, point);
    const Vector3 normal = angle >= 0.0 ? axis.direction : -axis.direction;
    const Vector3 radial = point - center;
    const double radius = radial.length();
    if (radius > tolerance::length) {
        return dim3::Circle{dim3::Plane{dim3::Frame::from_xz(center, radial, normal)}, radius};
    }
    // On the axis the point fixes no direction: any one square to the axis.
    const Vector3 n = normal.normalized();
    // The helper must not be parallel to n or the cross product vanishes, so y replaces z when n
    // runs along z. For n = (0, 0, 1) this gives x = (-1, 0, 0) and y = (0, -1, 0), and x cross y
    // is n again.
    const Vector3 h = n.x * n.x + n.y * n.y > tolerance::squared_length ? Vector3{0.0, 0.0, 1.0}
                                                                        : Vector3{0.0, 1.0, 0.0};
    const Vector3 x = cross(n, h).normalized();
    const Vector3 y = cross(n, x).normalized();
    VOREL_CHECK(cross(x, n).length() > tolerance::length, "frame directions are parallel");
    VOREL_CHECK(std::fabs(dot(x, n)) <= tolerance::length, "frame directions are not perpendicular");
    return dim3::Circle{dim3::Plane{dim3::Frame{center, x, y, n}}, radius};
}

}  // namespace vorel::builders::revolve
