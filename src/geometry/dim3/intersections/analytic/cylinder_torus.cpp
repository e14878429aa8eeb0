#include "geometry/dim3/intersections/analytic/cylinder_torus.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/dim3/circle.h"
#include "geometry/dim3/intersections/analytic/hermite_curve.h"
#include "geometry/dim3/intersections/analytic/plane_torus.h"

namespace vorel::geometry::dim3::intersections::analytic {

namespace {

using Answer = std::expected<std::optional<AnalyticSurfaceIntersection>, IntersectionError>;

// Samples of the tube's centre circle: the distance to the axis turns at
// most twice per half turn for a circle against a line, so a few hundred
// samples separate its minima, each then settled by bisection.
constexpr int circle_samples = 720;
constexpr int bisection_steps = 60;

// The torus and the cylinder as surfaces, in the order the caller gave them.
struct InCallersOrder {
    Surface torus;
    Surface cylinder;
    bool torus_first;

    [[nodiscard]] const Surface& first() const { return torus_first ? torus : cylinder; }
    [[nodiscard]] const Surface& second() const { return torus_first ? cylinder : torus; }
};

// The tube's centre circle measured against the cylinder's axis.
struct CircleToAxis {
    const Cylinder& cylinder;
    const Torus& torus;

    [[nodiscard]] Point3 centre_at(double angle) const {
        const Frame& f = torus.frame;
        return f.origin + torus.major_radius * (std::cos(angle) * f.x_dir + std::sin(angle) * f.y_dir);
    }
    // The part of `p`'s offset from the axis square to it.
    [[nodiscard]] Vector3 across(const Point3& p) const {
        const Vector3 w = p - cylinder.frame.origin;
        return w - dot(w, cylinder.frame.z_dir) * cylinder.frame.z_dir;
    }
    [[nodiscard]] double distance_at(double angle) const { return across(centre_at(angle)).length(); }

    // Half the derivative of the squared distance along the angle.
    [[nodiscard]] double slope_at(double angle) const {
        const Frame& f = torus.frame;
        const Vector3 tangent = torus.major_radius * (std::cos(angle) * f.y_dir - std::sin(angle) * f.x_dir);
        return dot(across(centre_at(angle)), tangent);
    }

    // The angle within one sample step of `angle` where the distance is
    // least (`lowest`) or greatest, by bisection on the sign of its slope:
    // the slope crosses zero steeply where the distance itself is flat, so
    // the angle comes out to rounding.
    [[nodiscard]] double settled_extreme(double angle, bool lowest) const {
        const double step = 2.0 * std::numbers::pi / circle_samples;
        double lo = angle - step;
        double hi = angle + step;
        for (int k = 0; k < bisection_steps; ++k) {
            const double middle = 0.5 * (lo + hi);
            if ((slope_at(middle) < 0.0) == lowest) {
                lo = middle;
            } else {
                hi = middle;
            }
        }
        return 0.5 * (lo + hi);
    }
};

// The loop where a cylinder continuing the tube crosses the torus. On the
// frame at the torus's centre, x towards the point where the cylinder's axis
// touches the tube centre circle and y along the axis, the walls are (x -
// R)^2 + z^2 = r^2 and (rho - R)^2 + z^2 = r^2 with rho^2 = x^2 + y^2, so
// that rho = x (the meridian circle y = 0) or rho = 2R - x, x = R - y^2 /
// 4R. With s = sin t, c = cos t, the point (R - r s^2, 2 sqrt(R r) s, r c
// sqrt(1 + s^2)) satisfies both: (x - R)^2 + z^2 = r^2 (s^4 + c^2 + c^2
// s^2) = r^2, and rho = R + r s^2. It passes the circle's top at t = 0 and
// its bottom at t = pi, smooth all round.
struct CrossingLoop {
    Frame frame;
    double major = 0.0;
    double minor = 0.0;

