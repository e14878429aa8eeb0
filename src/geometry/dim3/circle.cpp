/*
 * Evaluates a circle by angle in its plane's frame, finds angles and nearest points, and converts
 * the circle or an arc to rational quadratic form. point_at builds its second axis from Z x X
 * while derivative_at and parameter_at read Y, so they agree only for a right-handed orthonormal
 * frame.
 */
#include "geometry/dim3/circle.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/dim3/conics.h"
#include "geometry/rigid.h"
#include "geometry/tolerance.h"

namespace vorel::geometry::dim3 {

Point3 Circle::point_at(double t) const {
    const Frame& frame = plane.frame;
    if (t == 0.0) return frame.origin + radius * frame.x_dir;
    const double c = std::cos(t);
    const double s = std::sin(t);
    const Vector3& x = frame.x_dir;
    const Vector3& z = frame.z_dir;
    // For perpendicular X and Z the last term vanishes, and t = pi/2 gives Z x X.
    const Vector3 turned = c * x + s * cross(z, x) + ((1.0 - c) * dot(z, x)) * z;
    return frame.origin + radius * turned;
}

Vector3 Circle::derivative_at(double t, std::size_t order) const {
    // Each differentiation of sine and cosine advances the angle by a quarter turn, so order 1
    // gives radius (-sin t X + cos t Y).
    const double b = t + static_cast<double>(order) * std::numbers::pi / 2.0;
    return radius * (std::cos(b) * plane.frame.x_dir + std::sin(b) * plane.frame.y_dir);
}

double Circle::parameter_at(const Point3& p) const {
    const Vector3 d = p - plane.frame.origin;
    return std::atan2(dot(d, plane.frame.y_dir), dot(d, plane.frame.x_dir));
}

Point3 Circle::project(const Point3& p) const {
    const Frame& frame = plane.frame;
    const Vector3 d = p - frame.origin;
    const Vector3 radial = d - dot(d, frame.z_dir) * frame.z_dir;
    const double length = radial.length();
    // Near the axis the radial direction is undefined and the division below would blow up, so the
    // point at angle 0 stands in.
    if (length <= tolerance::length) return frame.origin + radius * frame.x_dir;
    return frame.origin + (radius / length) * radial;
}

Circle Circle::moved(const Rigid& motion) const { return {plane.moved(motion), radius}; }

Circle Circle::reversed() const {
    const Frame& frame = plane.frame;
    return {{Frame::from_xz(frame.origin, UnitVector3::assume_unit(frame.x_dir), -frame.z_dir)}, radius};
}

std::expected<nurbs::NurbsCurve, NurbsError> Circle::to_nurbs() const {
    const auto control = circle_nurbs_control_points(plane.frame, radius);
    auto polygon = nurbs::ControlPolygon::from_homogeneous({control.points.begin(), control.points.end()});
    if (!polygon) return std::unexpected(polygon.error());
    constexpr double pi = std::numbers::pi;
    // Nine control points of degree 2 need 9 + 2 + 1 = 12 knots. The doubled inner knots make the
    // curve pass through the quadrant points.
    auto knots = nurbs::KnotVector::create(
        {0.0, 0.0, 0.0, pi / 2.0, pi / 2.0, pi, pi, 3.0 * pi / 2.0, 3.0 * pi / 2.0, 2.0 * pi, 2.0 * pi, 2.0 * pi});
    if (!knots) return std::unexpected(knots.error());
    return nurbs::NurbsCurve::create(2, std::move(*polygon), std::move(*knots));
}

std::expected<nurbs::NurbsCurve, NurbsError> Circle::arc_nurbs(double a, double b) const {
    return conic_arc_nurbs([this](double t) { return point_at(t); }, [this](double t) { return derivative_at(t, 1); },
                           a, b);
}

}  // namespace vorel::geometry::dim3
