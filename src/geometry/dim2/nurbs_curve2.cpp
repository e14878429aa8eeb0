/*
 * Implements a planar rational B-spline curve as a thin layer over shared curve algorithms, plus
 * an adaptive sampler that turns such a curve into points. Creation checks the knot count before
 * anything is stored, and evaluation clamps its parameter into the domain before handing control
 * points and knots on. The operations that derive a curve return a new one, while knot insertion
 * replaces the control points, the knots and the box cached from them together. The sampler
 * recurses over parameter intervals and uses the last sample in the caller's list as the start of
 * the next interval, so the list has to grow from left to right.
 */
#include "geometry/dim2/nurbs_curve2.h"

#include <algorithm>
#include <cmath>

#include "geometry/nearest_on_segment.h"
#include "geometry/nurbs/curve_evaluation.h"
#include "geometry/nurbs/curve_interpolation.h"
#include "geometry/nurbs/curve_operations.h"
#include "geometry/nurbs/knot_insertion.h"
#include "geometry/nurbs/point_inversion.h"
#include "geometry/tolerance.h"
#include "support/check.h"
#include "support/float_order.h"

namespace vorel::geometry::dim2 {

namespace curve = geometry::nurbs;

std::optional<std::pair<Point2, Point2>> NurbsCurve2::box_of(const ControlPolygon2& points) {
    std::optional<std::pair<Point2, Point2>> box;
    for (const auto& h : points) {
        // Written as a negation so that a NaN weight is refused too; `h.w <= 0.0` would let it
        // through.
        if (!(h.w > 0.0)) return std::nullopt;
        const Point2 p = h.cartesian();
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
        if (!box) {
            box.emplace(p, p);
            continue;
        }
        // Each corner is built per coordinate and need not be a control point: (0, 2) and (3, -1)
        // give the corners (0, -1) and (3, 2).
        box->first = {std::min(box->first.x, p.x), std::min(box->first.y, p.y)};
        box->second = {std::max(box->second.x, p.x), std::max(box->second.y, p.y)};
    }
    return box;
}

std::expected<NurbsCurve2, NurbsError> NurbsCurve2::create(Degree degree, ControlPolygon2 control_points,
                                                           KnotVector knots) {
    return create(degree, std::move(control_points), std::move(knots), {});
}

std::expected<NurbsCurve2, NurbsError> NurbsCurve2::create(Degree degree, ControlPolygon2 control_points,
                                                           KnotVector knots,
                                                           std::vector<double> interpolation_parameters) {
    // For example, 4 control points of degree 3 need 4 + 3 + 1 = 8 knots.
    const std::size_t expected = curve::required_knot_count(control_points.size(), degree);
    if (knots.size() != expected) return std::unexpected(NurbsError::KnotCountMismatch{expected, knots.size()});
    return NurbsCurve2(degree, std::move(control_points), std::move(knots), std::move(interpolation_parameters));
}

std::expected<NurbsCurve2, NurbsError> NurbsCurve2::interpolate_with_parameters(std::span<const Point2> points,
                                                                                std::span<const double> parameters,
                                                                                std::size_t max_degree) {
    auto curve = curve::interpolate<NurbsCurve2>(points, parameters, max_degree);
    if (curve) curve->interpolation_parameters_.assign(parameters.begin(), parameters.end());
    return curve;
}

bool NurbsCurve2::is_closing_sample(const Point2& first, const Point2& last) {
    return distance(first, last) <= tolerance::length;
}

Point2 NurbsCurve2::point_at(double t) const {
    const auto [lo, hi] = domain();
    return curve::point_at(degree_, control_points_.points(), knots_.values(), support::clamp_keep_nan(t, lo, hi));
}

Vector2 NurbsCurve2::derivative_at(double t, std::size_t order) const {
    const auto [lo, hi] = domain();
    return curve::derivative_at(degree_, control_points_.points(), knots_.values(), support::clamp_keep_nan(t, lo, hi),
                                order);
}

std::optional<double> NurbsCurve2::parameter_at(const Point2& point, double tol) const {
    return curve::invert_point(*this, point, tol);
}

void NurbsCurve2::insert_knot(double t) {
    const auto [lo, hi] = domain();
    // Edits copies, so that a broken invariant leaves the curve as it was.
    auto [points, knots] = curve::lists_of(*this);
    curve::insert_knot(degree_, points, knots, support::clamp_keep_nan(t, lo, hi));
    auto polygon = ControlPolygon2::from_homogeneous(std::move(points));
    VOREL_CHECK(polygon.has_value(), "knot insertion preserves control points");
    auto knot_vector = KnotVector::create(std::move(knots));
    VOREL_CHECK(knot_vector.has_value(), "knot insertion preserves ordering");
    control_points_ = std::move(*polygon);
    knots_ = std::move(*knot_vector);
    // Has to follow the assignment of the new control points. A box left from the old ones would
    // also make the defaulted comparison tell apart curves with equal control points and knots.
    hull_box_ = box_of(control_points_);
}

std::expected<NurbsCurve2, NurbsError> NurbsCurve2::clamped() const {
    auto result = curve::clamped(*this);
    if (result) result->interpolation_parameters_ = interpolation_parameters_;
    return result;
}

std::expected<std::vector<Bezier2>, NurbsError> NurbsCurve2::bezier_spans() const { return curve::bezier_spans(*this); }

std::expected<std::pair<NurbsCurve2, NurbsCurve2>, NurbsError> NurbsCurve2::split_at(double t) const {
    return curve::split_at(*this, t);
}

std::expected<NurbsCurve2, NurbsError> NurbsCurve2::trimmed(double a, double b) const {
    return curve::trimmed(*this, a, b);
}

NurbsCurve2 NurbsCurve2::reversed() const {
    NurbsCurve2 result = curve::reversed(*this);
    const auto [lo, hi] = domain();
    result.interpolation_parameters_ = interpolation_parameters_;
    // Over the domain [0, 4] the parameters 0, 1, 4 become 4, 3, 0; mirroring turns their order
    // round, hence the sort to 0, 3, 4.
    for (double& v : result.interpolation_parameters_) v = lo + hi - v;
    // Stored parameters are not validated and may hold NaN, for which a plain `<` is not the
    // strict weak ordering that sorting requires.
    std::ranges::sort(result.interpolation_parameters_,
                      [](double a, double b) { return support::total_cmp(a, b) < 0; });
    return result;
}

std::vector<double> NurbsCurve2::interior_knots() const {
    const auto [lo, hi] = domain();
    return curve::interior_knots(knots_.values(), lo, hi);
}

namespace {

// Whether the curve over [a, b] is flat: its middle within `tol` of the
// chord's middle, and its quarter points within `tol` of the chord. The
// middle alone passes a span that turns both ways about its chord (half a
// wave, an S), which crosses the chord at its middle.
bool is_flat_span(const NurbsCurve2& curve, double a, double b, const Point2& start, const Point2& middle_point,
                  const Point2& end, double tol) {
    // Measured to the chord's middle, not to the chord, so a straight but unevenly parameterised
    // span fails too: on the chord (0, 0) to (4, 0) a curve middle at (1, 0) is 1 away. This test
    // comes first because it needs no further curve evaluation.
    if (distance(middle_point, geometry::midpoint(start, end)) > tol) return false;
    for (const double f : {0.25, 0.75}) {
        if (distance_to_segment(curve.point_at(a + f * (b - a)), start, end) > tol) return false;
    }
    return true;
}

// The refinement of (a, b] whose end point `end` is known: each interval
// evaluates its middle, which ends its first half, and its quarter points.
void adaptive_sample_to(const NurbsCurve2& curve, std::size_t depth, std::vector<CurveSample2>& samples, double a,
                        double b, const Point2& end, double tol) {
    // Relies on the last sample being the one at `a`, which holds in the recursion because the
    // first half ends by appending the sample at `middle`.
    const Point2 start = samples.back().point;
    const double middle = (a + b) / 2.0;
    const Point2 on_curve = curve.point_at(middle);
    // At depth 0 the interval is accepted without the flatness test, which bounds the recursion.
    if (depth == 0 || is_flat_span(curve, a, b, start, on_curve, end, tol)) {
        samples.push_back({b, end});
        return;
    }
    // The first half must be finished before the second starts. `on_curve` is handed down as its
    // end, so that point is not evaluated again. With depth 2 and no flat interval, (0, 1] yields
    // samples at 0.25, 0.5, 0.75 and 1.
    adaptive_sample_to(curve, depth - 1, samples, a, middle, on_curve, tol);
    adaptive_sample_to(curve, depth - 1, samples, middle, b, end, tol);
}

}  // namespace

void adaptive_sample(const NurbsCurve2& curve, std::size_t depth, std::vector<CurveSample2>& samples, double a,
                     double b, double tol) {
    // The recursion reads `samples.back()`, which is undefined on an empty list. Only emptiness is
    // checked here; that the last sample belongs to `a` is up to the caller.
    VOREL_CHECK(!samples.empty(), "adaptive sampling needs the sample at the interval start");
    adaptive_sample_to(curve, depth, samples, a, b, curve.point_at(b), tol);
}

}  // namespace vorel::geometry::dim2