    [[nodiscard]] Point3 point_at(double t) const {
        const double s = std::sin(t);
        const double c = std::cos(t);
        return frame.origin + (major - minor * s * s) * frame.x_dir + 2.0 * std::sqrt(major * minor) * s * frame.y_dir +
               minor * c * std::sqrt(1.0 + s * s) * frame.z_dir;
    }
};

// The frame at the torus's centre with x towards the point where the
// cylinder's axis touches the tube centre circle and z along the torus's
// axis, when the axis does so within the tolerances.
std::optional<Frame> touching_axis_frame(const Cylinder& cylinder, const Torus& torus,
                                         const IntersectionOptions& options) {
    const Vector3& axis = torus.frame.z_dir;
    const Vector3& along = cylinder.frame.z_dir;
    if (!(std::fabs(dot(along, axis)) <= options.angular_tolerance)) return std::nullopt;
    const Vector3 to_centre = torus.frame.origin - cylinder.frame.origin;
    const Vector3 offset = cylinder.frame.origin + dot(to_centre, along) * along - torus.frame.origin;
    const double height = dot(offset, axis);
    const Vector3 level = offset - height * axis;
    const double lin = options.linear_tolerance;
    if (!(std::fabs(height) <= lin) || !(std::fabs(level.length() - torus.major_radius) <= lin)) return std::nullopt;
    return Frame::from_xz(torus.frame.origin, level / level.length(), axis);
}

}  // namespace

Answer cylinder_torus(const Cylinder& cylinder, const Torus& torus, const IntersectionOptions& options) {
    if (!options.is_valid()) return std::unexpected(IntersectionError::InvalidOptions{});
    const double lin = options.linear_tolerance;
    if (!(torus.major_radius > torus.minor_radius + lin)) return std::nullopt;
    const CircleToAxis measure{cylinder, torus};
    std::vector<double> distances(circle_samples);
    for (int k = 0; k < circle_samples; ++k) {
        distances[static_cast<std::size_t>(k)] = measure.distance_at(2.0 * std::numbers::pi * k / circle_samples);
    }
    const double outside = cylinder.radius + torus.minor_radius;
    const double inside = cylinder.radius - torus.minor_radius;

    // The settled local extremes of the distance; the sampled ones may miss
    // the extremes by the square of a step, so every sampled dip and peak
    // is settled.
    std::vector<double> nearest;
    double least = std::ranges::min(distances);
    double most = std::ranges::max(distances);
    for (int k = 0; k < circle_samples; ++k) {
        const double here = distances[static_cast<std::size_t>(k)];
        const double before = distances[static_cast<std::size_t>((k + circle_samples - 1) % circle_samples)];
        const double after = distances[static_cast<std::size_t>((k + 1) % circle_samples)];
        const double angle = 2.0 * std::numbers::pi * k / circle_samples;
        if (here >= before && here >= after)
            most = std::fmax(most, measure.distance_at(measure.settled_extreme(angle, false)));
        if (here > before || here > after) continue;
        const double settled = measure.settled_extreme(angle, true);
        const double value = measure.distance_at(settled);
        least = std::fmin(least, value);
        if (std::fabs(value - outside) <= lin) nearest.push_back(settled);
    }
    if (most < inside - lin) return AnalyticSurfaceIntersection{AnalyticSurfaceIntersection::Empty{}};
    if (least > outside + lin) return AnalyticSurfaceIntersection{AnalyticSurfaceIntersection::Empty{}};
    if (least < outside - lin || nearest.empty()) return std::nullopt;
    // A flat stretch of minima (the axis square to the torus's plane through
    // a point of the circle's plane) gives dips next to each other: one
    // touching place when their centre points agree.
    const Point3 first = measure.centre_at(nearest.front());
    const bool one_place = std::ranges::all_of(nearest, [&](double angle) {
        return distance(measure.centre_at(angle), first) <= lin;
    });
    if (!one_place) return std::nullopt;
    const Vector3 towards_axis = -measure.across(first);
    const Point3 touch = first + (torus.minor_radius / towards_axis.length()) * towards_axis;
    return AnalyticSurfaceIntersection{AnalyticSurfaceIntersection::Point{touch}};
}

Answer coaxial_cylinder_torus(const Cylinder& cylinder, const Torus& torus, bool torus_first,
                              const IntersectionOptions& options) {
    if (!options.is_valid()) return std::unexpected(IntersectionError::InvalidOptions{});
    const double lin = options.linear_tolerance;
    const double major = torus.major_radius;
    const double minor = torus.minor_radius;
    if (!(major > minor + lin)) return std::nullopt;
    const Vector3& axis = torus.frame.z_dir;
    if (cross(cylinder.frame.z_dir, axis).length() > options.angular_tolerance) return std::nullopt;
    const Vector3 w = torus.frame.origin - cylinder.frame.origin;
    if ((w - dot(w, cylinder.frame.z_dir) * cylinder.frame.z_dir).length() > lin) return std::nullopt;
    const double apart = std::fabs(cylinder.radius - major);
    if (apart > minor + lin) return AnalyticSurfaceIntersection{AnalyticSurfaceIntersection::Empty{}};
    const InCallersOrder surfaces{Surface{torus}, Surface{cylinder}, torus_first};
    const Surface& first = surfaces.first();
    const Surface& second = surfaces.second();
    const auto at_height = [&](double height) {
        return CircleSpec{Frame::from_xz(torus.frame.origin + height * axis, torus.frame.x_dir, axis), cylinder.radius};
    };
    if (apart >= minor - lin) return circle_sections({at_height(0.0)}, true, first, second, options);
    const double height = std::sqrt(minor * minor - apart * apart);
    return circle_sections({at_height(height), at_height(-height)}, false, first, second, options);
}

Answer continuing_cylinder_torus(const Cylinder& cylinder, const Torus& torus, bool torus_first,
                                 const IntersectionOptions& options) {
    if (!options.is_valid()) return std::unexpected(IntersectionError::InvalidOptions{});
    const double lin = options.linear_tolerance;
    const double major = torus.major_radius;
    const double minor = torus.minor_radius;
    if (!(major > minor + lin) || !(std::fabs(cylinder.radius - minor) <= lin)) return std::nullopt;
    const auto frame = touching_axis_frame(cylinder, torus, options);
    if (!frame) return std::nullopt;
    const InCallersOrder surfaces{Surface{torus}, Surface{cylinder}, torus_first};
    const Surface& first = surfaces.first();
    const Surface& second = surfaces.second();
    constexpr double half_turn = std::numbers::pi;

    // The circle from its top (t = 0) over the outside to its bottom (t =
    // pi), where the loop meets it too.
    const Point3 touch = frame->origin + major * frame->x_dir;
    const Curve circle = Circle{Plane{Frame::from_xz(touch, frame->z_dir, frame->y_dir)}, minor};
    std::vector<AnalyticSection> all;
    for (const double start : {0.0, half_turn}) {
        auto arcs = sections_between(circle, first, second, options, start, start + half_turn);
        if (!arcs) return std::unexpected(std::move(arcs.error()));
        for (AnalyticSection& arc : *arcs) {
            arc.tangential = true;
            all.push_back(std::move(arc));
        }
    }
    const CrossingLoop loop{*frame, major, minor};
    for (const double start : {0.0, half_turn}) {
        auto curve = hermite_curve([&loop](double t) { return loop.point_at(t); }, start, start + half_turn, lin);
        if (!curve) return std::unexpected(IntersectionError::Nurbs{std::move(curve.error())});
        if (!*curve) return std::nullopt;
        auto arcs = sections_between(**curve, first, second, options, start, start + half_turn);
        if (!arcs) return std::unexpected(std::move(arcs.error()));
        for (AnalyticSection& arc : *arcs) all.push_back(std::move(arc));
    }
    return AnalyticSurfaceIntersection{AnalyticSurfaceIntersection::Sections{std::move(all)}};
}

}  // namespace vorel::geometry::dim3::intersections::analytic
