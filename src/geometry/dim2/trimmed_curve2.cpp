/*
 * Evaluates, samples, tests and converts a parameter-plane curve restricted to an interval of its
 * native parameter. Work that depends on the kind of curve visits the variant, since lines, conics
 * and NURBS curves differ in parameter and foot point. Adaptive sampling has two stages:
 * adaptive_segments picks a count from the tolerance, then adaptive_samples spends it evenly in s.
 * The interval may run backwards, so code that needs a range or a magnitude orders the ends or
 * takes an absolute value.
 */
#include "geometry/dim2/trimmed_curve2.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "geometry/angle.h"
#include "geometry/tolerance.h"
#include "support/float_order.h"

namespace vorel::geometry::dim2 {

namespace {

// The smallest arc angle a conic is sampled with, so that a tolerance of
// zero still gives a finite count.
constexpr double min_sample_angle = 1e-6;

// Segments of a conic pcurve: arcs whose chords deviate from the arc by
// `tolerance`, over the interval's angle.
std::size_t conic_segments(double radius, double angle, double tolerance) {
    // A chord over the angle alpha leaves its arc by radius (1 - cos(alpha / 2)); this solves for
    // alpha. Dividing by at least the tolerance keeps the ratio at 1 or below for a positive
    // tolerance, so alpha never exceeds half a turn. Radius 10 and tolerance 0.1 give x = 0.99,
    // alpha = 0.283 and 23 segments for a full turn.
    const double x = support::clamp_keep_nan(1.0 - tolerance / support::max_ignoring_nan(radius, tolerance), -1.0, 1.0);
    const double alpha = 2.0 * std::acos(x);
    const double n = std::ceil(std::fabs(angle) / support::max_ignoring_nan(alpha, min_sample_angle));
    return std::max<std::size_t>(1, support::saturating_cast<std::size_t>(n));
}

// Segments of a NURBS pcurve: those of the chord-flatness refinement of its
// normalised NURBS form, one if it does not convert.
std::size_t nurbs_segments(const TrimmedCurve2& pcurve, std::size_t depth, double tolerance) {
    const auto nurbs = pcurve.to_nurbs();
    if (!nurbs) return 1;
    const auto [lo, hi] = nurbs->domain();
    std::vector<CurveSample2> samples{{lo, nurbs->point_at(lo)}};
    adaptive_sample(*nurbs, depth, samples, lo, hi, tolerance);
    // The list holds points, one more than the segments between them. Fewer than three points
    // count as one segment, so the result is never 0.
    return samples.size() < 3 ? 1 : samples.size() - 1;
}

}  // namespace

TrimmedCurve2 TrimmedCurve2::whole(Curve2 curve) {
    // The domain must be read before the curve is moved into the result.
    const auto [start, end] = curve.domain();
    return {std::move(curve), {{start}, {end}}};
}

double TrimmedCurve2::native_parameter_at(const Point2& p) const {
    return std::visit(
        [&](const auto& kind) {
            using Kind = std::remove_cvref_t<decltype(kind)>;
            if constexpr (std::is_same_v<Kind, NurbsCurve2>) {
                return closest_sample_parameter(kind, p);
            } else if constexpr (std::is_same_v<Kind, Line2>) {
                return kind.parameter_at(p);
            } else {
                // Measuring from the middle handles intervals that cross the angle's seam: over
                // [3pi/2, 5pi/2] the middle is 2pi, so a raw angle of 0.1 becomes 2pi + 0.1 and
                // falls inside.
                const double middle = native_at(0.5);
                return angle_near(kind.parameter_at(p), middle);
            }
        },
        curve.value);
}

bool TrimmedCurve2::contains(const Point2& p, double tolerance) const {
    // A NURBS curve's foot parameter, kept for the interval test below.
    std::optional<double> nurbs_foot;
    // The early rejection comes before the foot search, whose result then serves both the distance
    // test and the interval test.
    if (const auto* nurbs = std::get_if<NurbsCurve2>(&curve.value)) {
        if (lies_clear_of(*nurbs, p, tolerance)) return false;
        nurbs_foot = closest_sample_parameter(*nurbs, p);
    }
    const Point2 foot = std::visit(
        [&](const auto& kind) {
            if constexpr (std::is_same_v<std::remove_cvref_t<decltype(kind)>, NurbsCurve2>) {
                return kind.point_at(*nurbs_foot);
            } else {
                return kind.project(p);
            }
        },
        curve.value);
    // Written as a negated comparison so that a NaN distance or tolerance is rejected too.
    if (!(tolerance >= distance(foot, p))) return false;

    const double start = interval.start.value;
    const double end = interval.end.value;
    // fmin and fmax ignore a single NaN, so without this check an interval of NaN and 2 would act
    // as the point 2.
    if (std::isnan(start) || std::isnan(end)) return false;
    const double t = nurbs_foot ? *nurbs_foot : native_parameter_at(p);
    const double speed = curve.derivative_at(native_at(0.5)).length();
    // Turns a distance into parameter units: on a circle of radius 10 a tolerance of 0.01 widens
    // the interval by 0.001 radians. A speed near zero or NaN falls back to the plain tolerance,
    // which avoids a huge or NaN widening.
    const double widening = speed > tolerance::length ? tolerance / speed : tolerance;
    return std::fmin(start, end) - widening <= t && t <= std::fmax(start, end) + widening;
}

std::vector<Point2> TrimmedCurve2::sample(std::size_t n) const {
    const std::size_t count = std::max<std::size_t>(n, 1);
    std::vector<Point2> points;
    points.reserve(count + 1);
    for (std::size_t i = 0; i < count; ++i) {
        points.push_back(point_at(static_cast<double>(i) / static_cast<double>(count)));
    }
    points.push_back(point_at(1.0));
    return points;
}

std::size_t TrimmedCurve2::adaptive_segments(std::size_t max_depth, double tolerance) const {
    // The cap also keeps the shift by depth at the end of this method within the width of its
    // type.
    const std::size_t depth = std::min(max_depth, max_sample_depth);
    const double angle = interval.end.value - interval.start.value;
    const std::size_t n = std::visit(
        [&](const auto& kind) -> std::size_t {
            using Kind = std::remove_cvref_t<decltype(kind)>;
            if constexpr (std::is_same_v<Kind, Line2>) {
                return 1;
            } else if constexpr (std::is_same_v<Kind, Circle2>) {
                return conic_segments(std::fabs(kind.radius), angle, tolerance);
            } else if constexpr (std::is_same_v<Kind, Ellipse2>) {
                // An ellipse is a circle of the larger radius squeezed along one axis, which
                // cannot lengthen a deviation, so the count for that circle is enough.
                const double radius = support::max_ignoring_nan(std::fabs(kind.major_radius),
                                                                std::fabs(kind.minor_radius));
                return conic_segments(radius, angle, tolerance);
            } else {
                return nurbs_segments(*this, depth, tolerance);
            }
        },
        curve.value);
    // The depth limit wins over the tolerance: 23 wanted segments at depth 3 become 8, and the
    // chords may then deviate by more than asked.
    return curve.is<Line2>() ? n : std::min(n, std::size_t{1} << depth);
}

std::vector<CurveSample2> TrimmedCurve2::adaptive_samples(std::size_t max_depth, double tolerance) const {
    const std::size_t n = adaptive_segments(max_depth, tolerance);
    std::vector<CurveSample2> samples;
    samples.reserve(n + 1);
    for (std::size_t j = 0; j < n; ++j) {
        // The count is at least 1 for each kind of curve, so the division is defined. For NURBS
        // curves only the count of the refinement is used, not its parameters.
        const double s = static_cast<double>(j) / static_cast<double>(n);
        samples.push_back({s, point_at(s)});
    }
    samples.push_back({1.0, point_at(1.0)});
    return samples;
}

std::expected<TrimmedCurve2, NurbsError> TrimmedCurve2::translated(double du, double dv) const {
    const Vector2 offset{du, dv};
    auto moved = std::visit(
        [&offset](const auto& kind) -> std::expected<Curve2, NurbsError> {
            using Kind = std::remove_cvref_t<decltype(kind)>;
            if constexpr (std::is_same_v<Kind, NurbsCurve2>) {
                std::vector<HPoint2> points;
                points.reserve(kind.control_points().size());
                for (const HPoint2& h : kind.control_points()) {
                    // The offset applies to the cartesian point, with the weight put back
                    // afterwards; added to weighted coordinates it would move the point by offset
                    // / w.
                    points.push_back(HPoint2::from_cartesian(h.cartesian() + offset, h.w));
                }
                auto polygon = ControlPolygon2::from_homogeneous(std::move(points));
                if (!polygon) return std::unexpected(polygon.error());
                const auto parameters = kind.interpolation_parameters();
                auto result = NurbsCurve2::create(kind.degree(), std::move(*polygon), kind.knots(),
                                                  {parameters.begin(), parameters.end()});
                if (!result) return std::unexpected(result.error());
                return Curve2(std::move(*result));
            } else if constexpr (std::is_same_v<Kind, Line2>) {
                Kind shifted = kind;
                shifted.origin = kind.origin + offset;
                return Curve2(shifted);
            } else {
                Kind shifted = kind;
                shifted.center = kind.center + offset;
                return Curve2(shifted);
            }
        },
        curve.value);
    if (!moved) return std::unexpected(moved.error());
    // The interval stays valid because the shift leaves knots, line direction and conic axes
    // alone, so each native parameter still names the same, moved point.
    return TrimmedCurve2{std::move(*moved), interval};
}

std::expected<NurbsCurve2, NurbsError> TrimmedCurve2::to_nurbs() const {
    return curve.trimmed_native(interval.start.value, interval.end.value);
}

}  // namespace vorel::geometry::dim2
