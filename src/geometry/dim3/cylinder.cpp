#include "geometry/dim3/cylinder.h"

#include <cmath>
#include <vector>

#include "geometry/angle.h"
#include "geometry/dim3/detail/turned_surface.h"
#include "geometry/dim3/detail/window.h"
#include "geometry/dim3/rodrigues.h"
#include "geometry/rigid.h"

namespace vorel::geometry::dim3 {

Point3 Cylinder::point_at(double u, double v) const {
    return frame.origin + radius * rodrigues_rotate(frame.z_dir, u, frame.x_dir) + v * frame.z_dir;
}

SurfaceDerivatives Cylinder::point_and_derivative_at(double u, double v) const {
    const Vector3 w = cross(frame.z_dir, frame.x_dir);
    const double c = std::cos(u);
    const double s = std::sin(u);
    return {
        frame.origin + radius * (c * frame.x_dir + s * w) + v * frame.z_dir,
        radius * (-s * frame.x_dir + c * w),
        frame.z_dir,
    };
}

Vector3 Cylinder::normal_at(double u, double /*v*/) const {
    const Vector3 radial = point_at(u, 0.0) - frame.origin;
    return radial / radial.length();
}

SurfaceDomain Cylinder::domain() const { return {full_turn_range(), unbounded_range()}; }

Cylinder Cylinder::moved(const Rigid& motion) const { return {frame.moved(motion), radius}; }

Point2 Cylinder::param_at(const Point3& p) const {
    const Vector3 d = p - frame.origin;
    const double v = dot(d, frame.z_dir);
    const Vector3 w = d - v * frame.z_dir;
    // atan2(0, 0) is 0, so a point on the axis needs no special case.
    double u = std::atan2(dot(w, cross(frame.z_dir, frame.x_dir)), dot(w, frame.x_dir));
    if (u < 0.0) u += full_turn;
    return {u, v};
}

std::expected<nurbs::NurbsSurface, NurbsError> Cylinder::to_nurbs_over(double u0, double u1, double v0,
                                                                       double v1) const {
    const auto meridian = detail::straight_meridian(v0, radius, v0, v1, radius, v1);
    if (!meridian) return std::unexpected(meridian.error());
    // The base circle turns X about Z like point_at, towards Z x X.
    const Frame base = Frame::from_xz(frame.origin, frame.x_dir, frame.z_dir);
    return detail::turned_about_z(base, u0, u1, *meridian);
}

std::optional<BBox> Cylinder::bbox_over(double u0, double u1, double v0, double v1) const {
    if (!detail::is_finite_window(u0, u1, v0, v1)) return std::nullopt;
    // The points `point_at` gives at the sampled angles on both ends of the
    // height range, in the same order, with each angle's radial arm worked
    // out once for both.
    const auto us = detail::angle_samples(u0, u1);
    std::vector<Vector3> arms;
    arms.reserve(us.size());
    for (const double u : us) arms.push_back(radius * rodrigues_rotate(frame.z_dir, u, frame.x_dir));
    std::vector<Point3> points;
    points.reserve(2 * arms.size());
    for (const double v : {v0, v1}) {
        for (const Vector3& arm : arms) points.push_back(frame.origin + arm + v * frame.z_dir);
    }
    return BBox::fit_points_in_frame(points, frame);
}

}  // namespace vorel::geometry::dim3
