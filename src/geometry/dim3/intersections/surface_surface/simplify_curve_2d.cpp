/*
 * Tests the samples of a fitted pcurve against a line and then a circle, and falls back on the
 * pcurve itself. Both tests compare positions at matching parameters, not shape alone, so a
 * replacement also keeps the pace of the samples. Each candidate is built from the samples,
 * checked against all of them and dropped at the first miss.
 */
#include "geometry/dim3/intersections/surface_surface/simplify_curve_2d.h"

#include <cmath>
#include <numbers>
#include <optional>

#include "geometry/dim3/intersections/surface_surface/detail/algebraic_circle_fit.h"
#include "geometry/tolerance.h"

namespace vorel::geometry::dim3::intersections::surface_surface {

namespace {

constexpr double full_turn = 2.0 * std::numbers::pi;

dim2::TrimmedCurve2 over(dim2::Curve2 curve, double start, double end) {
    return {std::move(curve), Interval{{start}, {end}}};
}

std::optional<dim2::TrimmedCurve2> as_line(std::span<const Point2> uvs, std::span<const double> parameters,
                                           double tolerance) {
    const Vector2 chord = uvs.back() - uvs.front();
    const double length = chord.length();
    // A closed pcurve has no chord to follow.
    if (!(length > tolerance)) return std::nullopt;
    dim2::Line2 line{uvs.front(), {1.0, 0.0}, 0.0};
    // With a `tolerance` below tolerance::length, a chord between the two is not divided by, and
    // the line keeps its zero length.
    if (length > tolerance::length) line = {uvs.front(), chord / length, length};
    for (std::size_t i = 0; i < uvs.size(); ++i) {
        // Negated so that a NaN distance rejects the line too.
        if (!(distance(line.point_at(parameters[i]), uvs[i]) <= tolerance)) return std::nullopt;
    }
    return over(line, 0.0, 1.0);
}

// Whether every sample lies within tolerance of the circle at the turn
// fraction of its parameter, taken with `sense` (+1 or -1).
bool follows_circle(const dim2::Circle2& circle, std::span<const Point2> uvs, std::span<const double> parameters,
                    double sense, double tolerance) {
    for (std::size_t i = 0; i < uvs.size(); ++i) {
        if (!(distance(circle.point_at(sense * full_turn * parameters[i]), uvs[i]) <= tolerance)) return false;
    }
    return true;
}

std::optional<dim2::TrimmedCurve2> as_circle(std::span<const Point2> uvs, std::span<const double> parameters,
                                             double tolerance) {
    if (uvs.size() < 4) return std::nullopt;
    // Looser than the closing test of `as_line`: ends 5 tolerances apart are tried as a line
    // first, then as a circle.
    if (!(distance(uvs.front(), uvs.back()) <= 10.0 * tolerance)) return std::nullopt;
    const auto center = detail::algebraic_circle_center(uvs);
    if (!center) return std::nullopt;

    double radius_sum = 0.0;
    for (const Point2& q : uvs) radius_sum += distance(q, *center);
    const double radius = radius_sum / static_cast<double>(uvs.size());
    if (!std::isfinite(radius) || !(radius > tolerance)) return std::nullopt;
    for (const Point2& q : uvs) {
        // Checks the shape alone; the pace and sense along the circle are left to
        // `follows_circle`.
        if (!(std::fabs(distance(q, *center) - radius) <= tolerance)) return std::nullopt;
    }

    const Vector2 start = uvs.front() - *center;
    // The length is not zero: the first sample lies within tolerance of a radius larger than
    // tolerance.
    const Vector2 x = start / start.length();
    // Angle 0 falls on the first sample, and the second axis is the first turned a quarter
    // counterclockwise: (0, 1) gives (-1, 0).
    const dim2::Circle2 circle{*center, x, {-x.y, x.x}, radius};
    if (follows_circle(circle, uvs, parameters, 1.0, tolerance)) return over(circle, 0.0, full_turn);
    // The circle stays the same and only the range turns negative: the sample at parameter 0.25 is
    // now compared at -pi/2 instead of pi/2.
    if (follows_circle(circle, uvs, parameters, -1.0, tolerance)) return over(circle, 0.0, -full_turn);
    return std::nullopt;
}

}  // namespace

dim2::TrimmedCurve2 simplify_curve_2d(dim2::NurbsCurve2 pcurve, std::span<const Point2> uvs,
                                      std::span<const double> parameters, double tolerance) {
    if (!uvs.empty() && uvs.size() == parameters.size()) {
        if (auto line = as_line(uvs, parameters, tolerance)) return std::move(*line);
        if (auto circle = as_circle(uvs, parameters, tolerance)) return std::move(*circle);
    }
    // The domain is read before `pcurve` is moved from.
    const auto [start, end] = pcurve.domain();
    return over(std::move(pcurve), start, end);
}

}  // namespace vorel::geometry::dim3::intersections::surface_surface
