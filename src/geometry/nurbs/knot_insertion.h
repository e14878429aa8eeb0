#pragma once

#include <cmath>
#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "geometry/dim3/nurbs/degree.h"
#include "geometry/nurbs/inline_doubles.h"
#include "geometry/nurbs/nurbs_error.h"
#include "support/check.h"

// Single knot insertion (Boehm's algorithm on homogeneous points), the one
// refinement step behind clamping, Bezier extraction, splitting, span
// subdivision and the knot insertion of curves and surfaces.
namespace vorel::geometry::nurbs {

using dim3::nurbs::Degree;

// The number of knots exactly equal to t (no tolerance).
[[nodiscard]] std::size_t multiplicity(std::span<const double> knots, double t);

// The span that an insertion of t refines: the largest k with k[k] <= t and
// k[k] < k[k + 1]. On a clamped knot vector this is `KnotVector::find_span`
// for every t of the domain; at the end of an unclamped one it is the span
// past the domain end, which is what inserting that end needs. Nothing for a
// NaN t or when no span starts at or before t.
[[nodiscard]] std::optional<std::size_t> insertion_span(std::span<const double> knots, double t);

// One insertion of a knot t into a B-spline of degree p. The blend factors
// depend only on the knots, so they are worked out once and applied to every
// list of control points that shares the knot vector: the points of a
// curve, or each row or column of a surface net. The shape of every list is
// unchanged.
class KnotInsertion {
public:
    // Plans the insertion of t, clamped first into the domain
    // [k[p], k[len - 1 - p]]. When t already has a multiplicity above p
    // nothing is inserted. Fails with ParameterOutOfRange { t, lo, hi } for a
    // NaN t, and with DegenerateInterval { lo, hi } when the knots leave no
    // span for t (only when the domain is empty or inverted, which needs
    // fewer than p + 1 control points). Requires at least p + 2 knots
    // (internal failure otherwise).
    [[nodiscard]] static std::expected<KnotInsertion, NurbsError> plan(std::span<const double> knots, Degree p,
                                                                       double t);

    // False when t already had a multiplicity above p.
    [[nodiscard]] bool inserts() const { return inserts_; }
    // The clamped parameter that is inserted.
    [[nodiscard]] double parameter() const { return t_; }
    // The number of control points after the insertion.
    [[nodiscard]] std::size_t inserted_count() const { return inserts_ ? count_ + 1 : count_; }

    // The knots after the insertion: t placed after the last knot not above it.
    [[nodiscard]] std::vector<double> inserted_into(std::span<const double> knots) const;
    // The same, in place.
    void insert_into(std::vector<double>& knots) const;

    // Appends the control points after the insertion to `out`:
    // `inserted_count()` of them. `point(i)` is control point i of the list,
    // 0 <= i < count, where count is the number of points of the knot vector
    // that was planned on.
    template <class Point, class PointAt>
    void apply(PointAt point, std::vector<Point>& out) const {
        if (!inserts_) {
            for (std::size_t i = 0; i < count_; ++i) out.push_back(point(i));
            return;
        }
        // Q[i] = P[i] up to k - p, blends of P[i - 1] and P[i] up to k - s,
        // then P[i - 1].
        for (std::size_t i = 0; i <= count_; ++i) {
            if (i + p_ <= span_) {
                out.push_back(point(i));
            } else if (i + multiplicity_ <= span_) {
                out.push_back(blend(i, point(i - 1), point(i)));
            } else {
                out.push_back(point(i - 1));
            }
        }
    }

    // The same on one list, in place: the points after k - s shift up by one
    // and the ones between are recomputed from their old neighbours, walking
    // down so that each old point is read before it is overwritten. The list
    // must hold the planned count of points (internal failure otherwise).
    template <class Point>
    void apply_in_place(std::vector<Point>& points) const {
        VOREL_CHECK(points.size() == count_, "knot insertion span lies outside the control polygon");
        if (!inserts_) return;
        const std::size_t k = span_;
        const std::size_t s = multiplicity_;
        const Point shifted = points[k - s];
        points.insert(points.begin() + static_cast<std::ptrdiff_t>(k - s + 1), shifted);
        for (std::size_t i = k - s; i + p_ > k; --i) points[i] = blend(i, points[i - 1], points[i]);
    }

private:
    KnotInsertion(Degree p, double t, std::size_t count, std::size_t span, std::size_t multiplicity, bool inserts)
        : p_(p), t_(t), count_(count), span_(span), multiplicity_(multiplicity), inserts_(inserts) {}

    // The new point i, k - p < i <= k - s: (1 - alpha) P[i - 1] + alpha P[i].
    template <class Point>
    [[nodiscard]] Point blend(std::size_t i, const Point& before, const Point& at) const {
        const double alpha = alphas_[i + p_ - span_ - 1];
        return (1.0 - alpha) * before + alpha * at;
    }

    Degree p_;
    double t_;
    // The number of control points of the planned knot vector.
    std::size_t count_;
    // The largest index k with k[k] <= t and k[k] < k[k + 1].
    std::size_t span_;
    // The multiplicity s of t before the insertion.
    std::size_t multiplicity_;
    bool inserts_;
    // alpha = (t - k[i]) / (k[i + p] - k[i]) of the points k - p + 1 .. k - s,
    // in order; 0 where that difference is exactly 0.
    InlineDoubles<8> alphas_;
};

// Inserts t once into the raw lists of a curve of degree p, in place. The
// caller clamps t into the domain first. A knot that already has
// multiplicity above p, and a NaN t, insert nothing; a domain without a span
// for t is an internal failure (a valid curve has none).
template <class H>
void insert_knot(Degree p, std::vector<H>& points, std::vector<double>& knots, double t) {
    const auto insertion = KnotInsertion::plan(knots, p, t);
    if (!insertion) {
        VOREL_CHECK(std::isnan(t), "knot insertion span lies outside the control polygon");
        return;
    }
    insertion->apply_in_place(points);
    insertion->insert_into(knots);
}

}  // namespace vorel::geometry::nurbs
