/*
 * Measures the piece of a curve over an interval and tests whether a point lies on that piece.
 * Lines, circles and helices have constant speed, so their length is the parameter span times that
 * speed; ellipses and NURBS curves are integrated. The membership test checks the distance to the
 * curve first and the parameter second.
 */
#include "geometry/dim3/trimmed_curve.h"

#include <cmath>
#include <limits>
#include <vector>

#include "geometry/angle.h"
#include "geometry/tolerance.h"
#include "support/float_order.h"

namespace vorel::geometry::dim3 {

namespace {

// Subintervals of the composite Simpson rule for ellipse arcs.
constexpr int ellipse_subintervals = 256;

// Composite Simpson rule on the speed sqrt((a sin t)^2 + (b cos t)^2).
double ellipse_length(const Ellipse& ellipse, double start, double end) {
    const double a = ellipse.major_radius;
    const double b = ellipse.minor_radius;
    auto speed = [a, b](double t) {
        const double x = a * std::sin(t);
        const double y = b * std::cos(t);
        return std::sqrt(x * x + y * y);
    };
    // Starting from the smaller end with a positive step gives a reversed interval the same
    // length.
    const double t0 = support::min_ignoring_nan(start, end);
    const double h = std::fabs(end - start) / ellipse_subintervals;
    double sum = speed(t0) + speed(t0 + ellipse_subintervals * h);
    // Simpson's weights run 1, 4, 2, ..., 4, 1, which needs an even number of subintervals.
    for (int i = 1; i < ellipse_subintervals; ++i) sum += (i % 2 == 1 ? 4.0 : 2.0) * speed(t0 + i * h);
    return h / 3.0 * sum;
}

// The sum of the span lengths between the distinct knots inside the
// interval, clamped into the knot domain. A NaN end has no length (the clamp
// would quietly move it onto the domain start).
double nurbs_length(const nurbs::NurbsCurve& curve, double start, double end) {
    const auto [lo, hi] = curve.domain();
    if (!(lo <= hi) || std::isnan(start) || std::isnan(end)) return std::numeric_limits<double>::quiet_NaN();
    const double a = std::fmin(hi, std::fmax(lo, start));
    const double b = std::fmin(hi, std::fmax(lo, end));
    const double s = std::fmin(a, b);
    const double e = std::fmax(a, b);
    if (std::fabs(e - s) <= 0x1p-52) return 0.0;

    // Integration is split at knots because the curve may lose smoothness there. Knots 0, 0, 1, 1,
    // 2, 2 over [0.5, 2] give the breaks 0.5, 1, 2.
    std::vector<double> breaks{s};
    for (double knot : curve.knots()) {
        if (s < knot && knot < e && knot != breaks.back()) breaks.push_back(knot);
    }
    breaks.push_back(e);
    double length = 0.0;
    for (std::size_t i = 0; i + 1 < breaks.size(); ++i) {
        if (breaks[i] < breaks[i + 1]) length += curve.integrate_length_span(breaks[i], breaks[i + 1]);
    }
    return length;
}

}  // namespace

double TrimmedCurve::length() const {
    const double a = interval.start.value;
    const double b = interval.end.value;
    if (const auto* line = curve.get_if<Line>()) return std::fabs((b - a) * line->scale);
    if (const auto* circle = curve.get_if<Circle>()) return std::fabs(b - a) * circle->radius;
    if (const auto* helix = curve.get_if<Helix>()) {
        // Height gained per radian; a rise of 4 with radius 3 gives a speed of 5.
        const double rise = helix->pitch / full_turn;
        return std::fabs(b - a) * std::sqrt(rise * rise + helix->radius * helix->radius);
    }
    if (const auto* ellipse = curve.get_if<Ellipse>()) return ellipse_length(*ellipse, a, b);
    // The pointer is dereferenced unchecked, so any other kind of curve must have returned above.
    return nurbs_length(*curve.get_if<nurbs::NurbsCurve>(), a, b);
}

bool TrimmedCurve::contains(const Point3& p, double tolerance) const {
    double t = curve.parameter_at(p);
    const Point3 foot = curve.point_at(t);
    // Written as a negated comparison so that a NaN distance is rejected.
    if (!(tolerance * tolerance >= distance_squared(foot, p))) return false;

    const double start = interval.start.value;
    const double end = interval.end.value;
    if (std::isnan(start) || std::isnan(end)) return false;
    const double middle = start + (end - start) / 2.0;
    // An interval may lie outside the first turn: for [3pi/2, 5pi/2], an angle of 0.1 has to be
    // compared as 2pi + 0.1.
    if (curve.is<Circle>() || curve.is<Ellipse>()) t = angle_near(t, middle);

    const double speed = curve.derivative_at(middle, 1).length();
    // Dividing by the speed turns the tolerance into a parameter step: 0.01 on a circle of radius
    // 10 widens each end by 0.001 rad. A nearly zero speed would widen it without bound.
    const double widening = speed > tolerance::length ? tolerance / speed : tolerance;
    return std::fmin(start, end) - widening <= t && t <= std::fmax(start, end) + widening;
}

}  // namespace vorel::geometry::dim3
