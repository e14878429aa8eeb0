#include "geometry/dim3/cone.h"

#include <cmath>
#include <numbers>

#include "geometry/dim3/detail/polar.h"
#include "geometry/dim3/detail/turned_surface.h"
#include "geometry/dim3/detail/window.h"
#include "geometry/rigid.h"
#include "geometry/tolerance.h"

namespace vorel::geometry::dim3 {

namespace {

double square(double x) { return x * x; }

}  // namespace

Point3 Cone::point_at(double u, double v) const {
    const double section_radius = reference_radius + v * std::sin(half_angle);
    return frame.origin + section_radius * detail::radial(frame, u) + (v * std::cos(half_angle)) * frame.z_dir;
}

SurfaceDerivatives Cone::point_and_derivative_at(double u, double v) const {
    const Vector3 e = detail::radial(frame, u);
    const double s = std::sin(half_angle);
    const double c = std::cos(half_angle);
    const double section_radius = reference_radius + v * s;
    return {
        frame.origin + section_radius * e + (v * c) * frame.z_dir,
        section_radius * detail::radial_derivative(frame, u),
        s * e + c * frame.z_dir,
    };
}

Vector3 Cone::normal_at(double u, double v) const {
    const Vector3 n = std::cos(half_angle) * detail::radial(frame, u) - std::sin(half_angle) * frame.z_dir;
    const Vector3 unit = n / n.length();
    // dP/du changes sign with the section radius, and the normal with it.
    if (reference_radius + v * std::sin(half_angle) < -tolerance::length) return -unit;
    return unit;
}

SurfaceDomain Cone::domain() const { return {full_turn_range(), unbounded_range()}; }

std::optional<double> Cone::apex_parameter() const {
    const double s = std::sin(half_angle);
    if (!(std::fabs(s) > tolerance::angle)) return std::nullopt;
    return -reference_radius / s;
}

Cone Cone::moved(const Rigid& motion) const { return {frame.moved(motion), reference_radius, half_angle}; }

Point2 Cone::param_at(const Point3& p) const {
    const Vector3 d = p - frame.origin;
    const double a = dot(d, frame.x_dir);
    const double b = dot(d, frame.y_dir);
    const double c = dot(d, frame.z_dir);
    const double rho = std::hypot(a, b);
    const double u = rho <= tolerance::length ? 0.0 : detail::wrapped_angle(std::atan2(b, a));

    // The meridian plane of p cuts the cone in the generator at u, where p
    // sits at radius rho, and the one at u + pi, where it sits at -rho:
    // project p on each and keep the nearer.
    const double s = std::sin(half_angle);
    const double k = std::cos(half_angle);
    const double R = reference_radius;
    const double va = (rho - R) * s + c * k;
    const double da = square(R + va * s - rho) + square(va * k - c);
    const double vb = (-rho - R) * s + c * k;
    const double db = square(rho + R + vb * s) + square(vb * k - c);

    Point2 result{u, va};
    if (da > db) result = {detail::wrapped_angle(u + std::numbers::pi), vb};
    // p projects onto the apex, where every u gives the same point.
    if (std::fabs(R + result.y * s) <= tolerance::length) result.x = 0.0;
    return result;
}

std::expected<nurbs::NurbsSurface, NurbsError> Cone::to_nurbs_over(double u0, double u1, double v0, double v1) const {
    const double s = std::sin(half_angle);
    const double c = std::cos(half_angle);
    // The cone is linear in v, so its two end sections span the patch.
    const auto meridian = detail::straight_meridian(v0, reference_radius + v0 * s, v0 * c, v1,
                                                    reference_radius + v1 * s, v1 * c);
    if (!meridian) return std::unexpected(meridian.error());
    return detail::turned_about_z(frame, u0, u1, *meridian);
}

std::optional<BBox> Cone::bbox_over(double u0, double u1, double v0, double v1) const {
    if (!detail::is_finite_window(u0, u1, v0, v1)) return std::nullopt;
    const double vs[] = {v0, v1};
    return detail::sampled_box_in_frame(*this, frame, detail::angle_samples(u0, u1), vs);
}

}  // namespace vorel::geometry::dim3
