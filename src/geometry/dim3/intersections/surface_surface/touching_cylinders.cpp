#include "geometry/dim3/intersections/surface_surface/touching_cylinders.h"

#include <cmath>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include "geometry/dim3/intersections/analytic/cylinder_cylinder.h"
#include "geometry/dim3/intersections/surface_surface/fitting/fit_sampled_branch.h"
#include "geometry/dim3/surface.h"

namespace vorel::geometry::dim3::intersections::surface_surface {

namespace {

using Answer = std::expected<std::optional<SurfaceSurfaceIntersections>, IntersectionError>;

constexpr double pi = std::numbers::pi;

// Samples per arc of the first fit, and the largest count tried: each
// refit doubles the count.
constexpr int first_samples = 64;
constexpr int most_samples = 1024;
// The least samples of a half arc of an exact touch. Taken evenly by length,
// 64 are accepted by the fit, yet the volumes cut along the fitted section
// come out about 2e-8 of themselves off; 512 bring them within about 1e-12.
constexpr int least_touch_samples = 512;

// How far (as a share of the thinner radius) the axes' distance may miss
// the difference of the radii for the section to be sampled from the
// closed geometry: the two loops pass within about that gap of each other,
// and a marching step shrinks to it there.
constexpr double near_touch_share = 1e-2;

// The thinner cylinder's line at angle `theta` meets the wider wall where
// its height t solves alpha t^2 + 2 beta t + gamma = 0: the parts across
// the wider axis of the line's direction and of its point at height 0 give
// the coefficients.
struct LineHeights {
    const Cylinder& wide;
    const Cylinder& thin;

    struct Quadratic {
        double alpha;
        double beta;
        double gamma;

        // beta^2 - alpha gamma: below 0 where the line misses the wider wall.
        [[nodiscard]] double discriminant() const { return beta * beta - alpha * gamma; }
    };

    [[nodiscard]] Quadratic quadratic(double theta) const {
        const Vector3& zw = wide.frame.z_dir;
        const Vector3 start = thin.point_at(theta, 0.0) - wide.frame.origin;
        const Vector3 start_across = start - dot(start, zw) * zw;
        const Vector3 direction_across = thin.frame.z_dir - dot(thin.frame.z_dir, zw) * zw;
        return {dot(direction_across, direction_across), dot(start_across, direction_across),
                dot(start_across, start_across) - wide.radius * wide.radius};
    }

    [[nodiscard]] double discriminant(double theta) const { return quadratic(theta).discriminant(); }

    // The height on the root of sign `side`; 0 is taken for the root where
    // the line touches the wall (`touching`) and where rounding next to such
    // a line puts the discriminant below 0.
    [[nodiscard]] double at(double theta, double side, bool touching) const {
        const Quadratic q = quadratic(theta);
        const double root = touching ? 0.0 : std::sqrt(std::fmax(q.discriminant(), 0.0));
        return (-q.beta + side * root) / q.alpha;
    }
};

// The angle from the touching angle of a point of a half arc, as a function
// of the arc's parameter s in [0, 1] (0 at the touching angle's end, pi
// reached at 1). Near a touch the heights bend within an angle `scale` of
// the touching angle, so the angle there grows as a sinh (the loops pass
// each other) or a cosh (one loop turns back where a line touches the wider
// wall at `scale`) of s: points even in s are dense across the bend and
// spread out away from it, their steps in angle about proportional to the
// angle. An exact touch takes the angle evenly.
struct AngleMap {
    enum class Shape { Even, Sinh, Cosh };
    Shape shape = Shape::Even;
    double scale = 1.0;
    // The value of the shape's argument at s = 1.
    double reach = 1.0;

    static AngleMap even() { return {Shape::Even, pi, 1.0}; }
    // A scale that rounding has made 0 (or that reaches past pi) leaves the
    // angle even.
    static AngleMap passing(double scale) {
        if (!(scale > 0.0 && scale < pi)) return even();
        return {Shape::Sinh, scale, std::asinh(pi / scale)};
    }
    static AngleMap turning(double scale) {
        if (!(scale > 0.0 && scale < pi)) return even();
        return {Shape::Cosh, scale, std::acosh(pi / scale)};
    }

    [[nodiscard]] double angle(double s) const {
        switch (shape) {
            case Shape::Sinh: return s >= 1.0 ? pi : scale * std::sinh(reach * s);
            case Shape::Cosh: return s >= 1.0 ? pi : scale * std::cosh(reach * s);
            case Shape::Even: break;
        }
        return pi * s;
    }
    // The root at the arc's end at the touching angle is 0 unless the loops
    // pass each other there.
    [[nodiscard]] bool touches_at_start() const { return shape != Shape::Sinh; }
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

// One half arc on the root of sign `side`: from the touching angle half way
// round the thinner cylinder (`from_touch`) or from there back to it, the
// angle offset by `map`.
struct HalfArc {
    double touching;
    AngleMap map;
    double side;
    bool from_touch;

