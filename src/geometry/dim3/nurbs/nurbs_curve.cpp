/*
 * Ties a degree, a control polygon and a knot vector into one curve and hands most of the work to
 * the shared curve templates, which take either the curve itself or its raw lists. Point and
 * derivative evaluation and knot insertion first bring the parameter into the domain. Splitting,
 * trimming, clamping and reversing return new curves; insert_knot alone changes the curve in
 * place. Arc length is integrated one span at a time, on top of derivative_at.
 */
#include "geometry/dim3/nurbs/nurbs_curve.h"

#include <algorithm>
#include <cmath>

#include "geometry/nurbs/adaptive_simpson.h"
#include "geometry/nurbs/curve_evaluation.h"
#include "geometry/nurbs/curve_interpolation.h"
#include "geometry/nurbs/curve_operations.h"
#include "geometry/nurbs/knot_insertion.h"
#include "geometry/tolerance.h"
#include "support/float_order.h"

namespace vorel::geometry::dim3::nurbs {

namespace curve = geometry::nurbs;

// Tests only that the counts fit: 5 control points of degree 3 need 9 knots. The order of the
// knots is left to KnotVector, whose unchecked() skips that test.
std::expected<NurbsCurve, NurbsError> NurbsCurve::create(Degree degree, ControlPolygon control_points,
                                                         KnotVector knots) {
    const std::size_t expected = curve::required_knot_count(control_points.size(), degree);
    if (knots.size() != expected) return std::unexpected(NurbsError::KnotCountMismatch{expected, knots.size()});
    return NurbsCurve(degree, std::move(control_points), std::move(knots));
}

std::expected<NurbsCurve, NurbsError> NurbsCurve::interpolate_with_parameters(std::span<const Point3> points,
                                                                              std::span<const double> parameters) {
    return curve::interpolate<NurbsCurve>(points, parameters);
}

// Compares squares, so no root is taken and the tolerance must be a squared length too.
bool NurbsCurve::is_closing_sample(const Point3& first, const Point3& last) {
    return distance_squared(first, last) <= tolerance::squared_length;
}

Point3 NurbsCurve::point_at(double t) const {
    const auto [lo, hi] = domain();
    return curve::point_at(degree_, control_points_.points(), knots_.values(), support::clamp_keep_nan(t, lo, hi));
}

Vector3 NurbsCurve::derivative_at(double t, std::size_t order) const {
    const auto [lo, hi] = domain();
    return curve::derivative_at(degree_, control_points_.points(), knots_.values(), support::clamp_keep_nan(t, lo, hi),
                                order);
}

void NurbsCurve::insert_knot(double t) {
    const auto [lo, hi] = domain();
    // Edits copies, so that a broken invariant leaves the curve as it was.
    auto [points, knots] = curve::lists_of(*this);
    curve::insert_knot(degree_, points, knots, support::clamp_keep_nan(t, lo, hi));
    auto polygon = ControlPolygon::from_homogeneous(std::move(points));
    VOREL_CHECK(polygon.has_value(), "knot insertion preserves control points");
    auto knot_vector = KnotVector::create(std::move(knots));
    VOREL_CHECK(knot_vector.has_value(), "knot insertion preserves ordering");
    // Points and knots are replaced together, after both checks, because one more knot without one
    // more point would break the count that create demands.
    control_points_ = std::move(*polygon);
    knots_ = std::move(*knot_vector);
}

std::expected<NurbsCurve, NurbsError> NurbsCurve::clamped() const { return curve::clamped(*this); }

std::expected<std::vector<Bezier>, NurbsError> NurbsCurve::bezier_spans() const { return curve::bezier_spans(*this); }

std::expected<std::pair<NurbsCurve, NurbsCurve>, NurbsError> NurbsCurve::split_at(double t) const {
    return curve::split_at(*this, t);
}

std::expected<NurbsCurve, NurbsError> NurbsCurve::trimmed(double a, double b) const {
    return curve::trimmed(*this, a, b);
}

NurbsCurve NurbsCurve::reversed() const { return curve::reversed(*this); }

// The bounds are the ends of the domain, not the first and last knots, which can lie further out
// on an unclamped curve.
std::vector<double> NurbsCurve::interior_knots() const {
    const auto [lo, hi] = domain();
    return curve::interior_knots(knots_.values(), lo, hi);
}

double NurbsCurve::integrate_length_span(double lo, double hi) const {
    // The derivative at a knot is the one of the span that starts there;
    // sampling just inside keeps the integrand on this span.
    const double eps = std::max(std::fabs(hi - lo) * 1e-12, 0x1p-52);
    // Moves only samples at or beyond an end: on the span from 2 to 5 the offset is 3e-12, so the
    // ends are sampled at 2 + 3e-12 and 5 - 3e-12.
    auto speed = [&](double x) {
        const double inside = x <= lo ? lo + eps : (x >= hi ? hi - eps : x);
        return derivative_at(inside, 1).length();
    };
    const double fa = speed(lo);
    const double fm = speed((lo + hi) / 2.0);
    const double fb = speed(hi);
    // Simpson's rule over the whole span, the first estimate that the adaptive step starts from. A
    // constant speed of 2 from 0 to 3 gives 3 * (2 + 8 + 2) / 6 = 6.
    const double whole = (hi - lo) * (fa + 4.0 * fm + fb) / 6.0;
    return curve::adaptive_simpson(speed, {lo, hi, fa, fm, fb, whole, 1e-10, 24});
}

}  // namespace vorel::geometry::dim3::nurbs
