#include "geometry/dim3/sphere.h"

#include <cmath>
#include <numbers>

#include "geometry/dim3/circle.h"
#include "geometry/dim3/detail/polar.h"
#include "geometry/dim3/detail/turned_surface.h"
#include "geometry/dim3/detail/window.h"
#include "geometry/rigid.h"
#include "geometry/tolerance.h"

namespace vorel::geometry::dim3 {

Point3 Sphere::point_at(double u, double v) const {
    return frame.origin + (radius * std::cos(v)) * detail::radial(frame, u) + (radius * std::sin(v)) * frame.z_dir;
}

SurfaceDerivatives Sphere::point_and_derivative_at(double u, double v) const {
    const Vector3 e = detail::radial(frame, u);
    const double c = std::cos(v);
    const double s = std::sin(v);
    return {
        frame.origin + (radius * c) * e + (radius * s) * frame.z_dir,
        (radius * c) * detail::radial_derivative(frame, u),
        radius * (c * frame.z_dir - s * e),
    };
}

Vector3 Sphere::normal_at(double u, double v) const {
    const Vector3 n = std::cos(v) * detail::radial(frame, u) + std::sin(v) * frame.z_dir;
    return n / n.length();
}

SurfaceDomain Sphere::domain() const {
    return {full_turn_range(), {{-std::numbers::pi / 2.0}, {std::numbers::pi / 2.0}}};
}

Sphere Sphere::moved(const Rigid& motion) const { return {frame.moved(motion), radius}; }

Point2 Sphere::param_at(const Point3& p) const {
    const Vector3 d = p - frame.origin;
    const double a = dot(d, frame.x_dir);
    const double b = dot(d, frame.y_dir);
    const double c = dot(d, frame.z_dir);
    const double rho = std::hypot(a, b);
    if (rho <= tolerance::length) {
        // Every longitude meets on the polar axis: u = 0 there.
        if (std::fabs(c) <= tolerance::length) return {0.0, 0.0};
        return {0.0, std::atan2(c, rho)};
    }
    return {detail::wrapped_angle(std::atan2(b, a)), std::atan2(c, rho)};
}

std::expected<nurbs::NurbsSurface, NurbsError> Sphere::to_nurbs_over(double u0, double u1, double v0, double v1) const {
    // The meridian in the half-plane of X (rho along x, height along z).
    const Circle meridian_circle{{Frame::from_xy({0.0, 0.0, 0.0}, Vector3{1.0, 0.0, 0.0}, Vector3{0.0, 0.0, 1.0})},
                                 radius};
    const auto meridian = meridian_circle.arc_nurbs(v0, v1);
    if (!meridian) return std::unexpected(meridian.error());
    return detail::turned_about_z(frame, u0, u1, *meridian);
}

std::optional<BBox> Sphere::bbox_over(double u0, double u1, double v0, double v1) const {
    if (!detail::is_finite_window(u0, u1, v0, v1)) return std::nullopt;
    // The coordinates r cos v cos u, r cos v sin u and r sin v are products
    // of one function of u and one of v, so their extremes over the window
    // lie at pairs of the extremes of each.
    return detail::sampled_box_in_frame(*this, frame, detail::angle_samples(u0, u1), detail::angle_samples(v0, v1));
}

}  // namespace vorel::geometry::dim3
