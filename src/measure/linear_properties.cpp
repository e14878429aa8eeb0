/*
 * Measures a set of edge spans as one wire. Edges become spans first, and an edge with an infinite
 * end is rejected there. Sample points of all spans then fix one shared reference, each span's ten
 * moments are integrated adaptively about it, and the sums are turned into length, centroid and
 * inertia at the end. Sharing the reference is what allows moments of different spans to be added.
 */
#include "measure/linear_properties.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "measure/green/breaks.h"
#include "measure/integrate/face_integrals.h"
#include "measure/quadrature.h"
#include "model/views/edge.h"
#include "support/float_order.h"

namespace vorel::measure {
namespace {

// The five points at the quarters of each span, both ends included.
std::vector<geometry::Point3> span_samples(std::span<const Span> spans) {
    std::vector<geometry::Point3> points;
    points.reserve(5 * spans.size());
    for (const auto& span : spans) {
        const double t0 = span.curve.interval.start.value;
        const double delta = span.curve.interval.end.value - t0;
        // Quarter points are needed besides the ends: a full circle starts and ends at the same
        // point, and its ends alone would give a box of size zero.
        for (int k = 0; k <= 4; ++k) points.push_back(span.curve.curve.point_at(t0 + k * delta / 4.0));
    }
    return points;
}

// 0, the curve's breaks as fractions of the span, and 1, ascending, so that
// every panel sees a smooth integrand.
std::vector<double> span_fractions(const geometry::dim3::TrimmedCurve& trimmed) {
    const double t0 = trimmed.interval.start.value;
    const double t1 = trimmed.interval.end.value;
    const double delta = t1 - t0;
    auto fractions = green::curve_breaks(trimmed.curve, t0, t1);
    // Dividing by the signed delta also maps a reversed interval onto 0 to 1: from 4 to 2, a break
    // at 3 becomes (3 - 4) / -2 = 0.5. A zero delta would divide by zero, so its breaks collapse
    // onto 0, and the integration skips equal neighbours.
    for (double& x : fractions) x = delta == 0.0 ? 0.0 : (x - t0) / delta;
    fractions.push_back(0.0);
    fractions.push_back(1.0);
    std::ranges::sort(fractions, [](double x, double y) { return support::total_cmp(x, y) < 0; });
    return fractions;
}

}  // namespace

std::expected<MeasuredProperties, MeasureError> linear_properties_for_spans(std::span<const Span> spans) {
    if (spans.empty()) return std::unexpected(MeasureError::DegenerateMeasure{});
    const auto reference = Reference::around(span_samples(spans));
    if (!reference) return std::unexpected(reference.error());
    const double s = reference->scale;
    const double tolerance = reference->attainable_tolerance(integrate::measuring_tolerance);
    Moments sums;
    for (const auto& span : spans) {
        const auto& curve = span.curve.curve;
        const double t0 = span.curve.interval.start.value;
        const double delta = span.curve.interval.end.value - t0;
        // Along the fraction f the length element is |C'(t)| |delta|; the
        // moments ride on it in coordinates about the reference.
        const auto moments_at = [&](double f) -> std::expected<Values<10>, IntegrandFailure> {
            const double t = t0 + f * delta;
            // The length drops the sign of delta, so a reversed span adds a positive amount.
            const double j = (curve.derivative_at(t, 1) * delta).length();
            return weighted_moments(*reference, curve.point_at(t), j);
        };
        const auto fractions = span_fractions(span.curve);
        // No absolute goal is passed, so each span must converge relative to its own magnitude,
        // however short it is beside the others.
        const auto value = integrate_adaptive<10>(moments_at, fractions, tolerance);
        if (!value) return std::unexpected(MeasureError::EdgeToleranceNotReached{span.edge});
        // The weight is already a true length, so the amount scale is 1 and only the powers of s
        // from the normalised coordinates are restored.
        sums.add(*value, s, 1.0);
    }
    return assemble_properties(*reference, sums);
}

std::expected<Span, MeasureError> edge_span(const model::views::EdgeCore& edge) {
    const auto interval = edge.parameter_interval();
    if (!std::isfinite(interval.start.value) || !std::isfinite(interval.end.value)) {
        return std::unexpected(MeasureError::UnboundedEdge{edge.key()});
    }
    return Span{edge.key(), edge.trimmed_curve()};
}

std::expected<std::vector<Span>, MeasureError> profile_spans(const model::views::Profile& profile) {
    std::vector<Span> spans;
    for (const auto& edge : profile.edges()) {
        auto span = edge_span(edge.core());
        if (!span) return std::unexpected(span.error());
        spans.push_back(std::move(*span));
    }
    return spans;
}

}  // namespace vorel::measure
