#include "geometry/dim3/intersections/surface_surface/circle_recognition.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/dim3/frame.h"
#include "geometry/dim3/intersections/surface_surface/detail/algebraic_circle_fit.h"
#include "geometry/dim3/intersections/surface_surface/detail/turning_sum.h"
#include "geometry/dim3/intersections/surface_surface/turn_angles.h"
#include "support/float_order.h"
#include "support/symmetric_eigen3.h"

namespace vorel::geometry::dim3::intersections::surface_surface {

namespace {

constexpr double pi = std::numbers::pi;
constexpr double full_turn = 2.0 * pi;

Point3 mean_of(std::span<const Point3> points) {
    double x = 0.0, y = 0.0, z = 0.0;
    for (const Point3& p : points) {
        x += p.x;
        y += p.y;
        z += p.z;
    }
    const auto n = static_cast<double>(points.size());
    return {x / n, y / n, z / n};
}

// The unit normal of the plane that fits the points best: the principal axis
// of least spread of their scatter about `centroid`. Absent when the
// decomposition fails (non-finite points) or the axis is no longer than
// `tolerance`.
std::optional<Vector3> fitted_normal(std::span<const Point3> points, const Point3& centroid, double tolerance) {
    std::array<std::array<double, 3>, 3> scatter{};
    for (const Point3& p : points) {
        const Vector3 d = p - centroid;
        const std::array<double, 3> c{d.x, d.y, d.z};
        for (std::size_t i = 0; i < 3; ++i) {
            for (std::size_t j = 0; j < 3; ++j) scatter[i][j] += c[i] * c[j];
        }
    }
    const auto eigen = support::symmetric_eigen3(scatter);
    if (!eigen) return std::nullopt;
    // The eigenvalues come in increasing total order, so the first is the
    // smallest and the first of equal ones.
    const auto& m = eigen->vectors[0];
    const Vector3 axis{m[0], m[1], m[2]};
    const double length = axis.length();
    if (!(length > tolerance)) return std::nullopt;
    return axis / length;
}

// Angle of `d` in the plane of the unit axes x and y.
double angle_in(const Vector3& d, const Vector3& x, const Vector3& y) { return std::atan2(dot(d, y), dot(d, x)); }

// The angles of the points about `center` from x towards y, unwrapped along
// the trace so that consecutive angles differ by at most half a turn, and
// shifted to start at 0. The shift of earlier unwrapping carries over, so
// each step corrects by at most one turn.
std::vector<double> unwrapped_angles(std::span<const Point3> points, const Point3& center, const Vector3& x,
                                     const Vector3& y) {
    std::vector<double> angles;
    angles.reserve(points.size());
    double shift = 0.0;
    for (const Point3& p : points) {
        double theta = angle_in(p - center, x, y) + shift;
        if (!angles.empty()) {
            const double previous = angles.back();
            while (previous > theta + pi) {
                theta += full_turn;
                shift += full_turn;
            }
            while (theta - pi > previous) {
                theta -= full_turn;
                shift -= full_turn;
            }
        }
        angles.push_back(theta);
    }
    const double first = angles.front();
    for (double& theta : angles) theta -= first;
    return angles;
}

}  // namespace

bool curve_3_matches_samples(const Curve& curve, std::span<const Point3> points, std::span<const double> parameters,
                             double tolerance) {
    const std::size_t count = std::min(points.size(), parameters.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (!(distance(curve.point_at(parameters[i]), points[i]) <= tolerance)) return false;
    }
    return true;
}

std::optional<AnalyticalCurve3> recognize_circle_3d(std::span<const Point3> points, bool closed, double tolerance) {
    const std::size_t n = points.size();
    if (n < 4 || !closed) return std::nullopt;

    const Point3 centroid = mean_of(points);
    const auto fitted = fitted_normal(points, centroid, tolerance);
    if (!fitted) return std::nullopt;
    Vector3 normal = *fitted;

    const Vector3 world_z{0.0, 0.0, 1.0};
    const Vector3 helper = cross(normal, world_z).length() > 0.1 ? world_z : Vector3{0.0, 1.0, 0.0};
    const Vector3 e1 = cross(normal, helper).normalized();
    const Vector3 e2 = cross(normal, e1).normalized();

    std::vector<Point2> in_plane;
    in_plane.reserve(n);
    for (const Point3& p : points) in_plane.push_back({dot(p - centroid, e1), dot(p - centroid, e2)});
    const auto fit = detail::algebraic_circle_center(in_plane);
    if (!fit) return std::nullopt;
    const Point3 center = centroid + fit->x * e1 + fit->y * e2;

    double radius_sum = 0.0;
    for (const Point3& p : points) radius_sum += distance(p, center);
    const double radius = radius_sum / static_cast<double>(n);
    if (!std::isfinite(radius) || !(radius > tolerance)) return std::nullopt;
    for (const Point3& p : points) {
        const Vector3 d = p - center;
        if (!(std::fabs(dot(d, normal)) <= tolerance)) return std::nullopt;
        if (!(std::fabs(d.length() - radius) <= tolerance)) return std::nullopt;
    }

    const Vector3 start = points[0] - center;
    if (!(start.length() > tolerance)) return std::nullopt;

    // Orient the normal so that the trace runs counter-clockwise about it.
    if (detail::turning_sum(points, center, normal) < 0.0) normal = -normal;

    // The first radius vector is perpendicular to the normal only within the
    // in-plane tolerance; the frame needs it within 1e-9 after normalising,
    // so its component along the normal is removed first. The angles and the
    // final check below still measure against the points themselves.
    const Vector3 x_axis = start - dot(start, normal) * normal;
    const auto frame = Frame::try_from_xz(center, x_axis, normal);
    if (!frame) return std::nullopt;

    const std::vector<double> angles = unwrapped_angles(points, center, frame->x_dir, frame->y_dir);
    if (!(std::fabs(angles.back() - full_turn) * radius <= 10.0 * tolerance)) return std::nullopt;

    const double slack = tolerance / radius;
    std::vector<double> parameters;
    parameters.reserve(n);
    for (const double theta : angles) {
        const double t = support::clamp_keep_nan(theta / full_turn, 0.0, 1.0);
        if (!(t >= -slack && t <= 1.0 + slack)) return std::nullopt;
        if (!parameters.empty() && !(t + slack >= parameters.back())) return std::nullopt;
        parameters.push_back(t);
    }

    Curve circle = Circle{Plane{*frame}, radius};
    const std::vector<double> angles_on_circle = turn_angles(parameters);
    if (!curve_3_matches_samples(circle, points, angles_on_circle, tolerance)) return std::nullopt;

    return AnalyticalCurve3{std::move(circle), std::move(parameters), Interval{{0.0}, {full_turn}}};
}

}  // namespace vorel::geometry::dim3::intersections::surface_surface
