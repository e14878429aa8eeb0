#include "geometry/dim3/intersections/surface_surface/touching_cylinders.h"

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "geometry/dim3/intersections/analytic/cylinder_cylinder.h"
#include "geometry/dim3/intersections/surface_surface/fitting/fit_branch.h"
#include "geometry/dim3/surface.h"

namespace vorel::geometry::dim3::intersections::surface_surface {

namespace {

using Answer = std::expected<std::optional<SurfaceSurfaceIntersections>, IntersectionError>;

constexpr double two_pi = 2.0 * std::numbers::pi;

// Samples per arc of the first fit, and the largest count tried: each
// refit doubles the count.
constexpr int first_samples = 64;
constexpr int most_samples = 1024;

// The thinner cylinder's line at angle `theta` meets the wider wall where
// its height t solves alpha t^2 + 2 beta t + gamma = 0: the parts across
// the wider axis of the line's direction and of its point at height 0 give
// the coefficients. Inside the wider cylinder every line meets it, so the
// discriminant is never below 0 but for rounding next to the touching
// angle, where it is taken as 0.
struct LineHeights {
    const Cylinder& wide;
    const Cylinder& thin;

    [[nodiscard]] double at(double theta, double side, bool touching) const {
        const Vector3& zw = wide.frame.z_dir;
        const Vector3 start = thin.point_at(theta, 0.0) - wide.frame.origin;
        const Vector3 start_across = start - dot(start, zw) * zw;
        const Vector3 direction_across = thin.frame.z_dir - dot(thin.frame.z_dir, zw) * zw;
        const double alpha = dot(direction_across, direction_across);
        const double beta = dot(start_across, direction_across);
        const double gamma = dot(start_across, start_across) - wide.radius * wide.radius;
        const double root = touching ? 0.0 : std::sqrt(std::fmax(beta * beta - alpha * gamma, 0.0));
        return (-beta + side * root) / alpha;
    }
};

// The trace state of the thinner wall's point (theta, t) with its foot on
// the wider wall, parameters in the caller's order.
TraceState state_of(const Cylinder& wide, const Cylinder& thin, bool wide_first, double theta, double t) {
    const Point3 on_thin = thin.point_at(theta, t);
    const Point2 uv_wide = wide.param_at(on_thin);
    const Point3 on_wide = wide.point_at(uv_wide.x, uv_wide.y);
    const Point3 middle = midpoint(on_thin, on_wide);
    const double gap = distance(on_thin, on_wide);
    if (wide_first) return {uv_wide.x, uv_wide.y, theta, t, middle, gap};
    return {theta, t, uv_wide.x, uv_wide.y, middle, gap};
}

// Half an arc on the root of sign `side`, from the touching angle half way
// round the thinner cylinder (`from_touch`) or from there back to it:
// `count` steps about even in length, picked from steps of the angle
// `spread` times finer (near equal radii the heights run fast where the
// angle runs slowly, and points even in angle would crowd elsewhere).
std::vector<TraceState> arc_samples(const Cylinder& wide, const Cylinder& thin, bool wide_first, double touching,
                                    double side, bool from_touch, int count) {
    constexpr int spread = 16;
    const int fine = spread * count;
    const LineHeights heights{wide, thin};
    const double start = from_touch ? touching : touching + 0.5 * two_pi;
    std::vector<TraceState> dense;
    std::vector<double> length{0.0};
    dense.reserve(static_cast<std::size_t>(fine) + 1);
    for (int i = 0; i <= fine; ++i) {
        const bool at_touch = from_touch ? i == 0 : i == fine;
        const double theta = start + 0.5 * two_pi * static_cast<double>(i) / fine;
        dense.push_back(state_of(wide, thin, wide_first, theta, heights.at(theta, side, at_touch)));
        if (i > 0) length.push_back(length.back() + distance(dense[i].point, dense[i - 1].point));
    }
    std::vector<TraceState> points{dense.front()};
    std::size_t next = 1;
    for (int k = 1; k < count; ++k) {
        const double wanted = length.back() * static_cast<double>(k) / count;
        while (next + 1 < dense.size() && length[next] < wanted) ++next;
        if (next + 1 < dense.size()) points.push_back(dense[next++]);
    }
    points.push_back(dense.back());
    return points;
}

// The half arc fitted on samples doubled in count until the fit is
// accepted.
std::expected<SurfaceIntersectionBranch, IntersectionError> fitted_arc(const Cylinder& wide, const Cylinder& thin,
                                                                       bool wide_first, double touching, double side,
                                                                       bool from_touch,
                                                                       const IntersectionOptions& options) {
    const Surface first = wide_first ? Surface{wide} : Surface{thin};
    const Surface second = wide_first ? Surface{thin} : Surface{wide};
    for (int count = first_samples;; count *= 2) {
        auto branch = fitting::fit_branch(first, second,
                                          arc_samples(wide, thin, wide_first, touching, side, from_touch, count), false,
                                          options);
        if (!branch) return std::unexpected(IntersectionError::Nurbs{std::move(branch.error())});
        if (branch->accepted || count >= most_samples) return std::move(*branch);
    }
}

// The thinner cylinder touches the wider one from inside at angle
// `touching` about its own axis: the halves of both loops.
Answer inner_touch(const Cylinder& wide, const Cylinder& thin, bool wide_first, double touching,
                   const IntersectionOptions& options) {
    SurfaceSurfaceIntersections out;
    for (const double side : {1.0, -1.0}) {
        for (const bool from_touch : {true, false}) {
            auto arc = fitted_arc(wide, thin, wide_first, touching, side, from_touch, options);
            if (!arc) return std::unexpected(std::move(arc.error()));
            if (!arc->accepted) push_reason(out.incomplete, IntersectionIncompleteReason::FitNotAccepted);
            out.intersections.emplace_back(std::move(*arc));
        }
    }
    return out;
}

SurfaceSurfaceIntersections touching_point(const Cylinder& wide, const Cylinder& thin, bool wide_first,
                                           const Point3& point) {
    const Point2 uv_wide = wide.param_at(point);
    const Point2 uv_thin = thin.param_at(point);
    SurfaceSurfaceIntersections out;
    out.intersections.emplace_back(
        SurfaceSurfacePoint{point, wide_first ? uv_wide : uv_thin, wide_first ? uv_thin : uv_wide, 0.0, true});
    return out;
}

}  // namespace

std::expected<std::optional<SurfaceSurfaceIntersections>, IntersectionError> touching_cylinders(
    const Cylinder& a, const Cylinder& b, const IntersectionOptions& options) {
    if (!options.is_valid()) return std::unexpected(IntersectionError::InvalidOptions{});
    if (!(cross(a.frame.z_dir, b.frame.z_dir).length() > options.angular_tolerance)) return std::nullopt;
    const double lin = options.linear_tolerance;
    const bool wide_first = a.radius >= b.radius;
    const Cylinder& wide = wide_first ? a : b;
    const Cylinder& thin = wide_first ? b : a;
    const auto axes = analytic::nearest_axis_points(wide, thin);
    const Vector3 apart = axes.on_b - axes.on_a;
    const double e = apart.length();
    if (std::fabs(e - (wide.radius + thin.radius)) <= lin) {
        return touching_point(wide, thin, wide_first, axes.on_a + (wide.radius / e) * apart);
    }
    const double difference = wide.radius - thin.radius;
    if (!(difference > lin) || !(std::fabs(e - difference) <= lin)) return std::nullopt;
    // The thinner wall touches from inside on the side away from the wider
    // axis.
    const Vector3 away = apart / e;
    const double touching = std::atan2(dot(away, thin.frame.y_dir), dot(away, thin.frame.x_dir));
    return inner_touch(wide, thin, wide_first, touching, options);
}

}  // namespace vorel::geometry::dim3::intersections::surface_surface
