#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "geometry/dim3/nurbs/degree.h"
#include "support/check.h"

// Single knot insertion on the raw lists of a rational B-spline curve of any
// dimension, the one refinement step behind clamping, Bezier extraction,
// splitting and span subdivision.
namespace vorel::geometry::nurbs {

using dim3::nurbs::Degree;

// The number of knots exactly equal to t.
[[nodiscard]] std::size_t multiplicity(std::span<const double> knots, double t);

// The span that an insertion of t refines: the largest k with k[k] <= t and
// k[k] < k[k + 1]. On a clamped knot vector this is `KnotVector::find_span`
// for every t of the domain; at the end of an unclamped one it is the span
// past the domain end, which is what inserting that end needs. Nothing for a
// NaN t or when no span starts at or before t.
[[nodiscard]] std::optional<std::size_t> insertion_span(std::span<const double> knots, double t);

// Inserts t once, keeping the shape: the points k - p + 1 .. k - s (s the
// multiplicity of t) become blends of their neighbours, alpha = (t - k[i]) /
// (k[i + p] - k[i]) with alpha = 0 when that difference is exactly 0, and t
// goes in at index k + 1. The caller clamps t into the domain first. A knot
// that already has multiplicity above p, and a NaN t, insert nothing.
template <class H>
void insert_knot(Degree p, std::vector<H>& points, std::vector<double>& knots, double t) {
    const std::size_t s = multiplicity(knots, t);
    if (s > p) return;
    const std::optional<std::size_t> found = insertion_span(knots, t);
    if (!found) return;
    const std::size_t k = *found;
    VOREL_CHECK(!points.empty() && k >= p && k <= points.size() - 1 + s,
                "knot insertion span lies outside the control polygon");

    // Points i <= k - p stay, points i > k - s shift up by one, and the ones
    // between are recomputed from the old neighbours (walking down, so each
    // old point is read before it is overwritten).
    const H shifted = points[k - s];
    points.insert(points.begin() + static_cast<std::ptrdiff_t>(k - s + 1), shifted);
    for (std::size_t i = k - s; i + p > k; --i) {
        const double denominator = knots[i + p] - knots[i];
        const double alpha = denominator == 0.0 ? 0.0 : (t - knots[i]) / denominator;
        points[i] = (1.0 - alpha) * points[i - 1] + alpha * points[i];
    }
    knots.insert(knots.begin() + static_cast<std::ptrdiff_t>(k + 1), t);
}

}  // namespace vorel::geometry::nurbs
