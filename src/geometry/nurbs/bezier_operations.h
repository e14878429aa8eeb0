#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "geometry/dim3/nurbs/knot_vector.h"
#include "geometry/nurbs/basis.h"
#include "geometry/nurbs/curve_evaluation.h"
#include "geometry/nurbs/curve_operations.h"
#include "geometry/nurbs/knot_insertion.h"
#include "geometry/nurbs/nurbs_error.h"
#include "geometry/tolerance.h"
#include "support/check.h"
#include "support/float_order.h"

// The operations of a Bezier span written once for the 3D and the 2D span.
// `Span` is a record {control_points, degree, start, end} naming its
// `Homogeneous` point and the `Curve` of its NURBS form. A span stands for
// the clamped curve with knots start (p + 1 times), end (p + 1 times); the
// evaluators run the curve's own evaluation on those knots kept on the
// stack, so they give the bits of that curve without building it.
namespace vorel::geometry::nurbs {

// The knots of a span's NURBS form: start p + 1 times, then end p + 1 times.
template <class Span>
void fill_span_knots(const Span& span, double* knots) {
    std::fill_n(knots, span.degree + 1, span.start);
    std::fill_n(knots + span.degree + 1, span.degree + 1, span.end);
}

// Calls f with the knots of the span's NURBS form, kept on the stack up to
// degree 7.
template <class Span, class F>
decltype(auto) with_span_knots(const Span& span, F&& f) {
    const std::size_t count = 2 * span.degree + 2;
    if (span.degree <= max_inline_degree) {
        std::array<double, 2 * (max_inline_degree + 1)> knots;
        fill_span_knots(span, knots.data());
        return f(std::span<const double>(knots.data(), count));
    }
    std::vector<double> knots(count);
    fill_span_knots(span, knots.data());
    return f(std::span<const double>(knots));
}

// Why a span does not convert to its NURBS form, in the order of the
// curve constructors: UnsortedKnots when start > end, then
// KnotCountMismatch { N + p + 1, 2p + 2 } unless it has p + 1 points.
template <class Span>
[[nodiscard]] std::optional<NurbsError> span_form_error(const Span& span) {
    if (span.start > span.end) return NurbsError::UnsortedKnots{};
    const std::size_t count = span.control_points.size();
    if (count == 0 || count - 1 != span.degree) {
        return NurbsError::KnotCountMismatch{required_knot_count(count, span.degree),
                                             required_knot_count(span.degree + 1, span.degree)};
    }
    return std::nullopt;
}

// Evaluating a span that does not convert is a broken invariant: every
// span the kernel makes converts.
template <class Span>
void check_span_converts(const Span& span) {
    VOREL_CHECK(!span_form_error(span).has_value(), "valid Bezier data must build a NURBS curve");
}

// The NURBS form of the span, or the error of `span_form_error`.
template <class Span>
[[nodiscard]] std::expected<typename Span::Curve, NurbsError> span_to_nurbs(const Span& span) {
    if (auto error = span_form_error(span)) return std::unexpected(*error);
    auto polygon = Span::Curve::Polygon::from_homogeneous(span.control_points);
    if (!polygon) return std::unexpected(polygon.error());
    std::vector<double> knots(2 * span.degree + 2);
    fill_span_knots(span, knots.data());
    auto knot_vector = dim3::nurbs::KnotVector::create(std::move(knots));
    if (!knot_vector) return std::unexpected(knot_vector.error());
    return Span::Curve::create(span.degree, std::move(*polygon), std::move(*knot_vector));
}

// The point at parent parameter t, clamped into [start, end].
template <class Span>
[[nodiscard]] auto span_point_at(const Span& span, double t) {
    using H = typename Span::Homogeneous;
    check_span_converts(span);
    return with_span_knots(span, [&](std::span<const double> knots) {
        return point_at<H>(span.degree, std::span<const H>(span.control_points), knots,
                           support::clamp_keep_nan(t, span.start, span.end));
    });
}

// The derivative of the given order at parent parameter t, clamped into
// [start, end].
template <class Span>
[[nodiscard]] auto span_derivative_at(const Span& span, double t, std::size_t order) {
    using H = typename Span::Homogeneous;
    check_span_converts(span);
    return with_span_knots(span, [&](std::span<const double> knots) {
        return derivative_at<H>(span.degree, std::span<const H>(span.control_points), knots,
                                support::clamp_keep_nan(t, span.start, span.end), order);
    });
}

// The derivatives of orders 0..2 at parent parameter t, clamped into
// [start, end], from one basis triangle: entry r is `span_derivative_at`
// (span, t, r) bit for bit.
template <class Span>
[[nodiscard]] auto span_derivatives_up_to_2(const Span& span, double t) {
    using H = typename Span::Homogeneous;
    check_span_converts(span);
    return with_span_knots(span, [&](std::span<const double> knots) {
        const auto rows = derivatives_up_to<H>(span.degree, std::span<const H>(span.control_points), knots,
                                               support::clamp_keep_nan(t, span.start, span.end), 2);
        return std::array<typename H::Vector, 3>{rows[0], rows[1], rows[2]};
    });
}

// The spans on [start, t] and [t, end], sharing the point at t: t is
// inserted p times into the NURBS form, whose 2p + 1 points split at point
// p. On the knots of a span every insertion has the one ratio alpha =
// (t - start) / (end - start), so the insertions run here directly on the
// points (de Casteljau's scheme, step for step the arithmetic of
// `insert_knot`), without the knot bookkeeping: recursive searches halve
// spans all the time. ParameterOutOfRange { t, start, end } for t more than 1e-9 outside
// the span or NaN; DegenerateInterval { start, t } for t within 1e-9 of
// either end; the conversion error of a span that does not convert.
template <class Span>
[[nodiscard]] std::expected<std::pair<Span, Span>, NurbsError> subdivide_span(const Span& span, double t) {
    const double s = span.start;
    const double e = span.end;
    if (std::isnan(t) || t < std::min(s, e) - tolerance::parameter || t > std::max(s, e) + tolerance::parameter) {
        return std::unexpected(NurbsError::ParameterOutOfRange{t, s, e});
    }
    if (t <= s + tolerance::parameter || t >= e - tolerance::parameter) {
        return std::unexpected(NurbsError::DegenerateInterval{s, t});
    }
    if (auto error = span_form_error(span)) return std::unexpected(*error);

    const std::size_t p = span.degree;
    const double width = e - s;
    const double alpha = width == 0.0 ? 0.0 : (t - s) / width;
    // Stack room up to degree 7: halving is the step of recursive searches.
    std::array<typename Span::Homogeneous, 2 * max_inline_degree + 1> inline_points;
    std::vector<typename Span::Homogeneous> heap_points;
    typename Span::Homogeneous* points = inline_points.data();
    if (p > max_inline_degree) {
        heap_points.resize(2 * p + 1);
        points = heap_points.data();
    }
    std::copy(span.control_points.begin(), span.control_points.end(), points);
    // Insertion j keeps points 0..j, blends j + 1..p with their left
    // neighbours and moves the old points p..p + j one place up.
    for (std::size_t j = 0; j < p; ++j) {
        for (std::size_t i = p + j + 1; i > p; --i) points[i] = points[i - 1];
        for (std::size_t i = p; i > j; --i) points[i] = (1.0 - alpha) * points[i - 1] + alpha * points[i];
    }

    using Points = std::vector<typename Span::Homogeneous>;
    Span left{Points(points, points + p + 1), p, s, t};
    Span right{Points(points + p, points + 2 * p + 1), p, t, e};
    return std::pair<Span, Span>(std::move(left), std::move(right));
}

}  // namespace vorel::geometry::nurbs
