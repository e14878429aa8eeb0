#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <span>
#include <utility>
#include <vector>

#include "geometry/dim3/nurbs/degree.h"
#include "geometry/dim3/nurbs/hpoint.h"
#include "geometry/dim3/nurbs/hpoint2.h"
#include "geometry/nurbs/span_polynomials.h"
#include "support/check.h"
#include "support/float_order.h"

namespace vorel::geometry::nurbs {

// The point and its first two derivatives at one parameter; entries above
// the order asked for are zero.
template <class Point, class Vector>
struct CurveDerivatives {
    Point point;
    Vector first;
    Vector second;
};

// A NURBS curve (3D or in the parameter plane) prepared for evaluation in
// hot loops: tessellation, quadrature, intersection searches and the
// Boolean stages evaluate one curve many times, mostly at nearby
// parameters, and build one of these first instead of calling `point_at`.
//
// Preparation turns every knot span into the power form of the curve on it
// in x = (t - k[s]) / (k[s + 1] - k[s]), keeping the reciprocal of the knot
// difference, so that an evaluation is the span look-up and one Horner pass
// over p + 1 coefficients (derivatives up to the second from the same
// pass). When all weights are equal the coefficients are cartesian and no
// division happens. Memory is linear in the number of spans, allocated at
// preparation; evaluation allocates nothing.
//
// The values agree with the curve's `point_at` and `derivative_at` up to
// rounding (within 1e-12 of the control net's size on the curves of the
// tests; exact results belong to `point_at`). Parameters clamp into the
// domain as there, a NaN parameter gives NaN, and so does a curve of at most
// p control points. A read-only value: threads may share it, each with its
// own `SpanHint` for sweeps. It copies what it needs and does not refer to
// the curve afterwards.
template <class H>
class PreparedCurveEvaluator {
public:
    using Point = typename H::Point;
    using Vector = typename H::Vector;
    using Derivatives = CurveDerivatives<Point, Vector>;

    PreparedCurveEvaluator(Degree p, std::span<const H> points, std::span<const double> knots);

    // From a `NurbsCurve` or `NurbsCurve2`.
    template <class Curve>
    explicit PreparedCurveEvaluator(const Curve& curve)
        : PreparedCurveEvaluator(curve.degree(), curve.control_points().points(), curve.knots().values()) {}

    [[nodiscard]] Degree degree() const { return degree_; }
    // (k[p], k[len - 1 - p]), as the curve's `domain`.
    [[nodiscard]] std::pair<double, double> domain() const { return {lo_, hi_}; }
    // Whether the weights differ, so that evaluation divides.
    [[nodiscard]] bool is_rational() const { return rational_; }

    // The point at t; the binary search finds the span.
    [[nodiscard]] Point point_at(double t) const {
        SpanHint hint;
        return point_at(t, hint);
    }
    // The point at t, starting the span look-up from `hint` and leaving the
    // span found there: cheap for monotone sweeps.
    [[nodiscard]] Point point_at(double t, SpanHint& hint) const;

    // The derivative of order 0, 1 or 2 at t (0 is the point as a vector).
    [[nodiscard]] Vector derivative_at(double t, std::size_t order) const {
        SpanHint hint;
        return derivative_at(t, order, hint);
    }
    [[nodiscard]] Vector derivative_at(double t, std::size_t order, SpanHint& hint) const;

    // The point and the derivatives up to `order` (at most 2) in one pass.
    [[nodiscard]] Derivatives derivatives_at(double t, std::size_t order, SpanHint& hint) const;

private:
    // A parameter clamped into the domain, its span and x on it.
    struct Located {
        const H* coefficients;
        double x;
        double inverse_width;
    };
    [[nodiscard]] Located locate(double t, SpanHint& hint) const;
    [[nodiscard]] bool has_value_at(double t) const { return evaluable_ && !std::isnan(t); }