    // The point at s in [0, 1] of the arc's own direction.
    [[nodiscard]] TraceState at(const LineHeights& heights, bool wide_first, double s) const {
        const double along = from_touch ? s : 1.0 - s;
        const double offset = map.angle(along);
        const double theta = from_touch ? touching + offset : touching + 2.0 * pi - offset;
        const bool touches = along <= 0.0 && map.touches_at_start();
        return state_of(heights.wide, heights.thin, wide_first, theta, heights.at(theta, side, touches));
    }
};

// `count` steps along the half arc, picked from steps `spread` times finer
// in its parameter so that the steps are about even in length (near equal
// radii the heights run fast where the angle runs slowly, and points even
// in angle would crowd elsewhere); on the map of a near touch, even in the
// sum of the shares of length and of parameter: length alone would leave
// few points on the tight bend next to the touch.
std::vector<TraceState> arc_samples(const Cylinder& wide, const Cylinder& thin, bool wide_first, const HalfArc& arc,
                                    int count) {
    constexpr int spread = 16;
    const int fine = spread * count;
    const LineHeights heights{wide, thin};
    std::vector<TraceState> dense;
    dense.reserve(static_cast<std::size_t>(fine) + 1);
    for (int i = 0; i <= fine; ++i) dense.push_back(arc.at(heights, wide_first, static_cast<double>(i) / fine));
    std::vector<double> measure = fitting::length_shares(dense);
    const double parameter_share = arc.map.shape == AngleMap::Shape::Even ? 0.0 : 1.0;
    for (std::size_t i = 0; i < measure.size(); ++i) {
        measure[i] = (measure[i] + parameter_share * static_cast<double>(i) / fine) / (1.0 + parameter_share);
    }
    return fitting::evenly_picked(dense, measure, count);
}

// The half arc fitted on samples doubled in count until the fit is
// accepted (and, at an exact touch, made on at least
// `least_touch_samples`).
std::expected<SurfaceIntersectionBranch, IntersectionError> fitted_arc(const Cylinder& wide, const Cylinder& thin,
                                                                       bool wide_first, const HalfArc& arc,
                                                                       const IntersectionOptions& options) {
    const Surface first = wide_first ? Surface{wide} : Surface{thin};
    const Surface second = wide_first ? Surface{thin} : Surface{wide};
    const int least = arc.map.shape == AngleMap::Shape::Even ? least_touch_samples : first_samples;
    return fitting::fit_sampled_branch(
        first, second, [&](int count) { return arc_samples(wide, thin, wide_first, arc, count); },
        {first_samples, least, most_samples}, options);
}

// The thinner cylinder meets the wider one next to its touching angle
// `touching` about its own axis: the four half arcs, on both roots, with
// their angles offset by `map`.
Answer half_arcs(const Cylinder& wide, const Cylinder& thin, bool wide_first, double touching, const AngleMap& map,
                 const IntersectionOptions& options) {
    SurfaceSurfaceIntersections out;
    for (const double side : {1.0, -1.0}) {
        for (const bool from_touch : {true, false}) {
            auto arc = fitted_arc(wide, thin, wide_first, HalfArc{touching, map, side, from_touch}, options);
            if (!arc) return std::unexpected(std::move(arc.error()));
            if (!arc->accepted) push_reason(out.incomplete, IntersectionIncompleteReason::FitNotAccepted);
            out.intersections.emplace_back(std::move(*arc));
        }
    }
    return out;
}

// The angle map of a near touch, whose discriminant is `least` at the
// touching angle (above 0 where the thinner wall passes wholly inside the
// wider one, below where it pokes out).
AngleMap near_touch_map(const LineHeights& heights, double touching, double least) {
    if (least > 0.0) {
        // The discriminant grows as c2 x^2 from the touching angle: the
        // loops bend within sqrt(least / c2) of it.
        constexpr double step = 1e-3;
        const double c2 = (heights.discriminant(touching + step) - least) / (step * step);
        return AngleMap::passing(std::sqrt(least / c2));
    }
    // The angle where the line touches the wider wall, by halving: the
    // discriminant rises from below 0 at the touching angle to above it on
    // the line opposite.
    double inside = pi;
    double outside = 0.0;
    for (int i = 0; i < 64; ++i) {
        const double middle = 0.5 * (inside + outside);
        (heights.discriminant(touching + middle) > 0.0 ? inside : outside) = middle;
    }
    return AngleMap::turning(inside);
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
    const double gap = e - difference;
    if (!(difference > lin) || !(std::fabs(gap) <= near_touch_share * thin.radius) || !(e > lin)) return std::nullopt;
    // The thinner wall touches, or nearly touches, from inside on the side
    // away from the wider axis.
    const Vector3 away = apart / e;
    const double touching = std::atan2(dot(away, thin.frame.y_dir), dot(away, thin.frame.x_dir));
    if (std::fabs(gap) <= lin) return half_arcs(wide, thin, wide_first, touching, AngleMap::even(), options);
    const LineHeights heights{wide, thin};
    const double least = heights.discriminant(touching);
    return half_arcs(wide, thin, wide_first, touching, near_touch_map(heights, touching, least), options);
}

}  // namespace vorel::geometry::dim3::intersections::surface_surface
