/*
 * Evaluates a torus in closed form, inverts points to its two angles and converts windows of it to
 * NURBS. Evaluation and normals share the radial direction at u, and inversion undoes the same
 * formula in frame coordinates. The box of a window comes from the control points of its
 * conversion, so a failed conversion leaves no box.
 */
#include "geometry/dim3/torus.h"

#include <cmath>

#include "geometry/dim3/circle.h"
#include "geometry/dim3/control_bounds.h"
#include "geometry/dim3/detail/polar.h"
#include "geometry/dim3/detail/turned_surface.h"
#include "geometry/dim3/detail/window.h"
#include "geometry/rigid.h"
#include "geometry/tolerance.h"

namespace vorel::geometry::dim3 {

Point3 Torus::point_at(double u, double v) const {
    return frame.origin + (major_radius + minor_radius * std::cos(v)) * detail::radial(frame, u) +
           (minor_radius * std::sin(v)) * frame.z_dir;
}

SurfaceDerivatives Torus::point_and_derivative_at(double u, double v) const {
    const Vector3 e = detail::radial(frame, u);
    const double c = std::cos(v);
    const double s = std::sin(v);
    const double ring_radius = major_radius + minor_radius * c;
    return {
        frame.origin + ring_radius * e + (minor_radius * s) * frame.z_dir,
        ring_radius * detail::radial_derivative(frame, u),
        minor_radius * (c * frame.z_dir - s * e),
    };
}

Vector3 Torus::normal_at(double u, double v) const {
    // Built from the angles rather than from a cross product of the derivatives, so it stays
    // defined where the ring radius is 0 and dP/du vanishes.
    const Vector3 n = std::cos(v) * detail::radial(frame, u) + std::sin(v) * frame.z_dir;
    return n / n.length();
}

SurfaceDomain Torus::domain() const { return {full_turn_range(), full_turn_range()}; }

Torus Torus::moved(const Rigid& motion) const { return {frame.moved(motion), major_radius, minor_radius}; }

Point2 Torus::param_at(const Point3& p) const {
    const Vector3 d = p - frame.origin;
    const double a = dot(d, frame.x_dir);
    const double b = dot(d, frame.y_dir);
    const double c = dot(d, frame.z_dir);
    const double rho = std::hypot(a, b);
    // Near the axis a and b are little more than rounding, and atan2 would turn that into an
    // arbitrary angle.
    const double u = rho <= tolerance::length ? 0.0 : detail::wrapped_angle(std::atan2(b, a));
    // The angle about the tube centre in the meridian half-plane at u, on the
    // axis too (where rho - R = -R).
    return {u, detail::wrapped_angle(std::atan2(c, rho - major_radius))};
}

std::expected<nurbs::NurbsSurface, NurbsError> Torus::to_nurbs_over(double u0, double u1, double v0, double v1) const {
    // The tube circle in the half-plane of X (rho along x, height along z),
    // centred on the ring at rho = R.
    const Circle tube{{Frame::from_xy({major_radius, 0.0, 0.0}, Vector3{1.0, 0.0, 0.0}, Vector3{0.0, 0.0, 1.0})},
                      minor_radius};
    const auto meridian = tube.arc_nurbs(v0, v1);
    if (!meridian) return std::unexpected(meridian.error());
    return detail::turned_about_z(frame, u0, u1, *meridian);
}

std::optional<BBox> Torus::bbox_over(double u0, double u1, double v0, double v1) const {
    if (!detail::is_finite_window(u0, u1, v0, v1)) return std::nullopt;
    const auto converted = to_nurbs_over(u0, u1, v0, v1);
    if (!converted) return std::nullopt;
    return positive_surface_control_bounds(converted->control_points().points());
}

}  // namespace vorel::geometry::dim3