    Degree degree_ = 0;
    std::size_t last_ = 0;  // n, the index of the last control point
    double lo_ = 0.0;
    double hi_ = 0.0;
    bool rational_ = true;
    bool evaluable_ = false;
    std::size_t knot_count_ = 0;
    // The knots, then one reciprocal width per span s = p..n.
    std::vector<double> knots_and_widths_;
    // Per span s = p..n its p + 1 coefficients, x^0 first.
    std::vector<H> coefficients_;
};

// A homogeneous value with all lanes NaN, the answer where there is none.
template <class H>
[[nodiscard]] H nan_lanes() {
    return H::zero() * std::numeric_limits<double>::quiet_NaN();
}

template <class H>
PreparedCurveEvaluator<H>::PreparedCurveEvaluator(Degree p, std::span<const H> points, std::span<const double> knots)
    : degree_(p), knot_count_(knots.size()) {
    VOREL_CHECK(knots.size() == points.size() + p + 1, "a prepared curve needs N + p + 1 knots");
    lo_ = knots[p];
    hi_ = knots[knots.size() - 1 - p];
    evaluable_ = points.size() > p;
    if (!evaluable_) return;
    last_ = points.size() - 1;
    rational_ = false;
    const double weight = points.front().w;
    for (const H& point : points) rational_ = rational_ || !(point.w == weight);
    rational_ = rational_ || !std::isfinite(weight) || weight == 0.0;

    const std::size_t width = p + 1;
    const std::size_t spans = last_ - p + 1;
    knots_and_widths_.assign(knots.size() + spans, 0.0);
    std::copy(knots.begin(), knots.end(), knots_and_widths_.begin());
    coefficients_.resize(spans * width);
    // Scratch for the polynomials of one span.
    std::vector<double> basis(width * width + 2 * width);
    for (std::size_t s = p; s <= last_; ++s) {
        const double span_width = knots[s + 1] - knots[s];
        knots_and_widths_[knots.size() + s - p] = span_width == 0.0 ? 0.0 : 1.0 / span_width;
        span_basis_polynomials(knots, s, p, basis.data(), basis.data() + width * width);
        for (std::size_t m = 0; m <= p; ++m) {
            H sum = H::zero();
            for (std::size_t j = 0; j <= p; ++j) {
                const H& point = points[s - p + j];
                // Cartesian coefficients when no weight differs.
                sum = sum + basis[j * width + m] * (rational_ ? point : point * (1.0 / point.w));
            }
            coefficients_[(s - p) * width + m] = sum;
        }
    }
}

template <class H>
typename PreparedCurveEvaluator<H>::Located PreparedCurveEvaluator<H>::locate(double t, SpanHint& hint) const {
    const std::span<const double> knots(knots_and_widths_.data(), knot_count_);
    t = support::clamp_keep_nan(t, lo_, hi_);
    const std::size_t s = find_span_from(knots, last_, degree_, t, hint);
    const std::size_t span_index = s - degree_;
    const double inverse_width = knots_and_widths_[knot_count_ + span_index];
    return {coefficients_.data() + span_index * (degree_ + 1), (t - knots[s]) * inverse_width, inverse_width};
}

template <class H>
typename PreparedCurveEvaluator<H>::Point PreparedCurveEvaluator<H>::point_at(double t, SpanHint& hint) const {
    if (!has_value_at(t)) return nan_lanes<H>().cartesian();
    const Located at = locate(t, hint);
    const H* c = at.coefficients;
    H sum = c[degree_];
    for (std::size_t m = degree_; m-- > 0;) sum = sum * at.x + c[m];
    if (!rational_) return Point::from_vector(sum.weighted());
    return sum.cartesian();
}

template <class H>
typename PreparedCurveEvaluator<H>::Derivatives PreparedCurveEvaluator<H>::derivatives_at(double t, std::size_t order,
                                                                                          SpanHint& hint) const {
    VOREL_CHECK(order <= 2, "prepared curves form derivatives up to the second");
    if (!has_value_at(t)) {
        const Vector nan_vector = nan_lanes<H>().weighted();
        return {Point::from_vector(nan_vector), nan_vector, nan_vector};
    }
    const Located at = locate(t, hint);
    const H* c = at.coefficients;
    // Horner for the value and its first two x-derivatives (the second
    // halved) in one pass.
    H value = c[degree_];
    H first = H::zero();
    H second = H::zero();
    for (std::size_t m = degree_; m-- > 0;) {
        if (order == 2) second = second * at.x + first;
        if (order >= 1) first = first * at.x + value;
        value = value * at.x + c[m];
    }
    const double scale = at.inverse_width;
    first = first * scale;
    second = second * (2.0 * scale * scale);
    if (!rational_) {
        return {Point::from_vector(value.weighted()), first.weighted(), second.weighted()};
    }
    // The quotient rule on A / W for the first two derivatives.
    const Vector point = value.weighted() / value.w;
    const Vector d1 = (first.weighted() - first.w * point) / value.w;
    const Vector d2 = (second.weighted() - 2.0 * first.w * d1 - second.w * point) / value.w;
    return {Point::from_vector(point), order >= 1 ? d1 : Vector{}, order == 2 ? d2 : Vector{}};
}

template <class H>
typename PreparedCurveEvaluator<H>::Vector PreparedCurveEvaluator<H>::derivative_at(double t, std::size_t order,
                                                                                    SpanHint& hint) const {
    const Derivatives d = derivatives_at(t, order, hint);
    if (order == 0) return d.point.to_vector();
    return order == 1 ? d.first : d.second;
}

}  // namespace vorel::geometry::nurbs

namespace vorel::geometry::dim3::nurbs {
// A `NurbsCurve` prepared for hot loops.
using PreparedNurbsCurve = geometry::nurbs::PreparedCurveEvaluator<HPoint>;
}  // namespace vorel::geometry::dim3::nurbs

namespace vorel::geometry::dim2 {
// A `NurbsCurve2` prepared for hot loops.
using PreparedNurbsCurve2 = geometry::nurbs::PreparedCurveEvaluator<dim3::nurbs::HPoint2>;
}  // namespace vorel::geometry::dim2
